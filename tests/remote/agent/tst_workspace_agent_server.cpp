// The agent's HTTP server through real requests: the route table, the
// request guard (Host, Origin, upgrades), start and stop of a project's
// code-server with their refusals, one start per project at a time, the
// overview API's project list, and the hand-over to the proxy.

#include "../../net/raw_http_client.h"
#include "agent_test_world.h"
#include "fakes/http/answer_gate.h"
#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include "remote/agent/agent_project_clone.h"
#include "remote/agent/agent_project_folders.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/agent/workspace_agent_projects.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "workspace/process/detached_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::remote;
using namespace corvane::testing;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

QJsonObject jsonOf(const net::HttpClientResponse& answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

// The raw answer to a WebSocket upgrade request with that Host.
QByteArray upgradeAnswer(quint16 port, const QByteArray& target, const QByteArray& host)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&socket] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    QByteArray answer;
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState || answer.contains("\r\n\r\n");
        },
        5000);
    return answer;
}

// The (projectId, projectSlug) pairs of the overview API.
QStringList listed(AgentTestWorld& world)
{
    QStringList pairs;
    for (const QJsonValue& project : jsonOf(world.request("GET", "/api/overview/projects")).value("projects").toArray())
        pairs.append(project["projectId"].toString() + QLatin1Char('/') + project["projectSlug"].toString());
    return pairs;
}

// Counts how often the watched folders are opened, that is listed: looking
// a name up inside a folder opens nothing.
class FolderOpenCount final {
public:
    FolderOpenCount()
        : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~FolderOpenCount()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }
    Q_DISABLE_COPY_MOVE(FolderOpenCount)

    bool watch(const QByteArray& folder) const
    {
        return m_watch >= 0 && ::inotify_add_watch(m_watch, folder.constData(), IN_OPEN | IN_ONLYDIR) >= 0;
    }
    // The opens since the last call.
    int take() const
    {
        int opens = 0;
        alignas(inotify_event) char events[64 * 1024];
        for (;;) {
            const ssize_t size = ::read(m_watch, events, sizeof events);
            if (size <= 0)
                return opens;
            for (ssize_t at = 0; at < size;) {
                inotify_event event {};
                std::memcpy(&event, events + at, sizeof event);
                opens += (event.mask & IN_OPEN) ? 1 : 0;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
    }

private:
    int m_watch;
};

// Since its record "from", the world logged that many refused requests,
// each an entry of its own without a stack trace, and no error.
bool loggedAsClientMistakes(const AgentTestWorld& world, qsizetype from, int refusals)
{
    int found = 0;
    for (const core::QbLogger::Record& record : world.records().mid(from)) {
        if (record.level == core::QbLogger::Level::error || !record.stackTrace.isEmpty()) {
            qWarning("logged as a failure: %s", qPrintable(record.message));
            return false;
        }
        found += record.message.startsWith(QLatin1String("[WorkspaceAgent] request refused")) ? 1 : 0;
    }
    if (found != refusals)
        qWarning("%d refusals logged", found);
    return found == refusals;
}

AgentTestWorld::Options localMode(bool codeServer = true)
{
    AgentTestWorld::Options options;
    options.workspaceMode = false;
    options.codeServerInstalled = codeServer;
    return options;
}

} // namespace

class TestWorkspaceAgentServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QDir(AgentTestWorld::configFile(QString())).removeRecursively(); }

    void routeTable_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("legacy en") << QByteArray("GET") << QByteArray("/en") << 301 << QByteArray("/");
        QTest::newRow("legacy pl/") << QByteArray("GET") << QByteArray("/pl/") << 301 << QByteArray("/");
        QTest::newRow("not a language") << QByteArray("GET") << QByteArray("/xx") << 404 << QByteArray();
        QTest::newRow("project without slash") << QByteArray("GET") << QByteArray("/project/my-app?folder=x") << 301
                                               << QByteArray("/project/my-app/?folder=x");
        QTest::newRow("POST to a project path")
            << QByteArray("POST") << QByteArray("/project/my-app") << 301 << QByteArray("/project/my-app/");
        QTest::newRow("GET of a start path")
            << QByteArray("GET") << QByteArray("/projects/shop/start") << 404 << QByteArray();
        QTest::newRow("stopped project path")
            << QByteArray("GET") << QByteArray("/project/shop/") << 404 << QByteArray();
    }
    void routeTable()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        AgentTestWorld world(localMode());
        world.startServing({ world.project("p-1", "shop") });
        const net::HttpClientResponse answer = world.request(method, target);
        QCOMPARE(answer.head.status, status);
        QCOMPARE(answer.head.header("location"), location);
        if (status != 200)
            QVERIFY(answer.body.isEmpty());
    }

    // Start, the running instance everywhere, the hand-over to code-server,
    // a Referer and "/stable-", then stop; each reported to the backend.
    void startProxyAndStop()
    {
        AgentTestWorld world;
        world.startServing({ world.project("p-1", "shop", "Shop") });
        const net::HttpClientResponse started = world.request("POST", "/api/agent/projects/shop/start",
            { { "Content-Type", "application/json" } }, "{\"projectId\":\"p-1\",\"upstreamPort\":1}");
        QCOMPARE(started.head.status, 200);
        const QJsonObject instance = jsonOf(started);
        QCOMPARE(instance.value("status").toString(), QStringLiteral("running"));
        QCOMPARE(instance.value("projectSlug").toString(), QStringLiteral("shop"));
        QVERIFY(instance.value("upstreamPort").toInt() != 1); // never the body's port
        QCOMPARE(world.session.backend.workspaceAgent().statusReports(),
            (QList<QJsonObject> { QJsonObject { { "projectId", "p-1" }, { "status", "running" } } }));

        const QJsonArray instances = jsonOf(world.request("GET", "/status")).value("instances").toArray();
        QCOMPARE(instances.size(), 1);
        QCOMPARE(instances.at(0)["status"].toString(), QStringLiteral("running"));
        const QJsonObject overview
            = jsonOf(world.request("GET", "/api/overview/projects")).value("projects").toArray().at(0).toObject();
        QCOMPARE(overview.value("status").toString(), QStringLiteral("running"));
        QVERIFY(overview.value("remoteUrl").toString().endsWith(QLatin1String("/project/shop/")));

        // To code-server, the prefix removed; by Referer and "/stable-" as
        // they stand. "/health" stays the agent's own.
        QCOMPARE(world.request("GET", "/project/shop/static/x.js").body, QByteArray("code-server /static/x.js"));
        QCOMPARE(world.request("GET", "/_static/y.js", { { "Referer", "http://127.0.0.1/project/shop/" } }).body,
            QByteArray("code-server /_static/y.js"));
        QCOMPARE(
            world.request("GET", "/stable-1234/static/z.js").body, QByteArray("code-server /stable-1234/static/z.js"));
        QCOMPARE(jsonOf(world.request("GET", "/health", { { "Referer", "http://127.0.0.1/project/shop/" } })),
            (QJsonObject { { "ok", true } }));

        const net::HttpClientResponse stopped
            = world.request("POST", "/projects/shop/stop", {}, "{\"projectId\":\"p-1\"}");
        QCOMPARE(stopped.head.status, 200);
        QCOMPARE(jsonOf(stopped).value("status").toString(), QStringLiteral("stopped"));
        QCOMPARE(world.session.backend.workspaceAgent().statusReports().constLast(),
            (QJsonObject { { "projectId", "p-1" }, { "status", "stopped" } }));
        QCOMPARE(world.request("GET", "/project/shop/static/x.js").head.status, 404);
    }

    // code-server outlives the app: after a restart, one that still runs
    // is shown running and served (status, overview, proxy), and its stop
    // ends it.
    void aRestartTakesOverWhatStillRuns()
    {
        const quint16 codeServerPort = freeLoopbackPort();
        qint64 codeServer = 0;
        AgentTestWorld::Options options = localMode();
        options.beforeRestore = [&codeServer, codeServerPort](FakeToolKit& kit) {
            codeServer = workspace::startDetachedProcess(kit.processContext(), kit.home() + "/.local/bin/code-server",
                { "--bind-addr", "127.0.0.1:" + QString::number(codeServerPort) });
            QVERIFY(waitFor([codeServerPort] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, codeServerPort);
                return probe.waitForConnected(1000);
            }));
            AgentTestWorld::writeFile(kit.home() + "/.config/corvane/code-server-instances.json",
                "[{\"projectId\":\"p-1\",\"projectSlug\":\"shop\",\"upstreamPort\":"
                    + QByteArray::number(codeServerPort)
                    + ",\"status\":\"running\",\"url\":\"http://127.0.0.1:9400/project/shop/\",\"processId\":"
                    + QByteArray::number(codeServer)
                    + ",\"processGroupId\":" + QByteArray::number(::getpgid(static_cast<pid_t>(codeServer))) + "}]");
        };
        AgentTestWorld world(options);
        QVERIFY(codeServer > 0);
        const auto killLeftover = qScopeGuard([codeServer] { ::kill(static_cast<pid_t>(codeServer), SIGKILL); });
        world.startServing({ world.project("p-1", "shop") });

        const QJsonArray instances = jsonOf(world.request("GET", "/status")).value("instances").toArray();
        QCOMPARE(instances.size(), 1);
        QCOMPARE(instances.at(0)["status"].toString(), QStringLiteral("running"));
        QCOMPARE(instances.at(0)["processId"].toInteger(), codeServer);
        const QJsonArray overview = jsonOf(world.request("GET", "/api/overview/projects")).value("projects").toArray();
        QCOMPARE(overview.at(0)["status"].toString(), QStringLiteral("running"));
        QCOMPARE(world.request("GET", "/project/shop/static/x.js").body, QByteArray("code-server /static/x.js"));

        QCOMPARE(world.request("POST", "/projects/shop/stop").head.status, 200);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(codeServer));
        QCOMPARE(world.request("GET", "/project/shop/static/x.js").head.status, 404);
    }

    // A code-server that went away: the proxy's 502.
    void upstreamDown()
    {
        AgentTestWorld world(localMode());
        world.startServing({ world.project("p-1", "shop") });
        const QJsonObject instance = jsonOf(world.request("POST", "/projects/shop/start"));
        const qint64 processId = instance.value("processId").toInteger();
        QVERIFY(processId > 0);
        ::kill(static_cast<pid_t>(processId), SIGKILL);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(processId));
        const net::HttpClientResponse answer = world.request("GET", "/project/shop/x?folder=y");
        QCOMPARE(answer.head.status, 502);
        QCOMPARE(answer.body, QByteArray("Code-Server nicht erreichbar."));
    }

    // Nothing happens for a request meant for another host or, as a POST,
    // coming from another site; upgrades pass the same guard and routes.
    void requestGuard()
    {
        AgentTestWorld world(localMode());
        world.startServing({ world.project("p-1", "shop") });
        QCOMPARE(world.request("POST", "/projects/shop/start", { { "Host", "evil.example:9400" } }).head.status, 421);
        QCOMPARE(world.request("GET", "/api/overview/projects", { { "Host", "evil.example" } }).head.status, 421);
        QCOMPARE(
            world.request("POST", "/projects/shop/start", { { "Origin", "https://evil.example" } }).head.status, 403);
        QVERIFY(world.controller->listInstances().isEmpty());
        QVERIFY(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").isEmpty());

        QVERIFY(upgradeAnswer(world.port, "/project/shop/", "evil.example").startsWith("HTTP/1.1 421"));
        QVERIFY(upgradeAnswer(world.port, "/nothing", "127.0.0.1").startsWith("HTTP/1.1 404"));
        QVERIFY(upgradeAnswer(world.port, "/health", "127.0.0.1").startsWith("HTTP/1.1 404"));

        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(world.port);
        QCOMPARE(world.request("POST", "/projects/shop/start", { { "Origin", origin.toUtf8() } }).head.status, 200);
        // A running project's upgrade goes to the proxy, which cannot open
        // the fake code-server's WebSocket.
        QVERIFY(upgradeAnswer(world.port, "/project/shop/", "127.0.0.1").startsWith("HTTP/1.1 502"));
    }

    // A slug that is not one folder name, or does not decode: 400, logged
    // as the client's mistake (no error entry, no stack trace), and no
    // folder made.
    void slugChecks_data()
    {
        QTest::addColumn<QByteArray>("slug");
        QTest::newRow("parent") << QByteArray("..%2F..%2Fescaped");
        QTest::newRow("dot dot") << QByteArray("%2E%2E");
        QTest::newRow("backslash") << QByteArray("a%5C..%5Cescaped");
        QTest::newRow("NUL") << QByteArray("escaped%00");
        QTest::newRow("a lone percent sign") << QByteArray("%");
        QTest::newRow("bad escape") << QByteArray("%zz");
        QTest::newRow("bad escape after a name") << QByteArray("a%zz");
        // Forms that a trim further on would turn into the parent folder.
        QTest::newRow("dot dot and a blank") << QByteArray("..%20");
        QTest::newRow("blank and dot dot") << QByteArray("%20..");
        QTest::newRow("dot dot and a tab") << QByteArray("..%09");
        QTest::newRow("dot blank dot") << QByteArray(".%20.");
        QTest::newRow("slash then parent") << QByteArray("a%2F..");
        QTest::newRow("overlong dots, not UTF-8") << QByteArray("%c0%ae%c0%ae");
        QTest::newRow("300 bytes") << QByteArray(300, 'e');
    }
    void slugChecks()
    {
        QFETCH(QByteArray, slug);
        AgentTestWorld world;
        world.startServing({});
        const QStringList homeBefore = QDir(world.kit.home()).entryList(QDir::AllEntries | QDir::Hidden);
        const qsizetype logged = world.records().size();
        for (const QByteArray& verb : { QByteArray("start"), QByteArray("stop") }) {
            const net::HttpClientResponse answer = world.request("POST", "/api/agent/projects/" + slug + "/" + verb);
            QCOMPARE(answer.head.status, 400);
            QVERIFY(!answer.body.isEmpty());
        }
        QVERIFY(loggedAsClientMistakes(world, logged, 2));
        QVERIFY(!QFileInfo::exists(world.kit.home() + "/escaped"));
        QVERIFY(!QFileInfo::exists(world.kit.home() + "/workspace/escaped"));
        // Nothing made, nothing started.
        QCOMPARE(QDir(world.kit.home()).entryList(QDir::AllEntries | QDir::Hidden), homeBefore);
        QVERIFY(QDir(world.workspaceRoot()).isEmpty());
        QVERIFY(world.controller->listInstances().isEmpty());
        QVERIFY(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").isEmpty());
    }

    // Whatever the configuration names as a project's folder, the agent
    // makes and opens none outside the workspace root and the home folder
    // (links followed): 400, and nothing is created or started.
    void projectFoldersStayBelowTheRoots_data()
    {
        QTest::addColumn<QString>("folder"); // "<outside>" stands for a folder outside the home
        QTest::newRow("absolute, outside") << "<outside>/project";
        QTest::newRow("through the parent") << "~/workspace/../../outside-project";
        QTest::newRow("the home folder itself") << "~";
        QTest::newRow("through a link out of the workspace") << "~/workspace/link-out/project";
        QTest::newRow("a link from the workspace into the home") << "~/workspace/link-home";
    }
    void projectFoldersStayBelowTheRoots()
    {
        QFETCH(QString, folder);
        QTemporaryDir outside;
        folder.replace(QStringLiteral("<outside>"), outside.path());
        AgentTestWorld world;
        QVERIFY(QDir().mkpath(world.workspaceRoot()));
        QVERIFY(QFile::link(outside.path(), world.workspaceRoot() + "/link-out"));
        QVERIFY(QDir().mkpath(world.kit.home() + "/documents/.git"));
        QVERIFY(QFile::link(world.kit.home() + "/documents", world.workspaceRoot() + "/link-home"));
        world.session.backend.workspaceAgent().setConfig({ { "projects",
            QJsonArray {
                QJsonObject { { "projectId", "p-9" }, { "projectSlug", "nine" }, { "workspaceRoot", folder } } } } });
        world.startServing({});
        const QStringList homeBefore = QDir(world.kit.home()).entryList(QDir::AllEntries | QDir::Hidden);
        const net::HttpClientResponse answer = world.request("POST", "/api/agent/projects/nine/start");
        QCOMPARE(answer.head.status, 400);
        QVERIFY(QDir(outside.path()).isEmpty());
        QCOMPARE(QDir(world.kit.home()).entryList(QDir::AllEntries | QDir::Hidden), homeBefore);
        QVERIFY(world.controller->listInstances().isEmpty());
        QVERIFY(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").isEmpty());
    }

    // A stop ends everything code-server started, also a child that ignores
    // SIGTERM (as its extension host may): through the stop route and when
    // the agent shuts down.
    void stopEndsWhatCodeServerStarted_data()
    {
        QTest::addColumn<bool>("shutdown");
        QTest::newRow("stop route") << false;
        QTest::newRow("the agent's shutdown") << true;
    }
    void stopEndsWhatCodeServerStarted()
    {
        QFETCH(bool, shutdown);
        AgentTestWorld world(localMode());
        const QString childFile = world.kit.temporaryFolder() + "/extension-host.pid";
        world.runBeforeCodeServer(FakeToolKit::childIgnoringTerm(childFile));
        world.startServing({ world.project("p-1", "shop") });
        QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
        const qint64 codeServer = world.kit.invocations(world.kit.home() + "/.local/bin/code-server").first().processId;
        QFile file(childFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 extensionHost = file.readAll().trimmed().toLongLong();
        QVERIFY(FakeToolKit::processIsAlive(extensionHost));

        if (shutdown)
            awaitTask(world.agent->stopLocalRemoteDevelopment());
        else
            QCOMPARE(world.request("POST", "/projects/shop/stop").head.status, 200);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(codeServer));
        QTRY_VERIFY(!FakeToolKit::processIsAlive(extensionHost));
    }

    // The agent may go while a stop waits out the grace period of a child
    // that ignores SIGTERM: the group still ends, and the rest of the stop
    // touches nothing of the gone agent.
    void theAgentGoesWhileAStopWaits()
    {
        auto world = std::make_unique<AgentTestWorld>(localMode());
        const QString childFile = world->kit.temporaryFolder() + "/extension-host.pid";
        world->runBeforeCodeServer(FakeToolKit::childIgnoringTerm(childFile));
        world->startServing({ world->project("p-1", "shop") });
        QCOMPARE(world->request("POST", "/projects/shop/start").head.status, 200);
        const qint64 codeServer
            = world->kit.invocations(world->kit.home() + "/.local/bin/code-server").first().processId;
        QFile file(childFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 extensionHost = file.readAll().trimmed().toLongLong();

        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, world->port);
        QVERIFY(browser.waitForConnected(30000));
        browser.write("POST /projects/shop/stop HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(world->port)
            + "\r\nContent-Length: 0\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!FakeToolKit::processIsAlive(codeServer), 30000);
        QVERIFY(FakeToolKit::processIsAlive(extensionHost));
        world.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!FakeToolKit::processIsAlive(extensionHost), 30000);
        // What follows the group's end runs from the event loop.
        QTest::qWait(500);
    }

    // The agent's page cannot be framed by another site; what code-server
    // answers through the proxy keeps its own headers.
    void agentPagesCannotBeFramed()
    {
        AgentTestWorld world(localMode());
        world.startServing({ world.project("p-1", "shop") });
        const net::HttpClientResponse page = world.request("GET", "/");
        QCOMPARE(page.head.status, 200);
        QCOMPARE(page.head.header("x-frame-options"), QByteArray("DENY"));
        QCOMPARE(page.head.header("content-security-policy"), QByteArray("frame-ancestors 'none'"));
        QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
        const net::HttpClientResponse proxied = world.request("GET", "/project/shop/static/x.js");
        QCOMPARE(proxied.body, QByteArray("code-server /static/x.js"));
        QVERIFY(proxied.head.header("x-frame-options").isEmpty());
        QVERIFY(proxied.head.header("content-security-policy").isEmpty());
    }

    // An upload to a running project's code-server passes through as it
    // comes, beyond the bound of a body the agent reads whole itself.
    void uploadsToCodeServerStream()
    {
        AgentTestWorld world(localMode());
        world.startServing({ world.project("p-1", "shop") });
        QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
        const qsizetype size = 9 * 1024 * 1024;
        QVERIFY(size > WorkspaceAgentCodeServerProxy::serverLimits().maxBodyBytes);
        const net::HttpClientResponse answer = world.request("PUT", "/project/shop/upload", {}, QByteArray(size, 'u'));
        QCOMPARE(answer.head.status, 200);
        QCOMPARE(answer.body, "code-server PUT /upload " + QByteArray::number(size));
    }

    void malformedBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("{");
        QTest::newRow("not UTF-8") << QByteArray("{\"projectId\":\"\xff\"}");
        QTest::newRow("id of the wrong kind") << QByteArray("{\"projectId\":5}");
    }
    // A start or stop whose body the agent cannot read: 400 with the
    // reason, logged as the client's mistake; nothing started or stopped.
    void malformedBodies()
    {
        QFETCH(QByteArray, body);
        AgentTestWorld world(localMode());
        world.startServing({ world.project("p-1", "shop") });
        const qsizetype logged = world.records().size();
        for (const QByteArray& verb : { QByteArray("start"), QByteArray("stop") }) {
            const net::HttpClientResponse answer = world.request("POST", "/projects/shop/" + verb, {}, body);
            QCOMPARE(answer.head.status, 400);
            QVERIFY(!answer.body.isEmpty());
        }
        QVERIFY(loggedAsClientMistakes(world, logged, 2));
        QVERIFY(world.controller->listInstances().isEmpty());
        QVERIFY(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").isEmpty());
    }

    // 409 in the language of "lang", else of Accept-Language, else German.
    void refusalLanguages_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("acceptLanguage");
        QTest::addColumn<QString>("text");
        QTest::newRow("query") << QByteArray("/projects/shop/start?lang=en") << QByteArray("fr")
                               << "Required tools are missing. Install them in the Corvane App under Devtools: "
                                  "Code-Server";
        QTest::newRow("header") << QByteArray("/projects/shop/start") << QByteArray("nl-NL, en;q=0.5")
                                << "Er ontbreken vereiste tools. Installeer ze in de Corvane-app onder Devtools: "
                                   "Code-Server";
        QTest::newRow("German") << QByteArray("/projects/shop/start?lang=xx") << QByteArray("ja")
                                << "Es fehlen noch Tools. Bitte in der Corvane App unter Devtools installieren: "
                                   "Code-Server";
    }
    void refusalLanguages()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, acceptLanguage);
        QFETCH(QString, text);
        AgentTestWorld world(localMode(false));
        world.startServing({ world.project("p-1", "shop") });
        const net::HttpClientResponse answer = world.request("POST", target, { { "Accept-Language", acceptLanguage } });
        QCOMPARE(answer.head.status, 409);
        QCOMPARE(QString::fromUtf8(answer.body), text);
        QVERIFY(answer.head.header("content-type").startsWith("text/plain"));
    }

    // A project that needs a clone: without a session the agent refuses; a
    // user who is not a member gets the refusal that names the project.
    void cloneRefusals()
    {
        AgentTestWorld world;
        world.session.backend.workspaceAgent().setConfig({ { "projects",
            QJsonArray { QJsonObject {
                { "projectId", "p-new" }, { "projectSlug", "fresh" }, { "projectName", "Frisch" } } } } });
        world.startServing({});
        net::HttpClientResponse answer = world.request("POST", "/projects/fresh/start");
        QCOMPARE(answer.head.status, 409);
        QVERIFY(answer.body.startsWith("Workspace-Agent ist nicht angemeldet."));
        // The refused start leaves no empty folder that would count as a
        // cloned project.
        QVERIFY(!QFileInfo::exists(world.workspaceRoot() + "/fresh"));

        world.signIn();
        answer = world.request("POST", "/projects/fresh/start?lang=en");
        QCOMPARE(answer.head.status, 409);
        QCOMPARE(QString::fromUtf8(answer.body),
            QStringLiteral("You can see \"Frisch\" as an organization administrator, but you are not a member of this "
                           "project. Cloning needs Git access, so you must be added as a project member first. Open "
                           "the project in the web and assign yourself."));
        QVERIFY(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").isEmpty());
        QVERIFY(!QFileInfo::exists(world.workspaceRoot() + "/fresh"));
    }

    // Two starts of one project at once: one runs, the other waits for it
    // and gives its answer.
    void oneStartPerProject()
    {
        AgentTestWorld world;
        world.startServing({ world.project("p-1", "shop") });
        AnswerGate gate;
        world.session.backend.workspaceAgent().setGate(QStringLiteral("config"), &gate);
        net::HttpClient client;
        net::HttpClientRequest request;
        request.method = "POST";
        request.port = world.port;
        request.target = "/api/agent/projects/shop/start";
        auto first = client.fetch(request, 1 << 20);
        auto second = client.fetch(request, 1 << 20);
        QTRY_COMPARE(gate.waiting(), 1);
        QTest::qWait(200);
        QCOMPARE(gate.waiting(), 1);
        gate.open();
        const net::HttpClientResponse one = awaitTask(std::move(first));
        const net::HttpClientResponse two = awaitTask(std::move(second));
        QCOMPARE(one.head.status, 200);
        QCOMPARE(two.body, one.body);
        QCOMPARE(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").size(), 1);
        QCOMPARE(world.session.backend.workspaceAgent().statusReports().size(), 1);
    }

    // The overview's list: the configuration's entries first, then the
    // local projects they do not already name.
    void overviewDeduplication_data()
    {
        QTest::addColumn<QJsonValue>("projects");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("entry id equals its slug")
            << QJsonValue(QJsonArray { QJsonObject { { "projectId", "shop" }, { "projectSlug", "shop" } } })
            << QStringList { "shop/shop", "p-docs/docs" };
        QTest::newRow("entry id differs, local shares the slug")
            << QJsonValue(QJsonArray { QJsonObject { { "projectId", "p-x" }, { "projectSlug", "shop" } } })
            << QStringList { "p-x/shop", "p-shop/shop", "p-docs/docs" };
        QTest::newRow("entry with the local id")
            << QJsonValue(QJsonArray { QJsonObject { { "projectId", "p-docs" }, { "projectSlug", "handbook" } } })
            << QStringList { "p-docs/handbook", "p-shop/shop" };
        QTest::newRow("entries without a slug are skipped")
            << QJsonValue(QJsonArray { QJsonObject { { "projectId", "p-y" } }, QJsonValue("text") })
            << QStringList { "p-shop/shop", "p-docs/docs" };
        QTest::newRow("no projects") << QJsonValue() << QStringList { "p-shop/shop", "p-docs/docs" };
    }
    void overviewDeduplication()
    {
        QFETCH(QJsonValue, projects);
        QFETCH(QStringList, expected);
        AgentTestWorld world;
        QJsonObject config { { "remoteDevelopmentBaseUrl", "https://ws-1.gateway.example.test/" } };
        if (!projects.isUndefined() && !projects.isNull())
            config.insert("projects", projects);
        world.session.backend.workspaceAgent().setConfig(config);
        world.startServing({ world.project("p-shop", "shop"), world.project("p-docs", "docs") });
        QCOMPARE(listed(world), expected);
    }

    // An entry of the configuration: its status and remote URL (http or
    // https only), the local project's description, the missing tools.
    void overviewEntries()
    {
        AgentTestWorld world;
        world.session.backend.workspaceAgent().setConfig({ { "workspaceStartUrl", "https://start.example.test/" },
            { "projects",
                QJsonArray { QJsonObject { { "projectId", "p-a" }, { "projectSlug", "a" }, { "status", " starting " },
                                 { "publicUrl", "javascript:alert(1)" } },
                    QJsonObject { { "projectSlug", "b" }, { "projectName", " " },
                        { "publicUrl", " https://b.example.test/ " }, { "upstreamPort", 9010 } } } } });
        world.startServing({});
        const QJsonArray list = jsonOf(world.request("GET", "/api/overview/projects")).value("projects").toArray();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0)["status"].toString(), QStringLiteral("starting"));
        QCOMPARE(list.at(0)["remoteUrl"].toString(), QStringLiteral("https://start.example.test/"));
        QCOMPARE(list.at(0)["needsClone"].toBool(), false);
        QCOMPARE(list.at(1)["projectId"].toString(), QStringLiteral("b"));
        QCOMPARE(list.at(1)["projectName"].toString(), QStringLiteral("b"));
        QCOMPARE(list.at(1)["status"].toString(), QStringLiteral("stopped"));
        QCOMPARE(list.at(1)["remoteUrl"].toString(), QStringLiteral("https://b.example.test/"));

        // A field of the wrong kind fails the request.
        world.session.backend.workspaceAgent().setConfig(
            { { "projects", QJsonArray { QJsonObject { { "projectSlug", "a" }, { "upstreamPort", "9010" } } } } });
        QCOMPARE(world.request("GET", "/api/overview/projects").head.status, 500);
    }

    // The labels of missing tools: "Code-Server" first, each once.
    void missingToolLabels()
    {
        AgentTestWorld world(localMode(false));
        const workspace::WorkspaceProject shop = world.project("p-1", "shop");
        world.agent->updateLocalSnapshot(workspace::DeveloperWorkspaceSnapshot(world.workspaceRoot(), {}, { shop }));
        QCOMPARE(awaitTask(world.agent->projects().missingDependencyLabelsForProject(shop)),
            (QStringList { QStringLiteral("Code-Server"), QStringLiteral("Corvane Extension") }));
        QCOMPARE(WorkspaceAgentProjects::deduplicateLabels({ " Git ", "", "Git", "Node.js", " " }),
            (QStringList { QStringLiteral("Git"), QStringLiteral("Node.js") }));
    }

    // Projects made from the configuration, and when they need a clone.
    void synthesizedProjects()
    {
        AgentTestWorld world;
        const QJsonObject config { { "organizationSlug", "acme" } };
        const QJsonObject entry { { "projectId", " p-9 " }, { "projectName", "Neun" },
            { "projectDescription", " D " } };
        std::optional<workspace::WorkspaceProject> project = world.agent->projects().synthesizeLocalProjectFromConfig(
            config, entry, QString(), QStringLiteral("nine"));
        QVERIFY(project);
        QCOMPARE(project->id(), QStringLiteral("p-9"));
        QCOMPARE(project->localPath(), world.kit.home() + "/workspace/nine");
        QCOMPARE(project->organizationSlug(), QStringLiteral("acme"));
        QCOMPARE(project->description(), QStringLiteral("D"));
        QCOMPARE(project->health(), workspace::WorkspaceHealth::needsClone);
        QVERIFY(AgentProjectFolders::projectNeedsClone(*project, { world.workspaceRoot() }));
        QDir().mkpath(project->localPath());
        project = world.agent->projects().synthesizeLocalProjectFromConfig(
            config, entry, QString(), QStringLiteral("nine"));
        QCOMPARE(project->health(), workspace::WorkspaceHealth::ready);
        QVERIFY(!AgentProjectFolders::projectNeedsClone(*project, { world.workspaceRoot() }));
        QVERIFY(!world.agent->projects().synthesizeLocalProjectFromConfig(config, entry, "p-9", "  "));
        QCOMPARE(AgentProjectFolders::expandWorkspaceRoot(" ~/w ", "/h"), QStringLiteral("/h/w"));
        QCOMPARE(AgentProjectFolders::expandWorkspaceRoot("~", "/h"), QStringLiteral("/h"));
        QCOMPARE(AgentProjectFolders::expandWorkspaceRoot("/a/~b", "/h"), QStringLiteral("/a//hb"));
    }

    // Whether a project is cloned comes from a look near the top of its
    // folder, where the clone puts repositories: a ".git" folder in the
    // project folder, in a folder directly inside it, or in a package
    // folder (packages/<scope>/<category>/<name>); nothing deeper, and
    // nothing in a project folder that is a link out of the workspace.
    void repositoriesNearTheTopCount_data()
    {
        QTest::addColumn<QString>("gitFolder"); // below the project folder
        QTest::addColumn<bool>("needsClone");
        QTest::newRow("none") << QString() << true;
        QTest::newRow("the project folder") << ".git" << false;
        QTest::newRow("a repository folder") << "web/.git" << false;
        QTest::newRow("a hidden folder") << ".tools/.git" << false;
        QTest::newRow("a package") << "packages/open-source/npm/ui kit/.git" << false;
        QTest::newRow("a package category") << "packages/project/misc/.git" << false;
        QTest::newRow("two levels down") << "apps/web/.git" << true;
        QTest::newRow("inside a dependency") << "web/node_modules/left-pad/.git" << true;
        QTest::newRow("below a package") << "packages/project/npm/ui/vendor/.git" << true;
        QTest::newRow("a \".git\" file") << "web/.git/" << true;
        QTest::newRow("through a link") << "<link>/.git" << true;
        QTest::newRow("a link out of the workspace") << "<project link>/.git" << true;
    }
    void repositoriesNearTheTopCount()
    {
        QFETCH(QString, gitFolder);
        QFETCH(bool, needsClone);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/workspace");
        const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
        QString folder = root + QStringLiteral("/shop");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(elsewhere));
        // A row with a link: the ".git" folder lies in the link's target.
        QString base = folder;
        if (gitFolder.startsWith(QStringLiteral("<link>/"))) {
            QVERIFY(QFile::link(elsewhere, folder + QStringLiteral("/linked")));
            base = elsewhere;
            gitFolder.remove(QStringLiteral("<link>/"));
        } else if (gitFolder.startsWith(QStringLiteral("<project link>/"))) {
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QFile::link(elsewhere, folder));
            base = elsewhere;
            gitFolder.remove(QStringLiteral("<project link>/"));
        }
        if (gitFolder.endsWith(QLatin1Char('/'))) {
            gitFolder.chop(1);
            QVERIFY(QDir().mkpath(QFileInfo(base + QLatin1Char('/') + gitFolder).path()));
            QFile file(base + QLatin1Char('/') + gitFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (!gitFolder.isEmpty()) {
            QVERIFY(QDir().mkpath(base + QLatin1Char('/') + gitFolder));
        }
        workspace::WorkspaceProject::Fields fields;
        fields.id = QStringLiteral("p-1");
        fields.slug = QStringLiteral("shop");
        fields.name = QStringLiteral("Shop");
        fields.localPath = folder;
        fields.health = workspace::WorkspaceHealth::needsClone;
        QCOMPARE(AgentProjectFolders::projectNeedsClone(workspace::WorkspaceProject(fields), { root }), needsClone);
    }

    // No request walks a project's folders: ten overview requests against
    // a project of 40,000 folders without a repository open none below the
    // project folder's first level, and /health is answered among them.
    void overviewDoesNotWalkTheFolders()
    {
        AgentTestWorld world(localMode());
        const workspace::WorkspaceProject big = world.project("p-1", "big", {}, true, false);
        const QByteArray app = QFile::encodeName(big.localPath()) + "/app";
        const QByteArray modules = app + "/node_modules";
        const auto module = [&modules](int i) { return modules + "/m" + QByteArray::number(i); };
        const auto inner = [&module](int i, int j) { return module(i) + "/d" + QByteArray::number(j); };
        FolderOpenCount opens;
        QVERIFY(QDir().mkpath(QFile::decodeName(modules)));
        QVERIFY(opens.watch(app));
        QVERIFY(opens.watch(modules));
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(::mkdir(module(i).constData(), 0700), 0);
            QVERIFY(opens.watch(module(i)));
            for (int j = 0; j < 200; ++j)
                QCOMPARE(::mkdir(inner(i, j).constData(), 0700), 0);
        }
        world.startServing({ big });
        QCOMPARE(opens.take(), 0);

        std::vector<std::unique_ptr<RawHttpClient>> overviews;
        for (int i = 0; i < 10; ++i) {
            overviews.push_back(std::make_unique<RawHttpClient>());
            QVERIFY(overviews.back()->connectTo(world.port));
            overviews.back()->send(httpGet("/api/overview/projects"));
        }
        RawHttpClient health;
        QVERIFY(health.connectTo(world.port));
        QElapsedTimer waited;
        waited.start();
        health.send(httpGet("/health"));
        const std::optional<RawHttpClient::Answer> healthAnswer = health.read(false, 30000);
        qInfo("/health answered after %lld ms among ten overview requests", waited.elapsed());
        QVERIFY(healthAnswer);
        QCOMPARE(healthAnswer->status, 200);
        for (const std::unique_ptr<RawHttpClient>& overview : overviews) {
            const std::optional<RawHttpClient::Answer> answer = overview->read(false, 30000);
            QVERIFY(answer);
            QCOMPARE(answer->status, 200);
            const QJsonArray projects = QJsonDocument::fromJson(answer->body).object().value("projects").toArray();
            QCOMPARE(projects.size(), 1);
            QCOMPARE(projects.first()["needsClone"].toBool(), true);
        }
        QCOMPARE(opens.take(), 0);

        // Plain removal: much quicker than a recursive one that looks at
        // each entry.
        for (int i = 0; i < 200; ++i) {
            for (int j = 0; j < 200; ++j)
                ::rmdir(inner(i, j).constData());
            ::rmdir(module(i).constData());
        }
    }

    // A clone session is read to its end: the last message and the final
    // state count; a stream without a final state failed.
    void cloneSessionOutcome()
    {
        auto [session, reporter] = workspace::ToolInstallSession::create(QStringLiteral("Abgebrochen."));
        reporter.emitProgress(QStringLiteral("Klone web"));
        reporter.succeed(QStringLiteral(" Fertig "));
        AgentProjectClone::Outcome outcome = awaitTask(AgentProjectClone::waitForInstallSession(session));
        QVERIFY(outcome.success);
        QCOMPARE(outcome.message, QStringLiteral("Fertig"));

        auto [open, openReporter] = workspace::ToolInstallSession::create(std::nullopt);
        openReporter.emitProgress(QStringLiteral("Klone api"));
        openReporter.emitProgress(QStringLiteral("  "));
        openReporter.close();
        outcome = awaitTask(AgentProjectClone::waitForInstallSession(open));
        QVERIFY(!outcome.success);
        QCOMPARE(outcome.message, QStringLiteral("Klone api"));
    }
};

CORVANE_TEST_MAIN(TestWorkspaceAgentServer)
#include "tst_workspace_agent_server.moc"
