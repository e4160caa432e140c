/*
 * Answers the calls of the start-up by passing them to services looked up in the registry. The
 * lookup happens anew in each call and no result is kept, so a service has to be registered by the
 * time its method is called, not when this object is made. Most methods return the service's task
 * as it is; two are coroutines, one because it owns the object it awaits, the other because its
 * service is optional.
 */
#include "registry_startup_services.h"

#include "core/service_registry.h"
#include "core/workspace_context_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "session/auth_session_service.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "workspace/extension/editor_trust_settings_service.h"
#include "workspace/service/developer_workspace_service.h"

namespace corvane::ui {

using core::di;
using session::AuthSessionService;
using workspace::DeveloperWorkspaceService;

QCoro::Task<std::optional<update::AppVersionCheckResult>> RegistryStartupServices::checkForUpdate()
{
    // Hands on the service's own task without awaiting it. A QCoro task starts when it is called,
    // so the check is already under way when the caller gets it and can run beside other steps.
    return di().get<update::AppVersionCheckService>().checkForUpdate();
}

QCoro::Task<std::optional<update::AppUpdateFailureInfo>> RegistryStartupServices::consumePendingUpdateFailure()
{
    return di().get<update::AppUpdateService>().consumePendingUpdateFailure();
}

update::AppUpdateSession RegistryStartupServices::installUpdate(update::RemoteAppUpdateAsset asset)
{
    return di().get<update::AppUpdateService>().install(std::move(asset));
}

core::WorkspaceContext RegistryStartupServices::loadContext()
{
    return di().get<core::WorkspaceContextService>().load();
}

void RegistryStartupServices::configureWorkspaceBackendUrl()
{
    // Passes the context service itself, not a loaded context, so this call needs two services
    // from the registry.
    di().get<AuthSessionService>().configureWorkspaceBackendUrl(di().get<core::WorkspaceContextService>());
}

QCoro::Task<bool> RegistryStartupServices::restoreWorkspaceBootstrapSession(QString token, QString deviceId)
{
    return di().get<AuthSessionService>().restoreWorkspaceBootstrapSession(std::move(token), std::move(deviceId));
}

QCoro::Task<> RegistryStartupServices::restoreSession()
{
    return di().get<AuthSessionService>().restoreSession();
}

QCoro::Task<bool> RegistryStartupServices::selectOrganizationForWorkspaceCorvaneId(QString workspaceId)
{
    return di().get<AuthSessionService>().selectOrganizationForWorkspaceCorvaneId(std::move(workspaceId));
}

bool RegistryStartupServices::isSignedIn() const
{
    return di().get<AuthSessionService>().isSignedIn();
}

std::optional<session::AuthenticatedUser> RegistryStartupServices::user() const
{
    return di().get<AuthSessionService>().user();
}

QCoro::Task<bool> RegistryStartupServices::hasPersistedToolStatuses()
{
    return di().get<DeveloperWorkspaceService>().hasPersistedToolStatuses();
}

workspace::ProgressStream<workspace::ToolCheckProgress> RegistryStartupServices::inspectToolsWithProgress(
    workspace::GitIdentity expectedGitIdentity)
{
    // Gives a stream, not a task: the caller pulls the progress events one by one, as runToolCheck
    // does with next.
    return di().get<DeveloperWorkspaceService>().inspectToolsWithProgress(std::move(expectedGitIdentity));
}

QCoro::Task<RegistryStartupServices::ToolList> RegistryStartupServices::autoInstallCvCliIfNeeded(ToolList tools)
{
    // The list is moved into the service, so the caller goes on with the list that the task
    // returns.
    return di().get<DeveloperWorkspaceService>().autoInstallCvCliIfNeeded(std::move(tools));
}

QCoro::Task<> RegistryStartupServices::ensureEditorTrustConfigured()
{
    // Made here and not taken from the registry. It has to live until its task is done, so the
    // method awaits the task; returning it would destroy the object while the task may still use
    // it.
    const workspace::EditorTrustSettingsService trust;
    co_await trust.ensureConfigured();
}

QCoro::Task<RegistryStartupServices::ToolList> RegistryStartupServices::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, ToolList tools)
{
    // Three strings in a row: the compiler does not notice when e-mail, credential user name and
    // name are swapped.
    return di().get<DeveloperWorkspaceService>().autoConfigureGitIfNeeded(
        std::move(email), std::move(credentialUsername), std::move(name), std::move(tools));
}

QCoro::Task<> RegistryStartupServices::ensureWorkspaceDefaults()
{
    return di().get<DeveloperWorkspaceService>().ensureWorkspaceDefaults();
}

QCoro::Task<workspace::DeveloperWorkspaceSnapshot> RegistryStartupServices::loadSelectedOrganizationSnapshot()
{
    const AuthSessionService& session = di().get<AuthSessionService>();
    // Organization and projects are read at this call, so the session has to be restored and the
    // organization selected before it.
    return di().get<DeveloperWorkspaceService>().loadSnapshot(session.selectedOrganization(), session.projects());
}

QCoro::Task<> RegistryStartupServices::startWorkspaceAgentIfNeeded(
    std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot)
{
    // Without a registered agent service the task simply completes and the snapshot is dropped, so
    // the caller can await it in either case.
    if (di().isRegistered<remote::WorkspaceAgentService>())
        co_await di().get<remote::WorkspaceAgentService>().startIfNeeded(std::move(snapshot));
}

} // namespace corvane::ui
