/*
 * Implements the section's service interface by forwarding to the objects of a service registry.
 * The constructor resolves the agent, config, tunnel and controller services and relays the change
 * signals of the last three as one changed() signal, after which a listener reads the state again
 * through the getters. The computer, session and workspace-context services are looked up at each
 * call. Apart from loadWorkspaceContext(), the methods returning tasks are not coroutines
 * themselves: they move their arguments on and return the service's own task.
 */
#include "registry_remote_development_services.h"

#include "core/service_registry.h"
#include "core/workspace_context_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"
#include "session/auth_session_service.h"
#include "ui/main/project_icons.h"

#include <QSysInfo>

namespace corvane::ui {

// m_registry is initialised first because the four lookups after it go through it; a null argument
// selects core::di().
RegistryRemoteDevelopmentServices::RegistryRemoteDevelopmentServices(core::ServiceRegistry* registry, QObject* parent)
    : RemoteDevelopmentServices(parent)
    , m_registry(registry ? *registry : core::di())
    , m_agent(m_registry.get<remote::WorkspaceAgentService>())
    , m_config(m_registry.get<remote::RemoteDevelopmentConfigService>())
    , m_tunnel(m_registry.get<remote::RemoteDevelopmentTunnelService>())
    , m_controller(m_registry.get<remote::CodeServerControllerService>())
{
    // Signal-to-signal connections carry no hint of which service changed, so a listener has to
    // treat each changed() as concerning all three.
    connect(&m_controller, &remote::CodeServerControllerService::changed, this, &RemoteDevelopmentServices::changed);
    connect(&m_config, &remote::RemoteDevelopmentConfigService::changed, this, &RemoteDevelopmentServices::changed);
    connect(&m_tunnel, &remote::RemoteDevelopmentTunnelService::changed, this, &RemoteDevelopmentServices::changed);
}

remote::DeveloperComputerService& RegistryRemoteDevelopmentServices::computer() const
{
    // Looked up here and not in the constructor, so that creating this object does not yet build
    // the computer service.
    return m_registry.get<remote::DeveloperComputerService>();
}

QCoro::Task<core::WorkspaceContext> RegistryRemoteDevelopmentServices::loadWorkspaceContext()
{
    // load() hands back the context directly and nothing is awaited. A QCoro task starts at once,
    // so the loading is done within the call, on the caller's thread.
    const core::WorkspaceContext context = m_registry.get<core::WorkspaceContextService>().load();
    co_return context;
}

QString RegistryRemoteDevelopmentServices::hostName() const
{
    return QSysInfo::machineHostName();
}

// Asks the session at each call, so a changed selection shows without any update to this object.
std::optional<QString> RegistryRemoteDevelopmentServices::selectedOrganizationId() const
{
    return m_registry.get<session::AuthSessionService>().selectedOrganizationId();
}

std::optional<QString> RegistryRemoteDevelopmentServices::projectIconUrl(const QString& projectId) const
{
    // The session and its project list are both read at call time; no icon URL is cached here.
    const session::AuthSessionService& session = m_registry.get<session::AuthSessionService>();
    return projectIconUrlForProject(session, projectId, session.projects());
}

bool RegistryRemoteDevelopmentServices::isServerRunning() const
{
    return m_agent.isServerRunning();
}

void RegistryRemoteDevelopmentServices::updateLocalSnapshot(const Snapshot& snapshot)
{
    m_agent.updateLocalSnapshot(snapshot);
}

// The snapshot is taken by value and moved on, so the caller's copy need not stay alive while the
// start is running.
QCoro::Task<> RegistryRemoteDevelopmentServices::startLocalRemoteDevelopment(Snapshot snapshot)
{
    return m_agent.startLocalRemoteDevelopment(std::move(snapshot));
}

QCoro::Task<> RegistryRemoteDevelopmentServices::stopLocalRemoteDevelopment()
{
    return m_agent.stopLocalRemoteDevelopment();
}

// The snapshot is the only argument: the access value itself goes through setNetworkAccess(),
// which does not call this restart here.
QCoro::Task<> RegistryRemoteDevelopmentServices::restartForNetworkAccessChange(Snapshot snapshot)
{
    return m_agent.restartForNetworkAccessChange(std::move(snapshot));
}

RemoteDevelopmentServices::Access RegistryRemoteDevelopmentServices::networkAccess() const
{
    return m_config.networkAccess();
}

QCoro::Task<> RegistryRemoteDevelopmentServices::setNetworkAccess(Access access)
{
    return m_config.setNetworkAccess(access);
}

QCoro::Task<> RegistryRemoteDevelopmentServices::setCloudPublicHostname(QString hostname)
{
    return m_config.setCloudPublicHostname(std::move(hostname));
}

QCoro::Task<> RegistryRemoteDevelopmentServices::setCloudOverviewUrl(QString url)
{
    return m_config.setCloudOverviewUrl(std::move(url));
}

// An absent language is passed on as absent; no default is chosen at this level.
QString RegistryRemoteDevelopmentServices::overviewUrl(std::optional<QString> language) const
{
    return m_config.overviewUrl(language);
}

QString RegistryRemoteDevelopmentServices::serverDomainLabel() const
{
    return m_config.serverDomainLabel();
}

RemoteDevelopmentServices::TunnelState RegistryRemoteDevelopmentServices::tunnelState() const
{
    return m_tunnel.connectionState();
}

QList<remote::CodeServerInstance> RegistryRemoteDevelopmentServices::listInstances() const
{
    return m_controller.listInstances();
}

QCoro::Task<bool> RegistryRemoteDevelopmentServices::isCodeServerInstalled()
{
    return m_controller.isCodeServerInstalled();
}

// The five values are moved straight into startLocal(), so this object keeps no record of the
// started instance; listInstances() asks the controller.
QCoro::Task<remote::CodeServerInstance> RegistryRemoteDevelopmentServices::startCodeServer(QString projectId,
    QString projectPath, QString projectSlug, QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot)
{
    return m_controller.startLocal(std::move(projectId), std::move(projectPath), std::move(projectSlug),
        std::move(repositories), std::move(workspaceRoot));
}

QCoro::Task<remote::CodeServerInstance> RegistryRemoteDevelopmentServices::stopCodeServer(
    QString projectId, QString projectSlug)
{
    return m_controller.stopLocal(std::move(projectId), std::move(projectSlug));
}

// This and the next two methods reach the service through computer(), so whichever runs first
// causes it to be built.
QCoro::Task<std::optional<RemoteDevelopmentServices::Registration>>
RegistryRemoteDevelopmentServices::loadRegistration()
{
    return computer().loadRegistration();
}

QCoro::Task<RemoteDevelopmentServices::Registration> RegistryRemoteDevelopmentServices::ensureRegistered(
    QString displayName, QString organizationId)
{
    return computer().ensureRegistered(std::move(displayName), std::move(organizationId));
}

// An absent organization id is forwarded as it is, without falling back to the selected
// organization.
QCoro::Task<> RegistryRemoteDevelopmentServices::markRemoteDevEnabled(
    bool enabled, std::optional<QString> organizationId, Registration registration)
{
    return computer().markRemoteDevEnabled(enabled, std::move(organizationId), std::move(registration));
}

} // namespace corvane::ui

#include "moc_registry_remote_development_services.cpp"
