#pragma once

#include "workspace/models/gitlab_public_config.h"
#include "workspace/models/project_launch_tool_option.h"
#include "workspace/models/workspace_project.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::workspace {

// What the main window's project actions and clone flow do with a project:
// the default launcher, opening the project in a tool, the Git server's
// public settings (raises a StateError when neither served nor configured),
// the clone and its checks, and the project's folder in a terminal or the
// file manager (a missing folder is not created). DeveloperWorkspaceService
// is the app's.
class ProjectOperations {
public:
    virtual ~ProjectOperations() = default;

    virtual ProjectLaunchToolOption defaultProjectToolOption() const = 0;
    virtual QCoro::Task<bool> launchToolForProject(QString toolId, QString projectPath) = 0;
    virtual QCoro::Task<> markProjectOpened(QString projectId) = 0;
    virtual GitlabPublicConfig gitlabPublicConfig() const = 0;
    virtual QCoro::Task<bool> isWorkspaceRootICloudSynced() = 0;
    virtual QCoro::Task<std::optional<QString>> resolveGitAccessTokenForOperations(QString username) = 0;
    virtual ToolInstallSession cloneProjectGroup(
        WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations)
        = 0;
    virtual QCoro::Task<bool> openProjectFolderInTerminal(QString path) = 0;
    virtual QCoro::Task<bool> openProjectFolderInFileManager(QString path) = 0;
};

} // namespace corvane::workspace
