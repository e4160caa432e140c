/*
 * Answers the main window's requests by passing them to services looked up in a
 * core::ServiceRegistry. Apart from the agent's snapshot and the network access question, calls go
 * to DeveloperWorkspaceService, some of them on to its platform shell. The class keeps only the
 * registry reference and no results, so it can be called in any order. Asynchronous requests are
 * coroutines that take their arguments by value and move them on; the others return directly.
 */
#include "registry_main_window_services.h"

#include "core/service_registry.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/config/remote_development_config_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/native_platform_shell.h"

namespace corvane::ui {

using workspace::DeveloperWorkspaceService;

// The registry is kept by reference and has to outlive this object.
RegistryMainWindowServices::RegistryMainWindowServices(core::ServiceRegistry& registry)
    : m_registry(registry)
{
}

// Uses the application's global registry; the other constructor lets a caller supply its own.
RegistryMainWindowServices::RegistryMainWindowServices()
    : RegistryMainWindowServices(core::di())
{
}

// Looks the service up at each call instead of keeping it, so building this object does not yet
// need the service to be registered.
DeveloperWorkspaceService& RegistryMainWindowServices::workspaceService()
{
    return m_registry.get<DeveloperWorkspaceService>();
}

// As a coroutine it delivers a failure, even one from the service lookup, when the task is awaited
// and not at the call itself.
QCoro::Task<bool> RegistryMainWindowServices::hasPersistedToolStatuses()
{
    co_return co_await workspaceService().hasPersistedToolStatuses();
}

// The parameters are taken by value because they live in the coroutine's frame; references could
// dangle once the caller's temporaries are gone.
QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::loadSnapshot(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> projects,
    workspace::GitIdentity expectedGitIdentity, std::optional<Snapshot> reuseToolsFrom)
{
    // The identity and the snapshot to reuse travel as options, while organization and projects
    // stay separate arguments. An empty reuseToolsFrom is passed on as empty, which leaves the
    // source of the tools to the service.
    DeveloperWorkspaceService::SnapshotOptions options;
    options.expectedGitIdentity = std::move(expectedGitIdentity);
    options.reuseToolsFrom = std::move(reuseToolsFrom);
    // The service is fetched before the wait, and nothing of this object is read after it.
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.loadSnapshot(std::move(organization), std::move(projects), std::move(options));
}

// The snapshot is moved through and a new one comes back, so the caller has to take the result;
// its own copy is not updated.
QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshToolStatuses(
    Snapshot snapshot, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.refreshToolStatuses(std::move(snapshot), std::move(identity));
}

QCoro::Task<RegistryMainWindowServices::ToolList> RegistryMainWindowServices::autoInstallCvCliIfNeeded(ToolList tools)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.autoInstallCvCliIfNeeded(std::move(tools));
}

// Four values in a fixed order, three of them strings: the compiler would not notice if e-mail,
// credential user name and name were swapped.
QCoro::Task<RegistryMainWindowServices::ToolList> RegistryMainWindowServices::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, ToolList tools)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.autoConfigureGitIfNeeded(
        std::move(email), std::move(credentialUsername), std::move(name), std::move(tools));
}

// Differs from refreshSingleToolStatus only in the service method it calls. Both take the same
// arguments, so a mix-up compiles and shows only in which tools are refreshed.
QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshRelatedToolStatuses(
    Snapshot snapshot, QString executable, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.refreshRelatedToolStatuses(
        std::move(snapshot), std::move(executable), std::move(identity));
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshSingleToolStatus(
    Snapshot snapshot, QString executable, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.refreshSingleToolStatus(std::move(snapshot), std::move(executable), std::move(identity));
}

// Takes no executable, unlike the two refreshes above, as the tool is fixed by the method.
QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshGitToolStatus(
    Snapshot snapshot, workspace::GitIdentity identity)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.refreshGitToolStatus(std::move(snapshot), std::move(identity));
}

// An ordinary call, so it can be used where nothing can be awaited; none is passed on unchanged.
std::optional<QDateTime> RegistryMainWindowServices::toolStatusSavedAt()
{
    return workspaceService().toolStatusCacheSavedAt();
}

// ---- Tools ------------------------------------------------------------------

workspace::ToolInstallSession RegistryMainWindowServices::installTool(QString executable)
{
    // Not a coroutine: an error raised while the session is being created reaches the caller at
    // once, not through a task.
    return workspaceService().installTool(executable);
}

workspace::ToolInstallSession RegistryMainWindowServices::installCorvaneExtension(bool forceReinstall)
{
    // The flag goes on unchanged; whether an installed extension is replaced is decided in the
    // service.
    return workspaceService().installCorvaneExtension(forceReinstall);
}

workspace::ToolInstallSession RegistryMainWindowServices::uninstallTool(QString executable)
{
    return workspaceService().uninstallTool(executable);
}

bool RegistryMainWindowServices::supportsToolUninstall(const QString& executable)
{
    return workspaceService().supportsToolUninstall(executable);
}

QCoro::Task<bool> RegistryMainWindowServices::openManualHomebrewInstallTerminal()
{
    co_return co_await workspaceService().openManualHomebrewInstallTerminal();
}

// Goes to the platform shell that the workspace service holds, so this request needs no registry
// entry of its own here.
QCoro::Task<bool> RegistryMainWindowServices::revealPathInFileManager(QString path)
{
    co_return co_await workspaceService().platformShell().revealPathInFileManager(std::move(path));
}

// Returns a session to follow, where autoConfigureGitIfNeeded awaits the work and returns the
// tools. The three strings keep the order e-mail, credential user name, name.
workspace::ToolInstallSession RegistryMainWindowServices::configureGitIdentitySession(
    QString email, QString credentialUsername, QString name)
{
    return workspaceService().configureGitIdentitySession(
        std::move(email), std::move(credentialUsername), std::move(name));
}

QCoro::Task<QStringList> RegistryMainWindowServices::loadManagedToolVersions(workspace::DeveloperToolStatus tool)
{
    co_return co_await workspaceService().loadManagedToolVersions(std::move(tool));
}

// The registration is checked before the lookup, so without an agent the call does nothing.
void RegistryMainWindowServices::updateWorkspaceAgentSnapshot(const Snapshot& snapshot)
{
    // Outside the app (a registry without the agent) nobody listens.
    if (m_registry.isRegistered<remote::WorkspaceAgentService>())
        m_registry.get<remote::WorkspaceAgentService>().updateLocalSnapshot(snapshot);
}

// Reads the configuration at each call, so a changed setting counts from the next one. An access
// other than cloud gives false. The configuration service has to be registered, as no check
// precedes the lookup.
bool RegistryMainWindowServices::remoteDevelopmentUsesCloud()
{
    return m_registry.get<remote::RemoteDevelopmentConfigService>().networkAccess()
        == remote::RemoteDevelopmentNetworkAccess::cloud;
}

// ---- Projects -------------------------------------------------------------

workspace::ProjectLaunchToolOption RegistryMainWindowServices::defaultProjectToolOption()
{
    return workspaceService().defaultProjectToolOption();
}

// The service's answer is returned as it is, so callers have to look at false as well as at
// errors. Marking the project as opened is a separate call.
QCoro::Task<bool> RegistryMainWindowServices::launchToolForProject(QString toolId, QString projectPath)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.launchToolForProject(std::move(toolId), std::move(projectPath));
}

// There is no result to check; a failure shows only as an error when the task is awaited.
QCoro::Task<> RegistryMainWindowServices::markProjectOpened(QString projectId)
{
    co_await workspaceService().markProjectOpened(std::move(projectId));
}

// Called directly, so the StateError for missing settings is raised here and not at a later wait.
workspace::GitlabPublicConfig RegistryMainWindowServices::gitlabPublicConfig()
{
    return workspaceService().gitlabPublicConfig();
}

QCoro::Task<bool> RegistryMainWindowServices::isWorkspaceRootICloudSynced()
{
    co_return co_await workspaceService().isWorkspaceRootICloudSynced();
}

// None is a regular answer and passes through, so the caller has to handle it before
// cloneProjectGroup, which takes a plain string as token.
QCoro::Task<std::optional<QString>> RegistryMainWindowServices::resolveGitAccessTokenForOperations(QString username)
{
    DeveloperWorkspaceService& service = workspaceService();
    co_return co_await service.resolveGitAccessTokenForOperations(std::move(username));
}

// Project and token are handed over, but the localizations go on as a reference, so keeping them
// alive remains the caller's part.
workspace::ToolInstallSession RegistryMainWindowServices::cloneProjectGroup(
    workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations)
{
    return workspaceService().cloneProjectGroup(std::move(project), std::move(gitToken), localizations);
}

QCoro::Task<bool> RegistryMainWindowServices::openPathInTerminal(QString path)
{
    co_return co_await workspaceService().platformShell().openPathInTerminal(std::move(path));
}

QCoro::Task<bool> RegistryMainWindowServices::openPathInFileManager(QString path)
{
    // A missing folder is not created.
    co_return co_await workspaceService().platformShell().openPathInFileManager(std::move(path), false);
}

} // namespace corvane::ui
