#pragma once

#include "session/user_organization.h"
#include "session/user_project.h"
#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_identity.h"
#include "workspace/models/gitlab_public_config.h"
#include "workspace/models/project_launch_tool_option.h"
#include "workspace/models/workspace_project.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// What the main window asks of the workspace and remote-development
// services, in one place: the app's implementation forwards to the services
// of the registry (RegistryMainWindowServices), tests give their own.
class MainWindowServices {
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using ToolList = QList<workspace::DeveloperToolStatus>;

    virtual ~MainWindowServices() = default;

    // Whether a valid tool status cache of an earlier run is stored.
    virtual QCoro::Task<bool> hasPersistedToolStatuses() = 0;
    // The snapshot of the organization's projects; the tools of
    // reuseToolsFrom when given, else the stored or freshly inspected ones.
    virtual QCoro::Task<Snapshot> loadSnapshot(std::optional<session::UserOrganization> organization,
        QList<session::UserProject> projects, workspace::GitIdentity expectedGitIdentity,
        std::optional<Snapshot> reuseToolsFrom)
        = 0;
    // Every tool inspected anew; root and projects kept.
    virtual QCoro::Task<Snapshot> refreshToolStatuses(Snapshot snapshot, workspace::GitIdentity identity) = 0;
    // The cv tool installed silently when it is missing; the patched list.
    virtual QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) = 0;
    // Git's identity configured when Git needs it; the patched list.
    virtual QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools)
        = 0;
    // The development-setup section: the tool statuses after an install
    // job (the tool and the tools its install affects, or the tool alone)
    // and after a Git set-up, root and projects kept; and the local time the
    // tool statuses were last stored (none before).
    virtual QCoro::Task<Snapshot> refreshRelatedToolStatuses(
        Snapshot snapshot, QString executable, workspace::GitIdentity identity)
        = 0;
    virtual QCoro::Task<Snapshot> refreshSingleToolStatus(
        Snapshot snapshot, QString executable, workspace::GitIdentity identity)
        = 0;
    virtual QCoro::Task<Snapshot> refreshGitToolStatus(Snapshot snapshot, workspace::GitIdentity identity) = 0;
    virtual std::optional<QDateTime> toolStatusSavedAt() = 0;
    // The tool actions: the work of an install queue job (called when the
    // job starts), whether a tool can be removed, the Terminal with the
    // Homebrew installer, the installed file shown in the file manager, the
    // Git identity's session and the versions a manager installed.
    virtual workspace::ToolInstallSession installTool(QString executable) = 0;
    virtual workspace::ToolInstallSession installCorvaneExtension(bool forceReinstall) = 0;
    virtual workspace::ToolInstallSession uninstallTool(QString executable) = 0;
    virtual bool supportsToolUninstall(const QString& executable) = 0;
    virtual QCoro::Task<bool> openManualHomebrewInstallTerminal() = 0;
    virtual QCoro::Task<bool> revealPathInFileManager(QString path) = 0;
    virtual workspace::ToolInstallSession configureGitIdentitySession(
        QString email, QString credentialUsername, QString name)
        = 0;
    virtual QCoro::Task<QStringList> loadManagedToolVersions(workspace::DeveloperToolStatus tool) = 0;
    // Hands a snapshot to the workspace agent when one is registered.
    virtual void updateWorkspaceAgentSnapshot(const Snapshot& snapshot) = 0;
    // Remote development reaches this computer through the cloud gateway.
    virtual bool remoteDevelopmentUsesCloud() = 0;

    // Projects: the default launcher, opening a project in a tool, the Git
    // server's public settings (raises a StateError when neither served nor
    // configured), the clone and its checks, Terminal and the file manager.
    virtual workspace::ProjectLaunchToolOption defaultProjectToolOption() = 0;
    virtual QCoro::Task<bool> launchToolForProject(QString toolId, QString projectPath) = 0;
    virtual QCoro::Task<> markProjectOpened(QString projectId) = 0;
    virtual workspace::GitlabPublicConfig gitlabPublicConfig() = 0;
    virtual QCoro::Task<bool> isWorkspaceRootICloudSynced() = 0;
    virtual QCoro::Task<std::optional<QString>> resolveGitAccessTokenForOperations(QString username) = 0;
    virtual workspace::ToolInstallSession cloneProjectGroup(
        workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations)
        = 0;
    virtual QCoro::Task<bool> openPathInTerminal(QString path) = 0;
    virtual QCoro::Task<bool> openPathInFileManager(QString path) = 0;
};

} // namespace corvane::ui
