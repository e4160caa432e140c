#include "registry_main_window_services.h"

#include "core/service_registry.h"
#include "remote/config/remote_development_config_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/native_platform_shell.h"

namespace corvane::ui {

using workspace::DeveloperWorkspaceService;

QCoro::Task<bool> RegistryMainWindowServices::hasPersistedToolStatuses()
{
    co_return co_await core::di().get<DeveloperWorkspaceService>().hasPersistedToolStatuses();
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::loadSnapshot(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> projects,
    workspace::GitIdentity expectedGitIdentity, std::optional<Snapshot> reuseToolsFrom)
{
    DeveloperWorkspaceService::SnapshotOptions options;
    options.expectedGitIdentity = std::move(expectedGitIdentity);
    options.reuseToolsFrom = std::move(reuseToolsFrom);
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.loadSnapshot(std::move(organization), std::move(projects), std::move(options));
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshToolStatuses(
    Snapshot snapshot, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.refreshToolStatuses(std::move(snapshot), std::move(identity));
}

QCoro::Task<RegistryMainWindowServices::ToolList> RegistryMainWindowServices::autoInstallCvCliIfNeeded(ToolList tools)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.autoInstallCvCliIfNeeded(std::move(tools));
}

QCoro::Task<RegistryMainWindowServices::ToolList> RegistryMainWindowServices::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, ToolList tools)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.autoConfigureGitIfNeeded(
        std::move(email), std::move(credentialUsername), std::move(name), std::move(tools));
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshRelatedToolStatuses(
    Snapshot snapshot, QString executable, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.refreshRelatedToolStatuses(
        std::move(snapshot), std::move(executable), std::move(identity));
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshSingleToolStatus(
    Snapshot snapshot, QString executable, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.refreshSingleToolStatus(std::move(snapshot), std::move(executable), std::move(identity));
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshGitToolStatus(
    Snapshot snapshot, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.refreshGitToolStatus(std::move(snapshot), std::move(identity));
}

std::optional<QDateTime> RegistryMainWindowServices::toolStatusSavedAt()
{
    return core::di().get<DeveloperWorkspaceService>().toolStatusCacheSavedAt();
}

void RegistryMainWindowServices::updateWorkspaceAgentSnapshot(const Snapshot& snapshot)
{
    // Stand-in until the workspace agent lands ("Workspace agent: life
    // cycle, HTTP server, projects, overview page and reverse proxy"):
    //   if (core::di().isRegistered<remote::WorkspaceAgentService>())
    //       core::di().get<remote::WorkspaceAgentService>().updateLocalSnapshot(snapshot);
    Q_UNUSED(snapshot)
}

bool RegistryMainWindowServices::remoteDevelopmentUsesCloud()
{
    return core::di().get<remote::RemoteDevelopmentConfigService>().networkAccess()
        == remote::RemoteDevelopmentNetworkAccess::cloud;
}

// ---- Projects -------------------------------------------------------------

workspace::ProjectLaunchToolOption RegistryMainWindowServices::defaultProjectToolOption()
{
    return core::di().get<DeveloperWorkspaceService>().defaultProjectToolOption();
}

QCoro::Task<bool> RegistryMainWindowServices::launchToolForProject(QString toolId, QString projectPath)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.launchToolForProject(std::move(toolId), std::move(projectPath));
}

QCoro::Task<> RegistryMainWindowServices::markProjectOpened(QString projectId)
{
    co_await core::di().get<DeveloperWorkspaceService>().markProjectOpened(std::move(projectId));
}

workspace::GitlabPublicConfig RegistryMainWindowServices::gitlabPublicConfig()
{
    return core::di().get<DeveloperWorkspaceService>().gitlabPublicConfig();
}

QCoro::Task<bool> RegistryMainWindowServices::isWorkspaceRootICloudSynced()
{
    co_return co_await core::di().get<DeveloperWorkspaceService>().isWorkspaceRootICloudSynced();
}

QCoro::Task<std::optional<QString>> RegistryMainWindowServices::resolveGitAccessTokenForOperations(QString username)
{
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.resolveGitAccessTokenForOperations(std::move(username));
}

workspace::ToolInstallSession RegistryMainWindowServices::cloneProjectGroup(
    workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations)
{
    return core::di().get<DeveloperWorkspaceService>().cloneProjectGroup(
        std::move(project), std::move(gitToken), localizations);
}

QCoro::Task<bool> RegistryMainWindowServices::openPathInTerminal(QString path)
{
    co_return co_await core::di().get<DeveloperWorkspaceService>().platformShell().openPathInTerminal(std::move(path));
}

QCoro::Task<bool> RegistryMainWindowServices::openPathInFileManager(QString path)
{
    // A missing folder is not created.
    co_return co_await core::di().get<DeveloperWorkspaceService>().platformShell().openPathInFileManager(
        std::move(path), false);
}

} // namespace corvane::ui
