#pragma once

#include "tool_dialog_slots.h"

#include "ui/main_window_roles/main_window_tools.h"

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/queue/tool_install_task.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace corvane::workspace {
class ToolJobs;
}

namespace corvane::ui {

class MainWindowContext;
class MainWindowWebPages;
class ModalDialog;
class ToolRefreshQueue;

// The main window's actions on one developer tool: install or start it
// through the install queue (with the Homebrew consent, the Git set-up for
// an installed Git that needs attention, and the notice for missing
// prerequisites), or open the download page of a desktop app that the app
// installs on macOS only, remove it, show its settings and what they configure
// (Git, the Git server token, managed versions), open a job's details, and
// react when the queue finishes a job: its notification and the refresh of
// its tools.
//
// It lives as long as the window's state; operations stop quietly at their
// next wait once it is gone. The tool jobs (the workspace service) outlive
// it; the queue's jobs call them when they start.
class ToolActions final : public QObject, public MainWindowTools {
    Q_OBJECT
public:
    ToolActions(MainWindowContext& window, MainWindowWebPages& webPages, QWidget* view, workspace::ToolJobs& jobs,
        ToolDialogSlots dialogs, QObject* parent = nullptr);
    ~ToolActions() override;
    Q_DISABLE_COPY_MOVE(ToolActions)

    std::optional<QDateTime> toolStatusSavedAt() override;
    QCoro::Task<> installTool(Tool tool) override;
    QCoro::Task<> uninstallTool(Tool tool) override;
    QCoro::Task<bool> confirmToolUninstall(Tool tool) override;
    QCoro::Task<> showToolSettings(Tool tool) override;
    QCoro::Task<> configureGit() override;
    QCoro::Task<> patchGitToolInSnapshot() override;
    QCoro::Task<> showGitlabTokenInfo() override;
    QCoro::Task<> showAsdfPluginVersions(Tool tool) override;
    QCoro::Task<std::optional<BrewInstallConsent>> confirmMacOsHomebrewInstall() override;
    QCoro::Task<> openInstallTaskDetails(TaskPtr task) override;
    TaskPtr installTaskFor(const Tool& tool) const override;
    void handleInstallTaskFinished(TaskPtr task) override;
    QCoro::Task<> refreshToolsAfterInstall(QString executable, bool succeeded) override;

    // What the settings dialog configures for a tool, if anything.
    enum class ConfigureTarget { none, git, gitlabToken, versions };
    static ConfigureTarget configureTargetOf(const Tool& tool);
    // Whether the versions dialog has a manager or plug-in to ask.
    static bool hasManagedVersions(const Tool& tool);

private:
    QCoro::Task<> runConfigureTarget(ConfigureTarget target, Tool tool);
    QCoro::Task<> uninstallFromSettings(Tool tool, std::shared_ptr<QPointer<ModalDialog>> settings);
    QCoro::Task<> revealInstallPath(QString path);
    QCoro::Task<workspace::DeveloperWorkspaceSnapshot> refreshedAfterJob(
        workspace::DeveloperWorkspaceSnapshot snapshot, QString executable, bool succeeded);
    void notifyEnqueued(const QString& message, const TaskPtr& task);

    MainWindowContext& m_window;
    MainWindowWebPages& m_webPages;
    QPointer<QWidget> m_view;
    workspace::ToolJobs& m_jobs;
    ToolDialogSlots m_dialogs;
    ToolRefreshQueue* m_refreshes;
};

} // namespace corvane::ui
