/*
 * Assembles a complete workspace agent in the test process, with a fake backend and fake child
 * programs around it, and takes it down again in a fixed order. The constructor prepares files and
 * tools first, then builds the services from the bottom up: each goes into the registry, which
 * owns it, while a raw pointer stays in the world for later services and the tests. Start-up tasks
 * are awaited on the spot, so a finished constructor means restored state, but serving begins with
 * startServing(). From then on request() talks real HTTP to the agent's port.
 */
#include "agent_test_world.h"

#include "core/shell_quote.h"
#include "core/workspace_context_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>

namespace corvane::testing {

namespace {

// The fake code-server: an HTTP server on the address of its "--bind-addr".
const QByteArray kCodeServer = "import sys, http.server\n"
                               "args = sys.argv[1:]\n"
                               "host, port = args[args.index('--bind-addr') + 1].rsplit(':', 1)\n"
                               "class Handler(http.server.BaseHTTPRequestHandler):\n"
                               "    def answer(self):\n"
                               "        body = ('code-server ' + self.path).encode()\n"
                               "        self.send_response(200)\n"
                               "        self.send_header('Content-Type', 'text/plain')\n"
                               "        self.send_header('Content-Length', str(len(body)))\n"
                               "        self.end_headers()\n"
                               "        self.wfile.write(body)\n"
                               "    do_GET = answer\n"
                               "    do_POST = answer\n"
                               "    def do_PUT(self):\n"
                               "        size = len(self.rfile.read(int(self.headers['Content-Length'])))\n"
                               "        self.path = 'PUT ' + self.path + ' ' + str(size)\n"
                               "        self.answer()\n"
                               "    def log_message(self, *args):\n"
                               "        pass\n"
                               "http.server.ThreadingHTTPServer((host, int(port)), Handler).serve_forever()\n";

} // namespace

quint16 freeLoopbackPort()
{
    // Below the kernel's range for the own end of outgoing connections
    // (32768 and up): a port from that range can be taken by some
    // connection's end between this probe and the listen, and a probe that
    // connects to it while nothing listens yet can meet its own end and
    // count as an answer. Each pick is drawn anew: tests running in parallel
    // pick from the same range, and two that counted up from nearby starts
    // would keep picking each other's ports, one probing a port free while
    // the other is about to listen there.
    constexpr int first = 20000;
    // The picks run from 20000 to 31999, which stays below 32768.
    constexpr int count = 12000;
    // Picks can repeat, so this bounds the number of tries and is not a scan of every port.
    for (int tries = 0; tries < count; ++tries) {
        const auto port = quint16(first + QRandomGenerator::global()->bounded(count));
        // The probe closes at the end of each round, on success too. The port is therefore free at
        // the moment of return but not reserved; the caller should listen on it soon.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    // Ends the program, so no return value is needed after the loop.
    qFatal("no free port");
}

AgentTestWorld::AgentTestWorld()
    : AgentTestWorld(Options {})
{
}

AgentTestWorld::AgentTestWorld(Options worldOptions)
    : options(worldOptions)
    , registry(std::make_unique<core::ServiceRegistry>())
{
    // Set before anything else, so that messages logged while the services are built are recorded
    // too. Whatever is not of level error, warnings included, lands in m_infos. The sink holds
    // `this` and must be removed before the world is gone.
    core::QbLogger::setSinkForTesting([this](const core::QbLogger::Record& record) {
        m_records.append(record);
        (record.level == core::QbLogger::Level::error ? m_errors : m_infos).append(record.message);
    });
    // Without a name, configFile() gives the folder itself. Clearing it keeps the files of an
    // earlier world in the same HOME from being picked up.
    QDir(configFile(QString())).removeRecursively();
    if (options.workspaceMode) {
        writeFile(configFile(QStringLiteral("workspace-context.json")),
            QJsonDocument(
                QJsonObject { { "workspaceCorvaneId", workspaceId }, { "backendUrl", session.backend.baseUrl() } })
                .toJson());
        // The file ends in a line break while the backend below gets the bare token, so whoever
        // reads the file has to strip it for the two to match.
        writeFile(configFile(QStringLiteral("workspace-agent.token")), agentToken.toUtf8() + "\n");
        session.backend.workspaceAgent().setWorkspace(workspaceId, agentToken);
    }

    // Children: the fake code-server, and an lsof that finds no listener (a
    // test that has another program listen makes it find that one, as a
    // search by port would).
    if (options.codeServerInstalled)
        runBeforeCodeServer(QString());
    kit.addTool(QStringLiteral("lsof")).answers(1);

    auto contextService = std::make_unique<core::WorkspaceContextService>();
    if (options.workspaceMode)
        contextService->parseLaunchArguments({ QStringLiteral("corvane-app"), QStringLiteral("--workspace-mode") });
    // Taken before the move, which leaves contextService empty. The same pattern is used for the
    // services below; these pointers hold until registry.reset().
    context = contextService.get();
    registry->registerSingleton(std::move(contextService));
    auth = session.session.get();
    // Moves the session out of the fixture into the registry. From here on it is reached through
    // auth, no longer through session.session.
    registry->registerSingleton(std::move(session.session));
    if (options.workspaceMode)
        auth->configureWorkspaceBackendUrl(*context);

    workspace::DeveloperWorkspaceService::Setup setup;
    setup.preferences = &session.preferences;
    setup.processContext = kit.processContext();
    setup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(*auth);
    setup.workspaceContext = context;
    setup.credentials = session.credentials;
    auto workspaceService = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(setup));
    awaitTask(workspaceService->initialize());
    workspace = workspaceService.get();
    registry->registerSingleton(std::move(workspaceService));

    auto configService = std::make_unique<remote::RemoteDevelopmentConfigService>(session.preferences);
    awaitTask(configService->initialize());
    awaitTask(configService->setNetworkAccess(options.access));
    config = configService.get();
    registry->registerSingleton(std::move(configService));
    core::ServiceRegistry* services = registry.get();
    // The factory runs at the first get(), not here. It asks the registry for the auth session,
    // which is registered above.
    registry->registerLazySingleton<remote::DeveloperComputerService>([this, services] {
        return std::make_unique<remote::DeveloperComputerService>(remote::DeveloperComputerService::Dependencies {
            &services->get<session::AuthSessionService>(), &session.preferences, session.credentials });
    });

    // Chosen once and given to both the tunnel and the agent: the tunnel has to point at the port
    // on which the agent listens.
    port = options.port != 0 ? options.port : freeLoopbackPort();
    remote::RemoteDevelopmentTunnelService::Settings tunnelSettings;
    tunnelSettings.localPort = port;
    tunnelSettings.second = std::chrono::milliseconds(50);
    auto tunnelService = std::make_unique<remote::RemoteDevelopmentTunnelService>(tunnelSettings);
    tunnel = tunnelService.get();
    registry->registerSingleton(std::move(tunnelService));

    remote::CodeServerProcessLimits limits;
    limits.readinessLimit = std::chrono::seconds(10);
    // At 50 ms apart, the limit of 10 s leaves room for about 200 readiness checks.
    limits.readinessInterval = std::chrono::milliseconds(50);
    limits.portReleaseLimit = std::chrono::milliseconds(300);
    limits.stopGrace = options.stopGrace;
    if (options.beforeRestore)
        options.beforeRestore(kit);
    auto controllerService = std::make_unique<remote::CodeServerControllerService>(
        kit.processContext(), config, remote::CodeServerControllerOptions { limits, freeLoopbackPort() });
    // Restored before the agent is built, so that the agent starts with a controller that already
    // knows its earlier state.
    awaitTask(controllerService->restorePersistedState());
    controller = controllerService.get();
    registry->registerSingleton(std::move(controllerService));

    remote::WorkspaceAgentService::Setup agentSetup;
    agentSetup.port = port;
    agentSetup.gatewaySyncRetryWait = std::chrono::milliseconds(20);
    agentSetup.processContext = kit.processContext(std::chrono::seconds(5));
    // One option sets the limit of three reports. The one for loginPassword stays at 5 s, so a
    // test that shortens reportLimit does not cut it short.
    agentSetup.reportLimits.heartbeat = options.reportLimit;
    agentSetup.reportLimits.status = options.reportLimit;
    agentSetup.reportLimits.config = options.reportLimit;
    agentSetup.reportLimits.loginPassword = std::chrono::seconds(5);
    // Left alone when the option is empty, so that the default in Setup stays in force.
    if (options.configCacheTime)
        agentSetup.reportLimits.configCacheTime = *options.configCacheTime;
    if (options.unknownProjectReloadInterval)
        agentSetup.unknownProjectReloadInterval = *options.unknownProjectReloadInterval;
    agentSetup.serverLimits = options.serverLimits;
    // The agent comes last because it works on all the services made above. The get() in its list
    // is where the computer service is needed at the latest.
    auto agentService = std::make_unique<remote::WorkspaceAgentService>(
        remote::WorkspaceAgentService::Services { *controller, *context, *config, *tunnel, *auth, *workspace,
            registry->get<remote::DeveloperComputerService>() },
        agentSetup);
    agent = agentService.get();
    registry->registerSingleton(std::move(agentService));
}

// The order matters. Tunnel and code-servers are stopped while their services still exist. The
// registry is then emptied by hand, because the log lists are declared after it and would be
// destroyed before it: a service that logs while it ends would write to a dead list.
AgentTestWorld::~AgentTestWorld()
{
    // Every code-server and the tunnel end with the test.
    awaitTask(tunnel->stop());
    awaitTask(controller->stopAllLocal());
    agent->dispose();
    registry.reset();
    // Comes after the registry, so that messages from the services' destructors are still
    // recorded.
    core::QbLogger::setSinkForTesting({});
}

QString AgentTestWorld::configFile(const QString& name)
{
    return core::WorkspaceContextService::corvaneConfigPath(name);
}

// Creates the parent folders and replaces an existing file. Failure ends the program, since a test
// without its files would mislead. The content is on disk on return, as the file closes with the
// scope.
void AgentTestWorld::writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

QString AgentTestWorld::workspaceRoot() const
{
    return kit.home() + QStringLiteral("/workspace");
}

workspace::WorkspaceProject AgentTestWorld::project(
    const QString& id, const QString& slug, const QString& name, bool folder, bool git) const
{
    workspace::WorkspaceProject::Fields fields;
    fields.id = id;
    fields.slug = slug;
    fields.name = name.isEmpty() ? slug : name;
    fields.organizationSlug = QStringLiteral("alpha");
    fields.localPath = workspaceRoot() + QLatin1Char('/') + slug;
    // Ready takes both flags. With folder true and git false the folder exists but the project
    // still needs a clone; with folder false nothing is created, whatever git says.
    fields.health = folder && git ? workspace::WorkspaceHealth::ready : workspace::WorkspaceHealth::needsClone;
    fields.createdAt = QDateTime::currentDateTimeUtc();
    // The repository lies in the subfolder app, not in localPath itself. mkpath() creates the
    // folders in between, so one call makes both.
    if (folder)
        QDir().mkpath(fields.localPath + (git ? QStringLiteral("/app/.git") : QString()));
    return workspace::WorkspaceProject(fields);
}

workspace::DeveloperWorkspaceSnapshot AgentTestWorld::snapshot(const QList<workspace::WorkspaceProject>& projects) const
{
    QList<workspace::DeveloperToolStatus> tools;
    for (const auto& [name, id] :
        { QPair<QString, QString> { QStringLiteral("Code-Server"), QStringLiteral("code-server") },
            QPair<QString, QString> { QStringLiteral("Corvane Extension"), QStringLiteral("corvane-extension") } }) {
        workspace::DeveloperToolStatus::Fields fields;
        fields.name = name;
        fields.executable = id;
        fields.installed = true;
        tools.append(workspace::DeveloperToolStatus(fields));
    }
    return workspace::DeveloperWorkspaceSnapshot(workspaceRoot(), tools, projects);
}

net::HttpClientResponse AgentTestWorld::request(const QByteArray& method, const QByteArray& target,
    const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body)
{
    net::HttpClientRequest request;
    request.method = method;
    request.port = port;
    request.target = target;
    request.headers = headers;
    bool hasHost = false;
    // Header names are compared without regard to case, so a caller's "host" counts and the
    // request does not get a second one. That lets a test send a foreign Host.
    for (const auto& header : headers)
        hasHost = hasHost || header.first.compare("host", Qt::CaseInsensitive) == 0;
    if (!hasHost)
        request.headers.prepend({ "Host", "127.0.0.1:" + QByteArray::number(port) });
    request.body = body;
    // Shorter than the 25 s of the await below, so that a server that never answers ends as the
    // client's own timeout first. The body may have up to 16 MiB.
    request.headTimeout = std::chrono::seconds(20);
    return awaitTask(m_client.fetch(request, 16 * 1024 * 1024), std::chrono::seconds(25));
}

void AgentTestWorld::signIn()
{
    // The tokens have to be stored before restoreSession(), which signs in from what it finds
    // there.
    session.storeTokens(session.provider.issueTokens());
    awaitTask(auth->restoreSession());
}

// The code is put directly in front of exec, so it must end in a line break or semicolon: "sleep
// 1; " gives "sleep 1; exec /usr/bin/python3 ...". exec replaces the shell, so signals to the
// started process reach the server itself. arg() applies to the literal alone, which leaves a %1
// in bashCode untouched.
void AgentTestWorld::runBeforeCodeServer(const QString& bashCode)
{
    const QString script = kit.makeFile(kit.temporaryFolder() + QStringLiteral("/code_server.py"), kCodeServer);
    kit.addTool(kit.home() + QStringLiteral("/.local/bin/code-server"))
        .runs(bashCode + QStringLiteral("exec /usr/bin/python3 %1 \"$@\"").arg(core::shellQuote(script)));
}

void AgentTestWorld::startServing(const QList<workspace::WorkspaceProject>& projects)
{
    awaitTask(agent->startLocalRemoteDevelopment(snapshot(projects)));
}

} // namespace corvane::testing
