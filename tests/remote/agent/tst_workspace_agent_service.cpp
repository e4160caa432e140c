// The workspace agent's life cycle and its reports to the backend:
// startIfNeeded in both modes, twice and on a taken port; the heartbeat with
// the tailnet address and the login password (which reaches sudo's standard
// input only); the status report; the gateway configuration sync with its
// retries; the tunnel; stopping and restarting; the sign-in for agent work.

#include "agent_test_world.h"
#include "fakes/gateway/fake_gateway.h"
#include "fakes/http/answer_gate.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/json_format_error.h"
#include "core/workspace_context_service.h"
#include "remote/agent/workspace_agent_projects.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QFile>
#include <QTcpServer>
#include <QtTest>

using namespace corvane;
using namespace corvane::remote;
using namespace corvane::testing;

namespace {

using Access = RemoteDevelopmentNetworkAccess;

// Everything but the access keeps the defaults of Options, which is how these cases get workspace
// mode; the local-mode cases pass false as the first member instead.
AgentTestWorld::Options workspaceOn(Access access = Access::cloud)
{
    AgentTestWorld::Options options;
    options.access = access;
    return options;
}

// Gives the raw body that setConfigAnswer sends with a status, where setConfig takes the object
// itself.
QByteArray configJson(const QJsonObject& config)
{
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

// Not a loopback address, so a sync that receives it is done after one request. Comparisons are
// exact, so the trailing slash counts.
const QString kCloudUrl = QStringLiteral("https://ws-1.gateway.example.test/");

} // namespace

// Qt Test runs the private slots as cases and feeds each one from its _data slot, row by row. Each
// case builds its own world, but the configuration directory is shared by all of them. Q_OBJECT in
// a .cpp file needs the .moc include at the end.
class TestWorkspaceAgentService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every case and every data row. With an empty name configFile gives the directory
    // itself, so no token or setting from an earlier row is left when the next world is built.
    void init() { QDir(AgentTestWorld::configFile(QString())).removeRecursively(); }

    // Outside workspace mode the agent only keeps the context.
    void startIfNeededInLocalMode()
    {
        AgentTestWorld world(AgentTestWorld::Options { false });
        awaitTask(world.agent->startIfNeeded(world.snapshot({})));
        QVERIFY(!world.agent->isServerRunning());
        QVERIFY(!world.agent->isHeartbeatRunning());
        // Empty although a snapshot was just handed in: outside workspace mode it is not kept as
        // the agent's local one.
        QVERIFY(world.agent->localSnapshot() == std::nullopt);
        QCOMPARE(world.session.backend.peer().requestCount(), 0);
    }

    // The server starts once; a second call syncs and ensures the tunnel
    // again while the tunnel is down, and does nothing while it is up.
    void startIfNeededTwice()
    {
        // Cloud access is what brings in the configuration sync and the tunnel, both of which are
        // counted or checked below.
        AgentTestWorld world(workspaceOn());
        world.session.backend.workspaceAgent().setConfig({ { "workspaceStartUrl", kCloudUrl } });
        awaitTask(world.agent->startIfNeeded(world.snapshot({ world.project("p-1", "shop") })));
        QVERIFY(world.agent->isServerRunning());
        QVERIFY(world.agent->isHeartbeatRunning());
        QCOMPARE(world.agent->localProjects().size(), 1);
        // The first heartbeat is not part of the awaited start, so it may arrive a little later.
        // The configuration request is part of it and can be compared at once.
        QTRY_COMPARE(world.session.backend.workspaceAgent().heartbeats().size(), 1);
        QCOMPARE(world.session.backend.workspaceAgent().configRequests(), 1);
        QCOMPARE(world.config->overviewUrl(), kCloudUrl);
        QVERIFY(world.tunnel->isRunningForWorkspace(AgentTestWorld::workspaceId));
        QCOMPARE(world.request("GET", "/health").head.status, 200);

        // Called without a snapshot: the project from the first call must survive. The tunnel is
        // running but not connected, so the sync runs again and the request count goes from 1 to
        // 2.
        awaitTask(world.agent->startIfNeeded());
        QCOMPARE(world.session.backend.workspaceAgent().configRequests(), 2);
        QCOMPARE(world.agent->localProjects().size(), 1);
        QCOMPARE(world.request("GET", "/health").head.status, 200);

        // A connected tunnel: nothing more to do.
        FakeGateway gateway;
        // The agent's own tunnel has to end first; the new one is then started by hand towards the
        // fake gateway, the one peer here that completes a connection.
        awaitTask(world.tunnel->stop());
        awaitTask(world.tunnel->startForWorkspace(AgentTestWorld::agentToken, gateway.baseUrl(), "ws-1"));
        QVERIFY(gateway.waitForConnection());
        // The gateway sees the connection before the client has necessarily changed its state, and
        // it is the client's state that the next startIfNeeded goes by.
        QTRY_COMPARE(world.tunnel->connectionState(), RemoteDevelopmentTunnelConnectionState::connected);
        awaitTask(world.agent->startIfNeeded());
        // Still 2 requests and 1 heartbeat: with a connected tunnel the third call returns before
        // the sync and starts no second heartbeat.
        QCOMPARE(world.session.backend.workspaceAgent().configRequests(), 2);
        QCOMPARE(world.session.backend.workspaceAgent().heartbeats().size(), 1);
    }

    // A taken port: logged and raised; the next call tries again.
    void startIfNeededOnATakenPort()
    {
        // Port 0 lets the system pick a free port. The holder keeps it open, and the agent is then
        // given the same number, so the clash does not depend on what else runs on the machine.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        AgentTestWorld::Options options = workspaceOn(Access::localhost);
        options.port = holder.serverPort();
        AgentTestWorld world(options);
        // The failure must reach the caller as well as the log, and must leave neither a server
        // nor a heartbeat behind.
        QVERIFY_THROWS_EXCEPTION(core::AppException, awaitTask(world.agent->startIfNeeded()));
        QVERIFY(world.errors().contains(QStringLiteral("[WorkspaceAgent] failed to start HTTP server")));
        QVERIFY(!world.agent->isServerRunning());
        QVERIFY(!world.agent->isHeartbeatRunning());
        // Frees the port for the same agent object, which shows that a failed start leaves no
        // state that blocks a later one.
        holder.close();
        awaitTask(world.agent->startIfNeeded());
        QVERIFY(world.agent->isServerRunning());
    }

    // The heartbeat's body, and the login password of its answer, which
    // reaches the system sudo's standard input and nothing else (not a sudo
    // planted on the search path).
    void heartbeat_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("password"); // empty: sudo is not run
        // The blanks around the password are cut: " s3cret " arrives as "s3cret".
        QTest::newRow("text") << 200 << QByteArray("{\"applyLoginPassword\":\" s3cret \"}") << QByteArray("s3cret");
        // A JSON number is accepted too and passed on as its digits.
        QTest::newRow("number") << 200 << QByteArray("{\"applyLoginPassword\":12345}") << QByteArray("12345");
        // Cutting the blanks leaves nothing, which counts as no password.
        QTest::newRow("blank") << 200 << QByteArray("{\"applyLoginPassword\":\"  \"}") << QByteArray();
        QTest::newRow("null") << 200 << QByteArray("{\"applyLoginPassword\":null}") << QByteArray();
        QTest::newRow("absent") << 200 << QByteArray("{\"ok\":true}") << QByteArray();
        // The body holds a usable password, but it must be ignored because the status is not a
        // success.
        QTest::newRow("status 500") << 500 << QByteArray("{\"applyLoginPassword\":\"s3cret\"}") << QByteArray();
        QTest::newRow("no JSON") << 200 << QByteArray("applyLoginPassword") << QByteArray();
    }
    void heartbeat()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, password);
        AgentTestWorld world(workspaceOn(Access::localhost));
        // Two separate tools: the bare name stands for a sudo found on the search path, the full
        // path for the system's own. Both would succeed, so running the wrong one shows up in the
        // recorded invocations and not as a failure.
        world.kit.addTool(QStringLiteral("sudo")).answers(0);
        world.kit.addTool(QStringLiteral("/usr/bin/sudo")).answers(0);
        world.kit.addTool(QStringLiteral("/usr/local/bin/tailscale")).answers(0, "100.64.0.7\nfd7a::1\n");
        world.session.backend.workspaceAgent().setHeartbeatAnswer(status, answer);
        awaitTask(world.agent->reports().reportHeartbeat());

        // Comparing the whole list proves that exactly one heartbeat was sent and that it has no
        // further fields.
        QCOMPARE(world.session.backend.workspaceAgent().heartbeats(),
            (QList<QJsonObject> { QJsonObject { { "agentToken", AgentTestWorld::agentToken },
                { "version", "local-client" }, { "tailscaleIp", "100.64.0.7" } } }));
        QVERIFY(world.kit.invocations(QStringLiteral("sudo")).isEmpty());
        // Read without waiting, since reportHeartbeat ends only after the script has run.
        const QList<ToolInvocation> sudo = world.kit.invocations(QStringLiteral("/usr/bin/sudo"));
        if (password.isEmpty()) {
            QVERIFY(sudo.isEmpty());
            return;
        }
        QCOMPARE(sudo.size(), 1);
        // With -n sudo fails instead of asking for a password, so it cannot wait for input. The
        // exact argument list also shows that the password is not on the command line, where other
        // processes could read it.
        QCOMPARE(sudo.constFirst().arguments,
            (QStringList { QStringLiteral("-n"), QStringLiteral("/usr/local/bin/quelbrook-apply-login-password.sh") }));
        // Exactly the password's bytes, with no line break added.
        QCOMPARE(sudo.constFirst().standardInput, password);
        QVERIFY(world.infos().contains(QStringLiteral("[WorkspaceAgent] apply-login-password ok")));
        for (const core::QbLogger::Record& record : world.records())
            QVERIFY(!record.message.contains(QString::fromUtf8(password))
                && !record.errorText.contains(QString::fromUtf8(password)));
    }

    // A failing script is logged with its error output, without the
    // password; no tailscale: only the token and the version.
    void loginPasswordScriptFails()
    {
        AgentTestWorld world(workspaceOn(Access::localhost));
        // The script repeats the password in its error output, so the log entry is right only if
        // the output is cleaned first: "bad password hunter2" becomes "bad password <redacted>",
        // with echo's line break kept.
        world.kit.addTool(QStringLiteral("/usr/bin/sudo"))
            .runs(QStringLiteral("echo 'bad password hunter2' >&2; exit 3"));
        world.session.backend.workspaceAgent().setHeartbeatAnswer(200, "{\"applyLoginPassword\":\"hunter2\"}");
        awaitTask(world.agent->reports().reportHeartbeat());
        // QJsonObject returns its keys sorted. With no tailscale tool in this world the address
        // field is left out, not sent empty.
        QCOMPARE(world.session.backend.workspaceAgent().heartbeats().constFirst().keys(),
            (QStringList { QStringLiteral("agentToken"), QStringLiteral("version") }));
        QVERIFY2(world.errors().contains(QStringLiteral(
                     "[WorkspaceAgent] apply-login-password failed rc=3 stderr=bad password <redacted>\n")),
            qPrintable(world.errors().join('|')));
    }

    // Without the agent token file nothing is sent; a backend that does not
    // answer is given up after the report's limit.
    void reportsNeedTheTokenAndEnd()
    {
        {
            AgentTestWorld world(workspaceOn(Access::localhost));
            // Removed after the world is built, because the world puts the token file there.
            QFile::remove(AgentTestWorld::configFile(QStringLiteral("workspace-agent.token")));
            awaitTask(world.agent->reports().reportHeartbeat());
            awaitTask(world.agent->reports().reportProjectStatus("p-1", "running"));
            QVERIFY(awaitTask(world.agent->reports().fetchWorkspaceConfig()) == std::nullopt);
            QCOMPARE(world.session.backend.peer().requestCount(), 0);
            // A missing token is a normal state, not a failure, so it is not logged.
            QVERIFY(world.errors().isEmpty());
        }
        AgentTestWorld::Options options = workspaceOn(Access::localhost);
        // Two held calls at 300 ms each take about 600 ms; the bound of 3000 ms below leaves room
        // for a slow machine and still catches a limit that is not applied.
        options.reportLimit = std::chrono::milliseconds(300);
        AgentTestWorld world(options);
        AnswerGate gate;
        // The backend takes the request but holds its answer until the gate opens, so the report's
        // own limit is what ends the call.
        world.session.backend.workspaceAgent().setGate(QStringLiteral("heartbeat"), &gate);
        world.session.backend.workspaceAgent().setGate(QStringLiteral("config"), &gate);
        QElapsedTimer timer;
        timer.start();
        awaitTask(world.agent->reports().reportHeartbeat());
        QVERIFY(awaitTask(world.agent->reports().fetchWorkspaceConfig()) == std::nullopt);
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY(world.errors().contains(QStringLiteral("[WorkspaceAgent] heartbeat failed")));
        QVERIFY(world.errors().contains(QStringLiteral("[WorkspaceAgent] config fetch failed")));
        // The held answers end before the backend goes.
        gate.open();
        QTRY_COMPARE(gate.waiting(), 0);
        // Keeps the event loop running for a moment so that the released answers can finish while
        // the gate and the world still exist.
        QTest::qWait(50);
    }

    void statusReport()
    {
        AgentTestWorld world(workspaceOn(Access::localhost));
        awaitTask(world.agent->reports().reportProjectStatus("p-1", "running"));
        // The recorded body holds the project and its status and nothing more.
        QCOMPARE(world.session.backend.workspaceAgent().statusReports(),
            (QList<QJsonObject> { QJsonObject { { "projectId", "p-1" }, { "status", "running" } } }));
    }

    // The overview URL stays on 127.0.0.1: three attempts, one error entry.
    void syncStuckOnLoopback()
    {
        AgentTestWorld world(workspaceOn());
        // Each attempt gets this same answer, so the retries run out: three requests, then a
        // single error that names the URL. The start itself still succeeds and the server stays
        // up.
        world.session.backend.workspaceAgent().setConfig({ { "workspaceStartUrl", "http://127.0.0.1:9400/" } });
        awaitTask(world.agent->startIfNeeded());
        QCOMPARE(world.session.backend.workspaceAgent().configRequests(), 3);
        QCOMPARE(world.errors().count(QStringLiteral(
                     "[WorkspaceAgent] cloud overview URL not synced after retries (still http://127.0.0.1:9400/)")),
            1);
        QVERIFY(world.agent->isServerRunning());
    }

    void gatewaySync_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("overviewUrl"); // of the configuration service afterwards
        QTest::addColumn<QString>("publicHost");
        // publicHostname wins over hostname, and its surrounding blanks are cut.
        QTest::newRow("start URL and public host") << configJson({ { "workspaceStartUrl", kCloudUrl },
            { "publicHostname", " ws-1.gateway.example.test " }, { "hostname", "other" } })
                                                   << kCloudUrl << "ws-1.gateway.example.test";
        // Both fallbacks at once: without workspaceStartUrl the base URL is used, and without
        // publicHostname the hostname.
        QTest::newRow("base URL and host name") << configJson(
            { { "remoteDevelopmentBaseUrl", "https://base.example.test/" }, { "hostname", "h.example.test" } })
                                                << "https://base.example.test/"
                                                << "h.example.test";
        // The key is present, so the base URL is not looked at; its value is blank, so nothing is
        // stored and the URL set before the start remains.
        QTest::newRow("blank start URL wins over the base URL") << configJson(
            { { "workspaceStartUrl", "  " }, { "remoteDevelopmentBaseUrl", "https://base.example.test/" } })
                                                                << "https://earlier.example.test/"
                                                                << "";
    }
    void gatewaySync()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, overviewUrl);
        QFETCH(QString, publicHost);
        AgentTestWorld world(workspaceOn());
        // A known value from before the sync, which tells "left alone" apart from "overwritten
        // with nothing".
        awaitTask(world.config->setCloudOverviewUrl(QStringLiteral("https://earlier.example.test/")));
        world.session.backend.workspaceAgent().setConfigAnswer(200, config);
        awaitTask(world.agent->startIfNeeded());
        // An unset value and an empty one compare equal here.
        QCOMPARE(world.config->cloudOverviewUrl().value_or(QString()), overviewUrl);
        QCOMPARE(world.config->cloudPublicHostname().value_or(QString()), publicHost);
    }

    // The configuration names the organization: it is selected and the
    // local projects come from the session.
    void syncSelectsTheOrganization()
    {
        AgentTestWorld world(workspaceOn());
        world.signIn();
        world.session.backend.workspaceAgent().setConfig(
            { { "workspaceStartUrl", kCloudUrl }, { "organizationId", "org-b" } });
        // No snapshot is passed, so the project p-b1 can only have come from the session, after
        // org-b was selected.
        awaitTask(world.agent->startIfNeeded());
        QCOMPARE(world.auth->selectedOrganizationId().value_or(QString()), QStringLiteral("org-b"));
        QCOMPARE(world.agent->localProjects().size(), 1);
        QCOMPARE(world.agent->localProjects().constFirst().id(), QStringLiteral("p-b1"));
    }

    // A field of the wrong kind ends the start with its error.
    void wrongKindInTheConfiguration()
    {
        AgentTestWorld world(workspaceOn());
        world.session.backend.workspaceAgent().setConfig({ { "workspaceStartUrl", 5 } });
        // The number 5 stands where text is expected. The server opens before the sync, so it is
        // still running when the error reaches the caller, unlike after a taken port.
        QVERIFY_THROWS_EXCEPTION(core::JsonFormatError, awaitTask(world.agent->startIfNeeded()));
        QVERIFY(world.agent->isServerRunning());
    }

    void tunnelOnlyForCloud()
    {
        // The counterpart of the tunnel check in startIfNeededTwice: with localhost access the
        // start succeeds without a tunnel.
        AgentTestWorld local(workspaceOn(Access::localhost));
        awaitTask(local.agent->startIfNeeded());
        QVERIFY(!local.tunnel->isRunningForWorkspace(AgentTestWorld::workspaceId));
    }

    // Stop ends the tunnel, every code-server and the server; a restart for
    // a new network access opens the server again only while remote
    // development is on.
    void stopAndRestart()
    {
        // Local mode: startServing brings up the server here, and the heartbeat stays off because
        // it belongs to workspace mode.
        AgentTestWorld world(AgentTestWorld::Options { false, Access::localhost });
        const workspace::WorkspaceProject shop = world.project("p-1", "shop");
        world.startServing({ shop });
        QVERIFY(world.agent->isServerRunning());
        QVERIFY(!world.agent->isHeartbeatRunning());
        // Starts a code-server so that the stop below has an instance to end.
        const net::HttpClientResponse started = world.request("POST", "/api/agent/projects/shop/start");
        QCOMPARE(started.head.status, 200);

        awaitTask(world.agent->restartForNetworkAccessChange(world.snapshot({ shop })));
        QVERIFY(world.agent->isServerRunning());
        QCOMPARE(world.request("GET", "/health").head.status, 200);

        awaitTask(world.agent->stopLocalRemoteDevelopment());
        QVERIFY(!world.agent->isServerRunning());
        QVERIFY(!world.agent->isRemoteDevelopmentEnabled());
        // The stopped instance stays in the list with its new status; it is not removed.
        QCOMPARE(world.controller->listInstances().constFirst().status, CodeServerInstance::stopped);
        // The same call as before, but the stop has also switched remote development off, so the
        // server stays closed.
        awaitTask(world.agent->restartForNetworkAccessChange(world.snapshot({ shop })));
        QVERIFY(!world.agent->isServerRunning());
    }

    // Agent work without a session signs in with the bootstrap token; the
    // file goes only after a successful exchange.
    void bootstrapSignIn_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void bootstrapSignIn()
    {
        QFETCH(bool, accepted);
        AgentTestWorld world(workspaceOn(Access::localhost));
        // Both rows write the same token file; only the backend's answer differs between them.
        if (accepted)
            world.session.backend.acceptBootstrapToken(QStringLiteral("boot-7"));
        const QString tokenFile = AgentTestWorld::configFile(QStringLiteral("workspace-bootstrap.token"));
        // The file ends in a line break while the backend accepts "boot-7", so the token has to be
        // trimmed before it is sent.
        AgentTestWorld::writeFile(tokenFile, "boot-7\n");
        world.startServing({});
        QCOMPARE(world.auth->isSignedIn(), accepted);
        // After a refusal the file stays, so the token is still there for another attempt.
        QCOMPARE(QFile::exists(tokenFile), !accepted);
        const net::HttpClientResponse page = world.request("GET", "/");
        // The page is served in both rows; being signed in changes only whether it shows the
        // user's name.
        QCOMPARE(page.head.status, 200);
        QCOMPARE(page.body.contains("Dev Example"), accepted);
    }
};

CORVANE_TEST_MAIN(TestWorkspaceAgentService)
#include "tst_workspace_agent_service.moc"
