#pragma once

#include "desktop_section.h"
#include "missing_dev_tools_dialog_result.h"
#include "snapshot_reload_options.h"

#include "session/corvane_open_project_deep_link.h"
#include "ui/dialogs/brew_install_consent.h"
#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_identity.h"
#include "workspace/models/project_launch_tool_option.h"
#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class ToolInstallQueueService;
class ToolInstallTask;
} // namespace corvane::workspace

namespace corvane::ui {

class SectionSelection;
class WorkspaceSnapshotNotifier;

// The main window's operations: everything the shell, the tabs, the dialogs
// and the remote-development section may read of the window or ask it to do.
// Views get it as a reference and start operations with core::spawnDetached;
// an operation re-checks after every wait that the window still exists and
// ends quietly when it does not.
//
// The tabs, dialogs and sections built later add their operations here, next
// to the window's own, and implement them in classes of their own that
// MainScaffoldState composes (project launch and details, the clone flow,
// tool actions and install tasks).
class MainWindowOperations {
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using ToolList = QList<workspace::DeveloperToolStatus>;

    virtual ~MainWindowOperations() = default;

    // What the window holds. The snapshot notifier and the section selection
    // live as long as the window.
    virtual session::AuthSessionService& session() = 0;
    virtual workspace::ToolInstallQueueService& installQueue() = 0;
    virtual SectionSelection& sections() = 0;
    virtual WorkspaceSnapshotNotifier& workspace() = 0;
    // The signed-in user's name and e-mail, trimmed (empty without a user).
    virtual workspace::GitIdentity sessionGitIdentity() const = 0;

    // The workspace snapshot.
    virtual QCoro::Task<> restartWorkspaceSnapshot(SnapshotReloadOptions options) = 0;

    // Sections.
    virtual QCoro::Task<> selectDesktopSection(DesktopSection section) = 0;
    virtual QCoro::Task<> activateProjectsTab() = 0;
    // The development-setup section, filtered to the project (none: all).
    virtual QCoro::Task<> activateDevSetupTab(std::optional<QString> projectId) = 0;

    // Organizations.
    virtual QCoro::Task<> selectOrganization(QString organizationId) = 0;
    virtual QCoro::Task<> showOrganizationSwitcher() = 0;

    // The open-project link.
    virtual QCoro::Task<> handleOpenProjectDeepLink(session::CorvaneOpenProjectDeepLink link) = 0;

    // The end of the first-run tool check, with the statuses it found.
    virtual QCoro::Task<> completeToolCheckWithGit(ToolList tools) = 0;

    // Web pages. openBrowserPage asks first; label names the page in the
    // notice shown when it cannot be opened.
    virtual QCoro::Task<> openUrl(QUrl url, QString label) = 0;
    virtual QCoro::Task<> openBrowserPage(QString body, QString label, QString title, QUrl url) = 0;
    virtual QCoro::Task<> openHelp() = 0;
    virtual QCoro::Task<> openDocs() = 0;
    virtual QCoro::Task<> openRemoteDevelopmentOverview(QUrl url, QString label) = 0;

    // Missing tools: the dialog, and the remote-development section's two
    // openers of it.
    virtual QCoro::Task<std::optional<MissingDevToolsDialogResult>> showMissingDevToolsDialog(
        MissingDevToolsRequest request)
        = 0;
    virtual QCoro::Task<> showRemoteDevelopmentPrerequisitesMissing(ToolList tools) = 0;
    virtual QCoro::Task<> showRemoteDevelopmentMissingTools(workspace::WorkspaceProject project, ToolList tools) = 0;

    // The quick search over sections, documentation, projects and
    // organizations; the install queue dialog.
    virtual QCoro::Task<> openSearch(std::optional<Snapshot> snapshot) = 0;
    virtual QCoro::Task<> openInstallQueueDialog() = 0;

    virtual QCoro::Task<> logout() = 0;

    // Tools: the actions of the development-setup section and the dialogs
    // they open, the queue's finished jobs and the refresh of their tools.
    // When the tool statuses were last stored (none before).
    virtual std::optional<QDateTime> toolStatusSavedAt() = 0;
    virtual QCoro::Task<> installTool(workspace::DeveloperToolStatus tool) = 0;
    virtual QCoro::Task<> uninstallTool(workspace::DeveloperToolStatus tool) = 0;
    // True only when the user confirmed.
    virtual QCoro::Task<bool> confirmToolUninstall(workspace::DeveloperToolStatus tool) = 0;
    virtual QCoro::Task<> showToolSettings(workspace::DeveloperToolStatus tool) = 0;
    virtual QCoro::Task<> configureGit() = 0;
    virtual QCoro::Task<> patchGitToolInSnapshot() = 0;
    virtual QCoro::Task<> showGitlabTokenInfo() = 0;
    virtual QCoro::Task<> showAsdfPluginVersions(workspace::DeveloperToolStatus tool) = 0;
    // None when the window is gone or the dialog was closed without answer.
    virtual QCoro::Task<std::optional<BrewInstallConsent>> confirmMacOsHomebrewInstall() = 0;
    virtual QCoro::Task<> openInstallTaskDetails(std::shared_ptr<workspace::ToolInstallTask> task) = 0;
    // The tool's queued or running job.
    virtual std::shared_ptr<workspace::ToolInstallTask> installTaskFor(const workspace::DeveloperToolStatus& tool) = 0;
    virtual void handleInstallTaskFinished(std::shared_ptr<workspace::ToolInstallTask> task) = 0;
    virtual QCoro::Task<> refreshToolsAfterInstall(QString executable, bool succeeded) = 0;

    // Projects: the default launcher, opening a project in a launcher (a
    // project not on disk is cloned first), its details dialog and small
    // actions, the clone flow (true only after a successful clone and the
    // reload that follows), and creating a project in the web.
    virtual workspace::ProjectLaunchToolOption defaultProjectToolOption() = 0;
    virtual QCoro::Task<> openProjectWithDefaultTool(Snapshot snapshot, workspace::WorkspaceProject project) = 0;
    virtual QCoro::Task<> openProjectTool(QString toolName, QString launchId, workspace::WorkspaceProject project) = 0;
    virtual QCoro::Task<> openLocalProjectOverviewDetails(workspace::WorkspaceProject project, Snapshot snapshot) = 0;
    virtual QCoro::Task<bool> cloneProject(workspace::WorkspaceProject project) = 0;
    virtual QCoro::Task<> openInTerminal(QString path) = 0;
    virtual QCoro::Task<> openInFileManager(QString path) = 0;
    virtual void copy(QString text, QString label) = 0;
    virtual QCoro::Task<> openCreateProjectInCorvane() = 0;
};

} // namespace corvane::ui
