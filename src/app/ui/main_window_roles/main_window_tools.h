#pragma once

#include "ui/dialogs/brew_install_consent.h"
#include "workspace/models/developer_tool_status.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::workspace {
class ToolInstallTask;
}

namespace corvane::ui {

// The main window's actions on one developer tool: the actions of the
// development-setup section and the dialogs they open, the queue's finished
// jobs and the refresh of their tools.
class MainWindowTools {
public:
    using Tool = workspace::DeveloperToolStatus;
    using TaskPtr = std::shared_ptr<workspace::ToolInstallTask>;

    virtual ~MainWindowTools() = default;

    // When the tool statuses were last stored (none before).
    virtual std::optional<QDateTime> toolStatusSavedAt() = 0;
    virtual QCoro::Task<> installTool(Tool tool) = 0;
    virtual QCoro::Task<> uninstallTool(Tool tool) = 0;
    // True only when the user confirmed.
    virtual QCoro::Task<bool> confirmToolUninstall(Tool tool) = 0;
    virtual QCoro::Task<> showToolSettings(Tool tool) = 0;
    virtual QCoro::Task<> configureGit() = 0;
    virtual QCoro::Task<> patchGitToolInSnapshot() = 0;
    virtual QCoro::Task<> showGitlabTokenInfo() = 0;
    virtual QCoro::Task<> showAsdfPluginVersions(Tool tool) = 0;
    // None when the window is gone or the dialog was closed without answer.
    virtual QCoro::Task<std::optional<BrewInstallConsent>> confirmMacOsHomebrewInstall() = 0;
    virtual QCoro::Task<> openInstallTaskDetails(TaskPtr task) = 0;
    // The tool's queued or running job.
    virtual TaskPtr installTaskFor(const Tool& tool) const = 0;
    virtual void handleInstallTaskFinished(TaskPtr task) = 0;
    virtual QCoro::Task<> refreshToolsAfterInstall(QString executable, bool succeeded) = 0;
};

} // namespace corvane::ui
