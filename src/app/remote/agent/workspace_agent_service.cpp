/*
 * Wires the agent's parts together once, in the constructor, then drives the HTTP server, the
 * heartbeat timer and the gateway tunnel through them. Both start paths load and keep the
 * workspace context, open the server, sync the gateway configuration when in a workspace, and end
 * with the tunnel. A restart for a new bind address goes from the server straight to the tunnel.
 * Stopping tears down only the server and the timer: router, projects and reports stay, so the
 * agent can start again. The waits are coroutines, so other calls may run between two steps.
 */
#include "workspace_agent_service.h"

#include "workspace_agent_code_server_proxy.h"
#include "workspace_agent_config.h"
#include "workspace_agent_projects.h"
#include "workspace_agent_router.h"
#include "workspace_agent_sign_in.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "core/signal_wait.h"
#include "core/stack_trace.h"
#include "core/workspace_context_service.h"
#include "net/open_file_limit.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"
#include "session/auth_session_service.h"

#include <QDir>

namespace corvane::remote {

using core::QbLogger;

namespace {

// Counts the first attempt too: three attempts have two waits between them, 6 s in all at the
// default of 3 s.
constexpr int kGatewaySyncAttempts = 3;

} // namespace

WorkspaceAgentService::WorkspaceAgentService(Services services, Setup setup, QObject* parent)
    : QObject(parent)
    , m_controller(services.controller)
    , m_contextService(services.context)
    , m_config(services.config)
    , m_tunnel(services.tunnel)
    , m_session(services.session)
    , m_computer(services.computer)
    , m_setup(std::move(setup))
    , m_proxy(std::make_unique<WorkspaceAgentCodeServerProxy>(WorkspaceAgentCodeServerProxy::Options(), &m_config))
{
    // Both are asked at each use, not copied now, so the parts see a context that a later start
    // loads.
    const auto context = [this] { return currentContext(); };
    const auto home = [this] { return homeDirectory(); };
    workspace::DeveloperWorkspaceService& workspace = services.workspace;
    // The order of building matters: the projects take plain pointers to the reports and the
    // sign-in, and the router refers to all of them. The header declares the members in this order
    // too, so they are destroyed in reverse, the router first.
    m_reports = std::make_unique<WorkspaceAgentReports>(
        m_contextService, context, m_session, m_setup.processContext, m_setup.reportLimits);
    m_signIn = std::make_unique<WorkspaceAgentSignIn>(m_contextService, context, m_session);
    WorkspaceAgentProjects::Collaborators projects { &m_controller, &m_session, &workspace, m_reports.get(),
        m_signIn.get(), home };
    m_projects = std::make_unique<WorkspaceAgentProjects>(std::move(projects), m_setup.unknownProjectReloadInterval);
    // The starts and stops reach what they work with through the agent's
    // presence: one that outlives the agent ends at its next step.
    const AgentLink<CodeServers> codeServers = m_presence.link<CodeServers>(m_controller);
    const AgentLink<WorkspaceAgentReports> reports = m_presence.link(*m_reports);
    m_router = std::make_unique<WorkspaceAgentRouter>(WorkspaceAgentRouter::Collaborators {
        m_config,
        m_controller,
        *m_proxy,
        *m_projects,
        ProjectStart::Collaborators { m_presence.link(m_session), m_presence.link(workspace), codeServers,
            m_presence.link(*m_projects), reports, m_presence.link(*m_signIn) },
        ProjectStop::Collaborators { codeServers, m_presence.link(*m_projects), reports },
    });
}

WorkspaceAgentService::~WorkspaceAgentService()
{
    // The server was built on the router and, as a child object, may be deleted only by the
    // QObject destructor, after the members are gone. Closing it here ends its work while the
    // router still exists.
    dispose();
}

QCoro::Task<> WorkspaceAgentService::startIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot)
{
    const core::WorkspaceContext context = loadAndKeepContext();
    if (!context.isWorkspace())
        co_return;
    if (snapshot)
        updateLocalSnapshot(*snapshot);
    // A server opened by startLocalRemoteDevelopment leaves the flag unset. The first call here
    // then still enters, startServer returns at once because a server exists, and just the flags
    // change.
    if (!m_serverStartedForWorkspace || !isServerRunning()) {
        std::exception_ptr failure;
        try {
            startServer(true);
        } catch (...) {
            failure = std::current_exception();
        }
        // The flags are not set on this path and no server is kept, so the next call tries to
        // listen again.
        if (failure) {
            QbLogger::error(
                QStringLiteral("[WorkspaceAgent] failed to start HTTP server"), failure, core::currentStackTrace());
            std::rethrow_exception(failure);
        }
        m_remoteDevelopmentEnabled = true;
        m_serverStartedForWorkspace = true;
    } else if (m_tunnel.connectionState() == RemoteDevelopmentTunnelConnectionState::connected) {
        // With the tunnel in any other state a repeated call leaves the server alone and goes on
        // to the sync and the tunnel.
        co_return;
    }
    co_await syncWorkspaceGatewayConfigWithRetry();
    co_await ensureTunnel();
}

QCoro::Task<> WorkspaceAgentService::startLocalRemoteDevelopment(workspace::DeveloperWorkspaceSnapshot snapshot)
{
    // Set before the server listens, so that its first request already finds these projects.
    updateLocalSnapshot(snapshot);
    const core::WorkspaceContext context = loadAndKeepContext();
    m_remoteDevelopmentEnabled = true;
    startServer(context.isWorkspace());
    if (context.isWorkspace())
        co_await syncWorkspaceGatewayConfigWithRetry();
    co_await ensureTunnel();
}

QCoro::Task<> WorkspaceAgentService::stopLocalRemoteDevelopment()
{
    // Cleared before the first wait: a restartForNetworkAccessChange that comes in while the
    // tunnel stops may close the server but does not open it again.
    m_remoteDevelopmentEnabled = false;
    m_serverStartedForWorkspace = false;
    co_await stopTunnel();
    co_await m_controller.stopAllLocal();
    m_computer.stopPeriodicHeartbeat();
    dispose();
}

QCoro::Task<> WorkspaceAgentService::restartForNetworkAccessChange(workspace::DeveloperWorkspaceSnapshot snapshot)
{
    if (!m_remoteDevelopmentEnabled && !isServerRunning())
        co_return;
    // startServer returns early while m_server is set, so the old server must go first; the new
    // one then reads the bind address afresh.
    dispose();
    updateLocalSnapshot(snapshot);
    // A server that ran with remote development off is closed and stays closed.
    if (!m_remoteDevelopmentEnabled)
        co_return;
    startServer(currentContext().isWorkspace());
    co_await ensureTunnel();
}

void WorkspaceAgentService::updateLocalSnapshot(const workspace::DeveloperWorkspaceSnapshot& snapshot)
{
    // The snapshot and the project list live in m_projects alone; this class keeps no copy that
    // could drift from it.
    m_projects->updateLocalSnapshot(snapshot);
}

void WorkspaceAgentService::updateLocalProjects(const QList<workspace::WorkspaceProject>& projects)
{
    m_projects->updateLocalProjects(projects);
}

void WorkspaceAgentService::dispose()
{
    // Destroying the timer ends further ticks; a report it has already spawned is not cancelled
    // here.
    m_heartbeatTimer.reset();
    if (m_server) {
        m_server->close();
        // Later: a handler of this server may be the caller.
        m_server->deleteLater();
        // Cleared at once, although the object lives until the event loop deletes it, so that a
        // new server can be started in the same call, as a restart does.
        m_server = nullptr;
    }
}

bool WorkspaceAgentService::isServerRunning() const
{
    return m_server && m_server->isListening();
}

const QList<workspace::WorkspaceProject>& WorkspaceAgentService::localProjects() const
{
    return m_projects->localProjects();
}

const std::optional<workspace::DeveloperWorkspaceSnapshot>& WorkspaceAgentService::localSnapshot() const
{
    return m_projects->localSnapshot();
}

core::WorkspaceContext WorkspaceAgentService::currentContext()
{
    // Before the first start nothing is kept and each call loads anew; afterwards the context of
    // the latest start is used.
    return m_context ? *m_context : m_contextService.load();
}

core::WorkspaceContext WorkspaceAgentService::loadAndKeepContext()
{
    m_context = m_contextService.load();
    return *m_context;
}

void WorkspaceAgentService::startServer(bool withHeartbeat)
{
    // A second call changes nothing, whatever withHeartbeat says: the heartbeat is decided when
    // the server is opened.
    if (m_server)
        return;
    // Held here until it listens: if that fails, the exception deletes it, m_server stays null and
    // a later start can try again. The argument of value_or is evaluated in any case, so the
    // descriptor limit is raised even when the setup brings its own server limits.
    auto server = std::make_unique<net::HttpServer>(*m_router, this);
    // As many connections as descriptors allow: the soft limit is raised
    // first.
    server->setLimits(
        m_setup.serverLimits.value_or(WorkspaceAgentCodeServerProxy::serverLimits(net::OpenFileLimit::raise())));
    if (!server->listen(m_config.serverBindAddress(), m_setup.port))
        throw core::StateError(QStringLiteral("Der Workspace-Agent kann nicht auf %1:%2 lauschen: %3")
                                   .arg(m_config.bindAddress(), QString::number(m_setup.port), server->errorString()));
    // From here the parent owns the server; m_server only watches it.
    m_server = server.release();
    QbLogger::info(QStringLiteral("[WorkspaceAgent] listening on %1:%2").arg(m_config.bindAddress()).arg(m_setup.port));
    if (!withHeartbeat)
        return;
    // The timer first fires after a whole interval, 30 s by default, so the first report is sent
    // by hand.
    core::spawnDetached(m_reports->reportHeartbeat());
    m_heartbeatTimer = std::make_unique<QTimer>();
    m_heartbeatTimer->setInterval(m_setup.heartbeatInterval);
    connect(
        m_heartbeatTimer.get(), &QTimer::timeout, this, [this] { core::spawnDetached(m_reports->reportHeartbeat()); });
    m_heartbeatTimer->start();
}

QCoro::Task<> WorkspaceAgentService::syncWorkspaceGatewayConfig()
{
    // The service can stop while a wait runs: it is checked after each.
    const QPointer<WorkspaceAgentService> self(this);
    const std::optional<QJsonObject> config = co_await m_reports->fetchWorkspaceConfig();
    if (!self || !config)
        co_return;
    const QString overviewUrl = WorkspaceAgentConfig::overviewUrl(*config);
    const QString hostname = WorkspaceAgentConfig::publicHostname(*config);
    const QString organizationId = WorkspaceAgentConfig::trimmedText(*config, QStringLiteral("organizationId"));
    // An empty value is skipped, so a configuration without it leaves the stored one as it is.
    if (!overviewUrl.isEmpty())
        co_await m_config.setCloudOverviewUrl(overviewUrl);
    if (!self)
        co_return;
    if (!hostname.isEmpty())
        co_await m_config.setCloudPublicHostname(hostname);
    if (!self)
        co_return;
    // Without an organization the projects are refreshed under the session's present selection. A
    // failure of this refresh reaches the caller, while one in the branch below is only logged.
    if (organizationId.isEmpty()) {
        co_await m_projects->refreshLocalProjectsFromSession();
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_session.selectOrganization(organizationId);
        if (!self)
            co_return;
        co_await m_projects->refreshLocalProjectsFromSession();
    } catch (...) {
        failure = std::current_exception();
    }
    // Uses nothing of the agent, which may be gone by now.
    if (failure)
        QbLogger::error(QStringLiteral("[WorkspaceAgent] organization auto-select from config failed"), failure,
            core::currentStackTrace());
}

QCoro::Task<> WorkspaceAgentService::syncWorkspaceGatewayConfigWithRetry()
{
    const QPointer<WorkspaceAgentService> self(this);
    for (int attempt = 1; attempt <= kGatewaySyncAttempts; ++attempt) {
        co_await syncWorkspaceGatewayConfig();
        if (!self || !m_config.overviewUrl().contains(QLatin1String("127.0.0.1")))
            co_return;
        if (attempt < kGatewaySyncAttempts)
            co_await core::sleepFor(m_setup.gatewaySyncRetryWait);
        if (!self)
            co_return;
    }
    QbLogger::error(QStringLiteral("[WorkspaceAgent] cloud overview URL not synced after retries (still %1)")
                        .arg(m_config.overviewUrl()));
}

QCoro::Task<> WorkspaceAgentService::ensureTunnel()
{
    // The tunnel serves cloud access alone; with any other setting this returns without looking at
    // a tunnel that may be open.
    if (m_config.networkAccess() != RemoteDevelopmentNetworkAccess::cloud)
        co_return;
    std::exception_ptr failure;
    try {
        const core::WorkspaceContext context = currentContext();
        // The backend known to the reports wins; if it is absent or empty, the context's trimmed
        // URL is taken.
        QString backendUrl = m_reports->workspaceApiBackend().value_or(QString());
        if (backendUrl.isEmpty())
            backendUrl = context.backendUrl.value_or(QString()).trimmed();
        if (backendUrl.isEmpty()) {
            QbLogger::error(QStringLiteral("[WorkspaceAgent] tunnel skipped: empty backend URL"));
            co_return;
        }
        if (context.isWorkspace()) {
            const QString workspaceId = context.workspaceCorvaneId.value_or(QString()).trimmed();
            // Read at each call rather than kept; an absent token counts as empty and skips the
            // tunnel.
            const QString token = WorkspaceAgentReports::readFile(context.agentTokenPath).value_or(QString());
            if (workspaceId.isEmpty() || token.isEmpty()) {
                QbLogger::error(QStringLiteral("[WorkspaceAgent] tunnel skipped: missing workspaceId/agentToken"));
                co_return;
            }
            // A tunnel already running for this workspace is left alone, so repeated calls do not
            // start it twice.
            if (!m_tunnel.isRunningForWorkspace(workspaceId))
                co_await m_tunnel.startForWorkspace(token, backendUrl, workspaceId);
            co_return;
        }
        // On a developer's computer the registration identifies the tunnel; without one, none is
        // started and nothing is logged.
        const std::optional<DeveloperComputerRegistration> registration = co_await m_computer.loadRegistration();
        if (registration && !m_tunnel.isRunningForComputer(registration->id))
            co_await m_tunnel.start(backendUrl, *registration);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged and not raised: the server keeps running without the tunnel, and the callers go on as
    // if it had started.
    if (failure)
        QbLogger::error(QStringLiteral("[WorkspaceAgent] tunnel start failed"), failure, core::currentStackTrace());
}

QCoro::Task<> WorkspaceAgentService::stopTunnel()
{
    co_await m_tunnel.stop();
}

QString WorkspaceAgentService::homeDirectory() const
{
    const workspace::ProcessContext& context = m_setup.processContext;
    // A blank variable counts as unset: with HOME holding only spaces and USERPROFILE set to
    // D:\home, the result is D:\home. With neither, the process's current folder is used.
    for (const QString& name : { QStringLiteral("HOME"), QStringLiteral("USERPROFILE") }) {
        const QString value = context.environmentValue(name).value_or(QString()).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QDir::currentPath();
}

} // namespace corvane::remote

#include "moc_workspace_agent_service.cpp"
