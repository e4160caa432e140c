// The agent's HTTP server through real requests: the route table, the
// request guard (Host, Origin, upgrades), start and stop of a project's
// code-server with their refusals, one start per project at a time, the
// overview API's project list, and the hand-over to the proxy.

#include "../../net/raw_http_client.h"
#include "agent_test_world.h"
#include "fakes/http/answer_gate.h"
#include "signal_noting_listener.h"
#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include "core/signal_wait.h"
#include "remote/agent/agent_project_folders.h"
#include "remote/agent/project_start.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/agent/workspace_agent_projects.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "workspace/git/git_credential_vault.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/process_identity.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/repository_folder_finder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <functional>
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

// A start request (POST to the start route given), sent now and answered
// later; a body goes as JSON.
QCoro::Task<net::HttpClientResponse> sendStart(
    net::HttpClient& client, const AgentTestWorld& world, const QByteArray& target, const QByteArray& body = {})
{
    net::HttpClientRequest request;
    request.method = "POST";
    request.port = world.port;
    request.target = target;
    if (!body.isEmpty()) {
        request.headers = { { "Content-Type", "application/json" } };
        request.body = body;
    }
    return client.fetch(std::move(request), 1 << 20);
}

// A stop of the project shop: by its stop route with that body, or of all
// ("all"). Whether it answered "stopped".
bool stopShop(AgentTestWorld& world, const QByteArray& stop)
{
    if (stop == "all") {
        awaitTask(world.controller->stopAllLocal());
        return true;
    }
    const net::HttpClientResponse answer
        = world.request("POST", "/projects/shop/stop", { { "Content-Type", "application/json" } }, stop);
    return answer.head.status == 200 && jsonOf(answer).value("status").toString() == QLatin1String("stopped");
}

// A stopped record of shop under its slug, as earlier versions stored it.
void storeAStoppedRecordUnderTheSlug(AgentTestWorld& world, const workspace::WorkspaceProject& shop)
{
    awaitTask(world.controller->startLocal(QString(), shop.localPath(), "shop", {}, world.workspaceRoot()));
    awaitTask(world.controller->stopLocal(QStringLiteral("shop"), "shop"));
}

// The agent serving shop as the stop tests begin it: every start fetches
// the configuration, a stopped record of shop under its slug where asked,
// and how often code-server was started before.
struct ShopBeforeAStop {
    explicit ShopBeforeAStop(bool storedUnderTheSlug)
        : world(everyStartFetchesTheConfiguration())
        , shop(world.project("p-1", "shop"))
        , codeServer(world.kit.home() + "/.local/bin/code-server")
    {
        world.startServing({ shop });
        if (storedUnderTheSlug)
            storeAStoppedRecordUnderTheSlug(world, shop);
        startedBefore = world.kit.invocations(codeServer).size();
    }
    static AgentTestWorld::Options everyStartFetchesTheConfiguration()
    {
        AgentTestWorld::Options options;
        options.configCacheTime = std::chrono::milliseconds(0);
        return options;
    }

    AgentTestWorld world;
    const workspace::WorkspaceProject shop;
    const QString codeServer;
    qsizetype startedBefore = 0;
};

// code-server listens once the file named exists.
QString codeServerListensOnceLetGo(AgentTestWorld& world)
{
    const QString listen = world.kit.temporaryFolder() + "/listen";
    world.runBeforeCodeServer(QStringLiteral("while [ ! -e %1 ]; do sleep 0.05; done\n").arg(listen));
    return listen;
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
// a name up inside a folder opens nothing. A watched folder is one that a
// bounded look may list (with the entries it holds), or one that no look
// may ever list (below the clone layout's depths, or behind a link). The
// kernel merges opens of one folder that follow each other unread, so the
// counts are lower bounds.
class FolderOpenCount final {
public:
    enum class Kind { bounded, beyond };
    struct Opened {
        qint64 boundedEntries = 0; // held by the bounded folders opened
        int beyond = 0;
    };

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

    bool watch(const QByteArray& folder, Kind kind = Kind::beyond, int entries = 0)
    {
        const int watch = m_watch < 0 ? -1 : ::inotify_add_watch(m_watch, folder.constData(), IN_OPEN | IN_ONLYDIR);
        if (watch < 0)
            return false;
        m_folders.insert(watch, { kind, entries });
        return true;
    }
    // The opens since the last call.
    Opened take() const
    {
        Opened opened;
        alignas(inotify_event) char events[64 * 1024];
        for (;;) {
            const ssize_t size = ::read(m_watch, events, sizeof events);
            if (size <= 0)
                return opened;
            for (ssize_t at = 0; at < size;) {
                inotify_event event {};
                std::memcpy(&event, events + at, sizeof event);
                at += static_cast<ssize_t>(sizeof event + event.len);
                // An event with a name is about an entry inside the folder.
                if (!(event.mask & IN_OPEN) || event.len != 0)
                    continue;
                const Folder folder = m_folders.value(event.wd);
                opened.boundedEntries += folder.kind == Kind::bounded ? folder.entries : 0;
                opened.beyond += folder.kind == Kind::beyond ? 1 : 0;
            }
        }
    }

private:
    struct Folder {
        Kind kind = Kind::beyond;
        int entries = 0;
    };
    int m_watch;
    QHash<int, Folder> m_folders;
};

// Folders made with mkdir alone, and removed with rmdir alone: much quicker
// than a recursive removal that looks at each entry.
class FolderTree final {
public:
    FolderTree() = default;
    Q_DISABLE_COPY_MOVE(FolderTree)
    ~FolderTree()
    {
        for (auto folder = m_made.crbegin(); folder != m_made.crend(); ++folder)
            ::rmdir(folder->constData());
    }
    bool make(const QByteArray& folder)
    {
        if (::mkdir(folder.constData(), 0700) != 0)
            return false;
        m_made.append(folder);
        return true;
    }

private:
    QList<QByteArray> m_made;
};

// The trees below a project folder that the looks at a project meet: each
// tree is made and its folders watched. A scale above 1 multiplies the
// folders below the layout's depths.
bool makeProjectTree(const QString& tree, const QByteArray& project, const QByteArray& outside, int scale,
    FolderTree& folders, FolderOpenCount& opens)
{
    using Kind = FolderOpenCount::Kind;
    const auto number = [](const char* name, int i) { return QByteArray(name) + QByteArray::number(i); };
    bool made = folders.make(project);
    // A node_modules folder (watched as given) whose modules lie below the
    // layout's depths: each module holds 20 * scale folders.
    const auto dependencies = [&](const QByteArray& modules, Kind kind, int entries) {
        made = made && folders.make(modules) && opens.watch(modules, kind, entries);
        for (int m = 0; made && m < entries; ++m) {
            const QByteArray module = modules + '/' + number("m", m);
            made = folders.make(module) && opens.watch(module);
            for (int d = 0; made && d < 20 * scale; ++d)
                made = folders.make(module + '/' + number("d", d));
        }
    };
    if (tree == QLatin1String("dependencies in a repository folder")) {
        made = made && folders.make(project + "/app") && opens.watch(project + "/app");
        dependencies(project + "/app/node_modules", Kind::beyond, 50);
        return made;
    }
    const QByteArray packages = project + "/packages";
    if (tree == QLatin1String("dependencies below packages") || tree == QLatin1String("a monorepo")) {
        const bool monorepo = tree == QLatin1String("a monorepo");
        made = made && (!monorepo || folders.make(project + "/.git")) && folders.make(packages)
            && opens.watch(packages, Kind::bounded, 10);
        for (int a = 0; made && a < 10; ++a) {
            const QByteArray app = packages + '/' + number(monorepo ? "pkg" : "app", a);
            made = folders.make(app) && opens.watch(app, Kind::bounded, 1);
            dependencies(app + (monorepo ? "/src" : "/node_modules"), Kind::bounded, 20);
        }
        return made;
    }
    if (tree == QLatin1String("clone layout without .git")) {
        made = made && folders.make(packages) && opens.watch(packages, Kind::bounded, 4);
        for (int s = 0; made && s < 4; ++s) {
            const QByteArray scope = packages + '/' + number("s", s);
            made = folders.make(scope) && opens.watch(scope, Kind::bounded, 5);
            for (int c = 0; made && c < 5; ++c) {
                const QByteArray category = scope + '/' + number("c", c);
                made = folders.make(category) && opens.watch(category, Kind::bounded, 200 * scale);
                for (int n = 0; made && n < 200 * scale; ++n) {
                    const QByteArray name = category + '/' + number("n", n);
                    made = folders.make(name) && (n >= 5 || opens.watch(name));
                }
            }
        }
        return made;
    }
    if (tree == QLatin1String("a link below packages to a large folder")) {
        made = made && folders.make(packages) && opens.watch(packages, Kind::bounded, 2)
            && folders.make(packages + "/project") && opens.watch(packages + "/project", Kind::bounded, 1)
            && folders.make(packages + "/project/npm") && opens.watch(packages + "/project/npm", Kind::bounded, 1)
            && folders.make(packages + "/project/npm/ui") && folders.make(packages + "/project/npm/ui/.git");
        made = made && folders.make(outside) && opens.watch(outside);
        for (int t = 0; made && t < 200; ++t) {
            const QByteArray large = outside + '/' + number("t", t);
            made = folders.make(large) && opens.watch(large);
            for (int u = 0; made && u < 20 * scale; ++u)
                made = folders.make(large + '/' + number("u", u));
        }
        made = made && ::symlink(outside.constData(), (packages + "/evil").constData()) == 0;
        return made;
    }
    return false;
}

// The snapshot loads of the world so far: each asks the backend once for
// the components of the session's project "alpha-one".
qsizetype snapshotLoads(AgentTestWorld& world)
{
    const QList<net::HttpRequest> requests = world.session.backend.peer().requests();
    return std::count_if(requests.cbegin(), requests.cend(),
        [](const net::HttpRequest& request) { return request.target.startsWith("/my/local-app/projects/p-a1/"); });
}

// Ten clients that, without a pause, ask for the overview's projects and
// the overview page and start a project the agent does not know, in turn,
// and one that asks for /health every 10 ms and prints how many answers it
// got and their median, 99th percentile and largest time in milliseconds. A
// process of its own, so that the agent's event loop runs freely meanwhile.
const QByteArray kHealthProbe
    = "import http.client, sys, threading, time\n"
      "port, seconds = int(sys.argv[1]), float(sys.argv[2])\n"
      "end = time.monotonic() + seconds\n"
      "def ask(connection, method, path, status):\n"
      "    connection.request(method, path)\n"
      "    response = connection.getresponse()\n"
      "    response.read()\n"
      "    assert response.status == status, (path, response.status)\n"
      "def client(number):\n"
      "    connection, turn = http.client.HTTPConnection('127.0.0.1', port), 0\n"
      "    while time.monotonic() < end:\n"
      "        ask(connection, 'GET', '/api/overview/projects', 200)\n"
      "        ask(connection, 'GET', '/', 200)\n"
      "        ask(connection, 'POST', '/api/agent/projects/unknown-%d-%d/start' % (number, turn), 409)\n"
      "        turn += 1\n"
      "clients = [threading.Thread(target=client, args=(number,)) for number in range(10)]\n"
      "for each in clients:\n"
      "    each.start()\n"
      "health, times = http.client.HTTPConnection('127.0.0.1', port), []\n"
      "while time.monotonic() < end:\n"
      "    start = time.monotonic()\n"
      "    ask(health, 'GET', '/health', 200)\n"
      "    times.append((time.monotonic() - start) * 1000)\n"
      "    time.sleep(0.01)\n"
      "for each in clients:\n"
      "    each.join()\n"
      "times.sort()\n"
      "print('%d %.1f %.1f %.1f' % (len(times), times[len(times) // 2],\n"
      "    times[min(len(times) - 1, len(times) * 99 // 100)], times[-1]))\n";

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

// What changes between two requests for the overview page.
enum class PageChange { codeServerStarts, projectJoins, folderGoes, otherLanguage };

} // namespace

Q_DECLARE_METATYPE(PageChange)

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

    // A start names the project by its slug; a body's id must be the id
    // the agent knows for that slug (a local project, an entry of the
    // configuration). Without one (or a blank one) the project's own id is
    // stored and reported, never the slug; another project's id or a
    // made-up one is refused, and nothing is started.
    void startsKeepToTheSlugsProject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("started");
        QTest::newRow("no body") << QByteArray() << true;
        QTest::newRow("a blank id") << QByteArray("{\"projectId\":\" \"}") << true;
        QTest::newRow("the slug's id") << QByteArray("{\"projectId\":\"p-1\"}") << true;
        QTest::newRow("another local project's id") << QByteArray("{\"projectId\":\"p-2\"}") << false;
        QTest::newRow("another entry's id") << QByteArray("{\"projectId\":\"p-9\"}") << false;
        QTest::newRow("a made-up id") << QByteArray("{\"projectId\":\"nope\"}") << false;
        QTest::newRow("the slug as id") << QByteArray("{\"projectId\":\"shop\"}") << false;
    }
    void startsKeepToTheSlugsProject()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, started);
        AgentTestWorld world;
        world.session.backend.workspaceAgent().setConfig(
            { { "projects", QJsonArray { QJsonObject { { "projectId", "p-9" }, { "projectSlug", "nine" } } } } });
        world.startServing({ world.project("p-1", "shop"), world.project("p-2", "other") });
        const qsizetype logged = world.records().size();
        const net::HttpClientResponse answer
            = world.request("POST", "/projects/shop/start", { { "Content-Type", "application/json" } }, body);
        const QJsonArray instances = jsonOf(world.request("GET", "/status")).value("instances").toArray();
        if (started) {
            QCOMPARE(answer.head.status, 200);
            QCOMPARE(jsonOf(answer).value("projectId").toString(), QStringLiteral("p-1"));
            QCOMPARE(instances.size(), 1);
            QCOMPARE(instances.at(0)["projectId"].toString(), QStringLiteral("p-1"));
            QCOMPARE(instances.at(0)["workspacePath"].toString(), world.workspaceRoot() + "/shop");
            QCOMPARE(world.session.backend.workspaceAgent().statusReports(),
                (QList<QJsonObject> { QJsonObject { { "projectId", "p-1" }, { "status", "running" } } }));
            QCOMPARE(listed(world), (QStringList { "p-9/nine", "p-1/shop", "p-2/other" }));
        } else {
            QCOMPARE(answer.head.status, 400);
            QCOMPARE(QString::fromUtf8(answer.body), QStringLiteral("Die Projekt-ID gehört nicht zum Projekt shop."));
            QVERIFY(loggedAsClientMistakes(world, logged, 1));
            QVERIFY(instances.isEmpty());
            QVERIFY(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").isEmpty());
            QVERIFY(world.session.backend.workspaceAgent().statusReports().isEmpty());
        }
    }

    // A stop finds the slug's code-server whether it was started with the
    // project's id, by the slug alone or, as earlier runs stored it, under
    // the slug; an id that is not the slug's project's stops nothing and is
    // refused, and "stopped" is reported only for what was stopped, with
    // the project's id. A start of a project whose code-server runs under
    // the slug ends that one: one code-server per slug.
    void stopsFindTheSlugsCodeServer_data()
    {
        QTest::addColumn<QByteArray>("startBody"); // "<slug key>": started under the slug
        QTest::addColumn<QByteArray>("stopSlug"); // empty: a second start instead of a stop
        QTest::addColumn<QByteArray>("stopBody");
        QTest::addColumn<int>("stopStatus");
        const QByteArray byId("{\"projectId\":\"p-1\"}");
        QTest::newRow("started by slug, stopped by id") << QByteArray() << QByteArray("shop") << byId << 200;
        QTest::newRow("started by id, stopped by slug") << byId << QByteArray("shop") << QByteArray() << 200;
        QTest::newRow("under the slug, stopped by id") << QByteArray("<slug key>") << QByteArray("shop") << byId << 200;
        QTest::newRow("under the slug, stopped by slug")
            << QByteArray("<slug key>") << QByteArray("shop") << QByteArray() << 200;
        QTest::newRow("under the slug, started again") << QByteArray("<slug key>") << QByteArray() << byId << 200;
        QTest::newRow("a made-up id") << byId << QByteArray("shop") << QByteArray("{\"projectId\":\"nope\"}") << 400;
        QTest::newRow("its id at another slug") << byId << QByteArray("other") << byId << 400;
        QTest::newRow("another project's id")
            << byId << QByteArray("shop") << QByteArray("{\"projectId\":\"p-2\"}") << 400;
    }
    void stopsFindTheSlugsCodeServer()
    {
        QFETCH(QByteArray, startBody);
        QFETCH(QByteArray, stopSlug);
        QFETCH(QByteArray, stopBody);
        QFETCH(int, stopStatus);
        AgentTestWorld world;
        const workspace::WorkspaceProject shop = world.project("p-1", "shop");
        world.startServing({ shop, world.project("p-2", "other") });
        const QList<QPair<QByteArray, QByteArray>> json { { "Content-Type", "application/json" } };
        qint64 codeServer = 0;
        if (startBody == "<slug key>") {
            codeServer = awaitTask(
                world.controller->startLocal(QString(), shop.localPath(), "shop", {}, world.workspaceRoot()))
                             .processId.value_or(0);
        } else {
            const net::HttpClientResponse started = world.request("POST", "/projects/shop/start", json, startBody);
            QCOMPARE(started.head.status, 200);
            codeServer = jsonOf(started).value("processId").toInteger();
        }
        QVERIFY(codeServer > 0);
        const auto runningIds = [&world] {
            QStringList ids;
            for (const QJsonValue& instance : jsonOf(world.request("GET", "/status")).value("instances").toArray()) {
                if (instance["status"].toString() == QLatin1String("running"))
                    ids.append(
                        instance["projectId"].toString() + QLatin1Char('/') + instance["projectSlug"].toString());
            }
            return ids;
        };
        const qsizetype reportsBefore = world.session.backend.workspaceAgent().statusReports().size();

        if (stopSlug.isEmpty()) {
            QCOMPARE(world.request("POST", "/projects/shop/start", json, stopBody).head.status, 200);
            QTRY_VERIFY(!FakeToolKit::processIsAlive(codeServer));
            QCOMPARE(runningIds(), QStringList { "p-1/shop" });
            return;
        }
        const net::HttpClientResponse stopped
            = world.request("POST", "/projects/" + stopSlug + "/stop", json, stopBody);
        QCOMPARE(stopped.head.status, stopStatus);
        const QList<QJsonObject> reports = world.session.backend.workspaceAgent().statusReports().mid(reportsBefore);
        if (stopStatus == 200) {
            QCOMPARE(jsonOf(stopped).value("status").toString(), QStringLiteral("stopped"));
            QTRY_VERIFY(!FakeToolKit::processIsAlive(codeServer));
            QCOMPARE(runningIds(), QStringList());
            QCOMPARE(reports, (QList<QJsonObject> { QJsonObject { { "projectId", "p-1" }, { "status", "stopped" } } }));
        } else {
            QCOMPARE(QString::fromUtf8(stopped.body),
                QStringLiteral("Die Projekt-ID gehört nicht zum Projekt %1.").arg(QString::fromUtf8(stopSlug)));
            QVERIFY(FakeToolKit::processIsAlive(codeServer));
            QCOMPARE(runningIds(), QStringList { "p-1/shop" });
            QVERIFY(reports.isEmpty());
        }
    }

    // code-server outlives the app: after a restart, one that is provably
    // the code-server an earlier run started (its process, start time,
    // arguments and group as recorded) is shown running and served (status,
    // overview, proxy), and its stop ends it. Another program that now has
    // the recorded port, or the recorded process id and group, is neither
    // shown nor served nor ended.
    void aRestartTakesOverWhatStillRuns_data()
    {
        QTest::addColumn<QString>("found"); // what the restart finds
        QTest::newRow("still running") << "code-server";
        QTest::newRow("another program on the port") << "other on the port";
        QTest::newRow("reused process id") << "reused process id";
    }
    void aRestartTakesOverWhatStillRuns()
    {
        QFETCH(QString, found);
        const quint16 codeServerPort = freeLoopbackPort();
        qint64 codeServer = 0;
        std::unique_ptr<SignalNotingListener> other;
        AgentTestWorld::Options options = localMode();
        options.beforeRestore = [&](FakeToolKit& kit) {
            const QString folder = kit.makeFolder(kit.home() + "/workspace/shop");
            codeServer = workspace::startDetachedProcess(kit.processContext(), kit.home() + "/.local/bin/code-server",
                { "--bind-addr", "127.0.0.1:" + QString::number(codeServerPort), folder });
            QVERIFY(waitFor([codeServerPort] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, codeServerPort);
                return probe.waitForConnected(1000);
            }));
            qint64 recordedId = codeServer;
            qint64 recordedGroup = ::getpgid(static_cast<pid_t>(codeServer));
            const std::optional<qint64> startTime = workspace::processStartTime(codeServer);
            QVERIFY(startTime);
            if (found != QLatin1String("code-server")) {
                // code-server has ended; another program listens on its port.
                ::kill(-static_cast<pid_t>(recordedGroup), SIGKILL);
                QVERIFY(waitFor([&] { return !FakeToolKit::processIsAlive(codeServer); }));
                other = std::make_unique<SignalNotingListener>(kit, codeServerPort);
                kit.tool(QStringLiteral("lsof"))
                    .answersTo({ "-ti", "tcp:" + QString::number(codeServerPort), "-sTCP:LISTEN" }, 0,
                        QByteArray::number(other->processId()) + "\n");
            }
            if (found == QLatin1String("reused process id")) {
                // As after a reboot: the id and group are the other's now.
                recordedId = other->processId();
                recordedGroup = other->processGroupId();
            }
            AgentTestWorld::writeFile(kit.home() + "/.config/corvane/code-server-instances.json",
                "[{\"projectId\":\"p-1\",\"projectSlug\":\"shop\",\"upstreamPort\":"
                    + QByteArray::number(codeServerPort)
                    + ",\"status\":\"running\",\"url\":\"http://127.0.0.1:9400/project/shop/\",\"workspacePath\":\""
                    + folder.toUtf8() + "\",\"processId\":" + QByteArray::number(recordedId)
                    + ",\"processGroupId\":" + QByteArray::number(recordedGroup)
                    + ",\"processStartTime\":" + QByteArray::number(*startTime) + "}]");
        };
        AgentTestWorld world(options);
        QVERIFY(codeServer > 0);
        const auto killLeftover = qScopeGuard([codeServer] { ::kill(static_cast<pid_t>(codeServer), SIGKILL); });
        world.startServing({ world.project("p-1", "shop") });

        const QJsonArray instances = jsonOf(world.request("GET", "/status")).value("instances").toArray();
        QCOMPARE(instances.size(), 1);
        const QJsonArray overview = jsonOf(world.request("GET", "/api/overview/projects")).value("projects").toArray();
        if (!other) {
            QCOMPARE(instances.at(0)["status"].toString(), QStringLiteral("running"));
            QCOMPARE(instances.at(0)["processId"].toInteger(), codeServer);
            QCOMPARE(overview.at(0)["status"].toString(), QStringLiteral("running"));
            QCOMPARE(world.request("GET", "/project/shop/static/x.js").body, QByteArray("code-server /static/x.js"));
        } else {
            QCOMPARE(instances.at(0)["status"].toString(), QStringLiteral("stopped"));
            QVERIFY(instances.at(0)["processId"].isNull());
            QCOMPARE(overview.at(0)["status"].toString(), QStringLiteral("stopped"));
            QCOMPARE(world.request("GET", "/project/shop/static/x.js").head.status, 404);
        }

        QCOMPARE(world.request("POST", "/projects/shop/stop").head.status, 200);
        if (other)
            QCOMPARE(other->signalsSoFar(), QStringList());
        else
            QTRY_VERIFY(!FakeToolKit::processIsAlive(codeServer));
        QCOMPARE(world.request("GET", "/project/shop/static/x.js").head.status, 404);
    }

    // A code-server that ends while the agent runs reads as stopped at once
    // (status, overview) and nothing is proxied to its port, also when
    // another program serves it now; its stop signals nothing.
    void codeServerEndedInTheRun_data()
    {
        QTest::addColumn<bool>("otherOnThePort");
        QTest::newRow("nothing on its port") << false;
        QTest::newRow("another program on its port") << true;
    }
    void codeServerEndedInTheRun()
    {
        QFETCH(bool, otherOnThePort);
        AgentTestWorld world(localMode());
        world.startServing({ world.project("p-1", "shop") });
        const QJsonObject instance = jsonOf(world.request("POST", "/projects/shop/start"));
        const qint64 processId = instance.value("processId").toInteger();
        QVERIFY(processId > 0);
        ::kill(-static_cast<pid_t>(::getpgid(static_cast<pid_t>(processId))), SIGKILL);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(processId));
        std::unique_ptr<SignalNotingListener> other;
        if (otherOnThePort)
            other = std::make_unique<SignalNotingListener>(world.kit, quint16(instance.value("upstreamPort").toInt()));

        const QJsonArray instances = jsonOf(world.request("GET", "/status")).value("instances").toArray();
        QCOMPARE(instances.at(0)["status"].toString(), QStringLiteral("stopped"));
        const QJsonArray overview = jsonOf(world.request("GET", "/api/overview/projects")).value("projects").toArray();
        QCOMPARE(overview.at(0)["status"].toString(), QStringLiteral("stopped"));
        QCOMPARE(world.request("GET", "/project/shop/x?folder=y").head.status, 404);
        QCOMPARE(world.request("POST", "/projects/shop/stop").head.status, 200);
        if (other)
            QCOMPARE(other->signalsSoFar(), QStringList());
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

    // A stop ends what code-server started in its group, also a child that
    // ignores SIGTERM (as its extension host may): through the stop route
    // and when the agent shuts down.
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
        // A grace that a loaded machine does not overrun between code-server's
        // end and the look at its child (with the usual 300 ms the child had
        // at times been ended by then).
        AgentTestWorld::Options options = localMode();
        options.stopGrace = std::chrono::seconds(3);
        auto world = std::make_unique<AgentTestWorld>(options);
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

    // A start that outlives the agent ends without reaching what went with
    // it: the agent and its world go while the start waits for the
    // workspace configuration.
    void theAgentGoesWhileAStartWaits()
    {
        int held = 0;
        AgentTestWorld::Options options;
        options.configCacheTime = std::chrono::milliseconds(0); // every start fetches it
        auto world = std::make_unique<AgentTestWorld>(options);
        world->startServing({ world->project("p-1", "shop") });
        // The configuration's answer never comes; the route ends when its
        // connection goes (with the backend, as the world goes) and holds
        // nothing of the backend.
        world->session.backend.peer().route(
            "GET", "/workspace-agent/ws-1/config", [&held](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
                ++held;
                const QPointer<QObject> connection = request.connection;
                co_await core::waitForSignal(connection.data(), &QObject::destroyed, std::nullopt);
                co_return net::HttpResponse::text(200, QStringLiteral("{}"));
            });
        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, world->port);
        QVERIFY(browser.waitForConnected(30000));
        browser.write("POST /projects/shop/start HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(world->port)
            + "\r\nContent-Length: 0\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(held, 1, 30000);
        world.reset();

        // The configuration's request fails with the backend gone; the start
        // goes on from there, and ends without a failure of its own.
        QStringList errors;
        core::QbLogger::setSinkForTesting([&errors](const core::QbLogger::Record& record) {
            if (record.level == core::QbLogger::Level::error)
                errors.append(record.message);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
        // What follows the failed request runs from the event loop.
        QTest::qWait(500);
        core::QbLogger::setSinkForTesting({});
        QCOMPARE(errors, QStringList { QStringLiteral("[WorkspaceAgent] config fetch failed") });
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

    // The page is built once for what it shows: asked for again with
    // nothing changed, the same bytes go out (a crowd asking for it costs
    // the agent no page build each); a change of a project's state, of the
    // list or of a project's folder shows at the next request, and a page in
    // another language leaves the first one's bytes in place.
    void theOverviewPageIsBuiltOncePerChange_data()
    {
        QTest::addColumn<PageChange>("change");
        QTest::addColumn<QByteArray>("shows"); // in the page after the change, not before
        QTest::newRow("a project's code-server starts")
            << PageChange::codeServerStarts << QByteArray("\"status\":\"running\"");
        QTest::newRow("a project joins the list") << PageChange::projectJoins << QByteArray("\"projectSlug\":\"docs\"");
        QTest::newRow("a project's folder goes") << PageChange::folderGoes << QByteArray("\"needsClone\":true");
        QTest::newRow("another language") << PageChange::otherLanguage << QByteArray("<html lang=\"en\">");
    }
    void theOverviewPageIsBuiltOncePerChange()
    {
        QFETCH(PageChange, change);
        QFETCH(QByteArray, shows);
        AgentTestWorld world(localMode());
        const workspace::WorkspaceProject shop = world.project("p-shop", "shop");
        world.startServing({ shop });
        const net::HttpClientResponse before = world.request("GET", "/");
        QCOMPARE(before.head.status, 200);
        QVERIFY(!before.body.contains(shows));
        WorkspaceAgentProjects& projects = world.agent->projects();
        const auto page = awaitTask(projects.overviewHtml(QStringLiteral("de")));
        QVERIFY2(awaitTask(projects.overviewHtml(QStringLiteral("de"))).isSharedWith(page),
            "the page was built anew with nothing changed");

        QByteArray target = "/";
        switch (change) {
        case PageChange::codeServerStarts:
            QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
            break;
        case PageChange::projectJoins:
            world.agent->updateLocalProjects({ shop, world.project("p-docs", "docs") });
            break;
        case PageChange::folderGoes:
            QVERIFY(QDir(shop.localPath()).removeRecursively());
            break;
        case PageChange::otherLanguage:
            target = "/?lang=en";
            break;
        }
        const net::HttpClientResponse after = world.request("GET", target);
        QCOMPARE(after.head.status, 200);
        QVERIFY2(after.body.contains(shows), "the page shows what it showed before the change");
        QCOMPARE(awaitTask(projects.overviewHtml(QStringLiteral("de"))).isSharedWith(page),
            change == PageChange::otherLanguage);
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
        QTest::newRow("a list") << QByteArray("[{\"projectId\":\"p-1\"}]");
        QTest::newRow("a text") << QByteArray("\"p-1\"");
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
    // and gives its answer. A second start with another project's id is
    // checked as a new one would be: refused, and it changes nothing.
    void oneStartPerProject_data()
    {
        QTest::addColumn<QByteArray>("secondBody");
        QTest::addColumn<int>("secondStatus");
        QTest::newRow("the same project") << QByteArray() << 200;
        QTest::newRow("the same project by its id") << QByteArray("{\"projectId\":\"p-1\"}") << 200;
        QTest::newRow("another project's id") << QByteArray("{\"projectId\":\"p-2\"}") << 400;
    }
    void oneStartPerProject()
    {
        QFETCH(QByteArray, secondBody);
        QFETCH(int, secondStatus);
        AgentTestWorld::Options options;
        options.configCacheTime = std::chrono::milliseconds(0); // every start fetches it
        AgentTestWorld world(options);
        world.startServing({ world.project("p-1", "shop"), world.project("p-2", "other") });
        AnswerGate gate;
        world.session.backend.workspaceAgent().setGate(QStringLiteral("config"), &gate);
        net::HttpClient client;
        auto first = sendStart(client, world, "/api/agent/projects/shop/start");
        QTRY_COMPARE(gate.waiting(), 1);
        auto second = sendStart(client, world, "/api/agent/projects/shop/start", secondBody);
        // The second has come to the running start before that one goes on
        // (else it might find it ended, and run anew).
        QTRY_VERIFY(
            world.infos().contains(QStringLiteral("[WorkspaceAgent] a start of shop waits for the one under way")));
        if (secondBody.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(gate.waiting(), 1);
        }
        gate.open();
        const net::HttpClientResponse one = awaitTask(std::move(first));
        const net::HttpClientResponse two = awaitTask(std::move(second));
        QCOMPARE(one.head.status, 200);
        QCOMPARE(two.head.status, secondStatus);
        if (secondStatus == 200)
            QCOMPARE(two.body, one.body);
        else
            QCOMPARE(QString::fromUtf8(two.body), QStringLiteral("Die Projekt-ID gehört nicht zum Projekt shop."));
        QCOMPARE(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").size(), 1);
        QCOMPARE(world.session.backend.workspaceAgent().statusReports(),
            (QList<QJsonObject> { QJsonObject { { "projectId", "p-1" }, { "status", "running" } } }));
    }

    // A stop of the project (by its slug or its id, also while an earlier
    // run's record of it lies under the slug) or of all, during a step of a
    // start (the configuration's fetch, the check of the tools it needs
    // while its look-up of code-server on PATH answers late or hangs, the
    // start's own look-up, code-server's boot), ends the start: the stop
    // answers "stopped", the start fails and ends what it started (a
    // look-up that hangs at once, not at its time limit, and no further
    // place is looked up) and answers well before that limit; nothing runs
    // afterwards and "running" is never reported.
    void aStopDuringAStartEndsIt_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("stop"); // the stop route's body, or "all"
        QTest::addColumn<bool>("storedUnderTheSlug");
        const QByteArray byId("{\"projectId\":\"p-1\"}");
        for (const char* step : { "configuration", "tools", "tools' which hangs", "which", "code-server" }) {
            QTest::addRow("%s, stop by slug", step) << step << QByteArray() << false;
            QTest::addRow("%s, stop by id", step) << step << byId << false;
            QTest::addRow("%s, stop of all", step) << step << QByteArray("all") << false;
            QTest::addRow("%s, stop by slug, stored under the slug", step) << step << QByteArray() << true;
            QTest::addRow("%s, stop by id, stored under the slug", step) << step << byId << true;
        }
    }
    void aStopDuringAStartEndsIt()
    {
        QFETCH(QString, step);
        QFETCH(QByteArray, stop);
        QFETCH(bool, storedUnderTheSlug);
        ShopBeforeAStop before(storedUnderTheSlug);
        AgentTestWorld& world = before.world;
        const QString& codeServer = before.codeServer;
        const qsizetype startedBefore = before.startedBefore;
        const QString listen = codeServerListensOnceLetGo(world);
        AnswerGate gate;
        if (step == QLatin1String("configuration"))
            world.session.backend.workspaceAgent().setGate(QStringLiteral("config"), &gate);
        if (step == QLatin1String("tools")) {
            // code-server is looked for on PATH, by a which that answers once
            // the test lets it.
            QVERIFY(QFile::remove(codeServer));
            world.kit.addTool(QStringLiteral("which"))
                .runs(QStringLiteral("while [ ! -e %1 ]; do /bin/sleep 0.05; done\nexit 1\n").arg(listen));
        }
        if (step == QLatin1String("tools' which hangs")) {
            // The check of the tools looks for code-server on PATH, by a
            // which that would run on until the probe limit.
            QVERIFY(QFile::remove(codeServer));
            world.kit.addTool(QStringLiteral("which")).runs(QStringLiteral("exec /bin/sleep 300\n"));
        }
        if (step == QLatin1String("which")) {
            // The check of the tools finds code-server on PATH; the start's
            // own look-up then hangs.
            QVERIFY(QFile::remove(codeServer));
            world.kit.addTool(QStringLiteral("which"))
                .runs(QStringLiteral("if [ -e %1.looked ]; then exec /bin/sleep 300; fi\n"
                                     ": > %1.looked\necho /opt/code-server/bin/code-server\n")
                          .arg(listen));
        }

        net::HttpClient client;
        auto start = sendStart(client, world, "/projects/shop/start");
        if (step == QLatin1String("configuration"))
            QTRY_COMPARE(gate.waiting(), 1);
        else if (step.startsWith(QLatin1String("tools")))
            QTRY_COMPARE(world.kit.invocations(QStringLiteral("which")).size(), 1);
        else if (step == QLatin1String("which"))
            QTRY_COMPARE(world.kit.invocations(QStringLiteral("which")).size(), 2);
        else
            QTRY_COMPARE(world.kit.invocations(codeServer).size(), startedBefore + 1);
        const qsizetype lookUpsBefore = world.kit.invocations(QStringLiteral("which")).size();
        QElapsedTimer stopped;
        stopped.start();
        QVERIFY(stopShop(world, stop));
        gate.open();
        AgentTestWorld::writeFile(listen, "1");
        // The look-up the start waits for ends with the stop (it would run
        // on for the controller's probe limit of 15 s).
        for (const ToolInvocation& invocation : world.kit.invocations(QStringLiteral("which")))
            QTRY_VERIFY(!FakeToolKit::processIsAlive(invocation.processId));

        const net::HttpClientResponse started = awaitTask(std::move(start));
        QVERIFY2(stopped.elapsed() < 10000, qPrintable(QString::number(stopped.elapsed())));
        QCOMPARE(world.kit.invocations(QStringLiteral("which")).size(), lookUpsBefore);
        QCOMPARE(started.head.status, 500);
        QCOMPARE(QString::fromUtf8(started.body), QStringLiteral("Code-Server wurde während des Starts gestoppt."));
        const QList<ToolInvocation> invocations = world.kit.invocations(codeServer);
        QCOMPARE(invocations.size(), startedBefore + (step == QLatin1String("code-server") ? 1 : 0));
        for (const ToolInvocation& invocation : invocations)
            QTRY_VERIFY(!FakeToolKit::processIsAlive(invocation.processId));
        for (const QJsonValue& instance : jsonOf(world.request("GET", "/status")).value("instances").toArray())
            QCOMPARE(instance["status"].toString(), QStringLiteral("stopped"));
        for (const QJsonObject& report : world.session.backend.workspaceAgent().statusReports())
            QCOMPARE(report.value("status").toString(), QStringLiteral("stopped"));
    }

    // A stop of the project (by its slug or its id) or of all while its
    // start clones it ends the clone at once: git and what it started are
    // gone when the start answers with the stop's message, long before the
    // clone would have ended; the folders the clone made go with it, and the
    // project folder too when the start made it, while a folder that was
    // there before stays as it was.
    void aStopDuringTheCloneEndsIt_data()
    {
        QTest::addColumn<QByteArray>("stop"); // the stop route's body, or "all"
        QTest::addColumn<bool>("folderWasThere");
        QTest::newRow("stop by slug") << QByteArray() << false;
        QTest::newRow("stop by id") << QByteArray("{\"projectId\":\"p-1\"}") << false;
        QTest::newRow("stop of all") << QByteArray("all") << false;
        QTest::newRow("stop by slug, the folder there before") << QByteArray() << true;
    }
    void aStopDuringTheCloneEndsIt()
    {
        QFETCH(QByteArray, stop);
        QFETCH(bool, folderWasThere);
        AgentTestWorld world;
        world.session.backend.setProjects(QStringLiteral("org-a"),
            { QJsonObject {
                { "id", "p-1" }, { "name", "Shop" }, { "slug", "shop" }, { "accessLevel", "developer" } } });
        world.signIn();
        awaitTask(world.auth->selectOrganization(QStringLiteral("org-a")));
        world.session.backend.peer().reply("GET", "/auth/gitlab/config",
            net::HttpResponse::json(200,
                QJsonDocument(QJsonObject { { "webOrigin", "https://git.example.test" },
                    { "apiBaseUrl", "https://git.example.test/api/v4" } })));
        // The user's Git token is stored already.
        workspace::GitCredentialVault vault(*world.session.credentials);
        awaitTask(vault.write(QStringLiteral("https"), QStringLiteral("git.example.test"),
            { QStringLiteral("dev@example.test"), QStringLiteral("glpat-local") }));
        // A package repository first, whose folder lies a few levels down.
        world.session.backend.setCloneRepositories(QStringLiteral("p-1"),
            { { "gitlabGroupPath", "alpha/shop" },
                { "repositories",
                    QJsonArray { QJsonObject { { "name", "ui" }, { "source", "component" },
                                     { "gitlabPath", "libs/packages/npm/ui" }, { "componentType", "package" },
                                     { "techStack", "npm" } },
                        QJsonObject { { "name", "api" }, { "source", "component" } } } } });
        // The clone's git makes the repository's folder, starts a child and
        // would take five minutes; it writes its own and its child's ids. On
        // SIGTERM it removes its partial repository, as the real git does.
        const QString ids = world.kit.temporaryFolder() + "/clone.ids";
        world.kit.linkRealTools({ QStringLiteral("which"), QStringLiteral("mkdir") });
        world.kit.addTool(QStringLiteral("git"))
            .runs(QStringLiteral("case \" $* \" in *\" clone \"*)\n"
                                 "  %2"
                                 "  /bin/mkdir -p \"$target/.git\"; echo partial > \"$target/.git/HEAD\"\n"
                                 "  /bin/sleep 300 &\n"
                                 "  echo \"$$ $!\" > %1.part; /bin/mv %1.part %1\n"
                                 "  wait ;;\n"
                                 "esac\n")
                      .arg(ids, FakeToolKit::gitCloneCleanupOnSigterm));
        // The project as the session lists it, in the workspace folder; its
        // folder may have come since the agent looked at it.
        QVERIFY(awaitTask(world.workspace->setWorkspaceRoot(world.workspaceRoot())));
        const QString folder = world.workspaceRoot() + "/alpha/shop";
        world.startServing({});
        if (folderWasThere)
            AgentTestWorld::writeFile(folder + "/notes.txt", "mine\n");

        net::HttpClient client;
        auto start = sendStart(client, world, "/projects/shop/start");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ids), 20000);
        QFile idsFile(ids);
        QVERIFY(idsFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> clone = idsFile.readAll().trimmed().split(' ');
        QCOMPARE(clone.size(), 2);
        QVERIFY(FakeToolKit::processIsAlive(clone.at(0).toLongLong()));
        QVERIFY(FakeToolKit::processIsAlive(clone.at(1).toLongLong()));
        QVERIFY(QFileInfo(folder + "/packages").isDir());

        QElapsedTimer stopped;
        stopped.start();
        QVERIFY(stopShop(world, stop));
        const net::HttpClientResponse started = awaitTask(std::move(start), std::chrono::seconds(30));
        QVERIFY2(stopped.elapsed() < 20000, qPrintable(QString::number(stopped.elapsed())));
        QCOMPARE(started.head.status, 500);
        QCOMPARE(QString::fromUtf8(started.body), QStringLiteral("Code-Server wurde während des Starts gestoppt."));
        for (const QByteArray& id : clone)
            QVERIFY2(!FakeToolKit::processIsAlive(id.toLongLong()), id.constData());
        if (folderWasThere) {
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList { "notes.txt" });
        } else {
            QVERIFY(!QFileInfo::exists(folder));
        }
        QVERIFY(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").isEmpty());
        for (const QJsonObject& report : world.session.backend.workspaceAgent().statusReports())
            QCOMPARE(report.value("status").toString(), QStringLiteral("stopped"));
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
        AgentTestWorld::Options options;
        options.configCacheTime = std::chrono::milliseconds(0); // every request fetches it
        AgentTestWorld world(options);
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

    // No request and no start walks a project's folders without a bound:
    // a look reads the clone layout's depths (repository folders directly
    // in the project folder, packages/<scope>/<category>/<name>), never
    // through a link, and at most a bounded number of entries. Counted over
    // the agent's start (which reloads the snapshot up to three times), ten
    // overview requests at once with /health among them, the overview page
    // and three starts of slugs the agent does not know, which reload the
    // snapshot once between them. The time of /health while ten clients
    // send those requests without a pause is logged: a figure for a quiet
    // machine, not a limit. CORVANE_AGENT_TREE_SCALE=10 gives the trees of
    // 40,000 folders, CORVANE_AGENT_HEALTH_SECONDS the probe's time.
    void noLookWalksWithoutABound_data()
    {
        QTest::addColumn<QString>("tree");
        for (const char* tree : { "dependencies in a repository folder", "dependencies below packages",
                 "clone layout without .git", "a monorepo", "a link below packages to a large folder" })
            QTest::newRow(tree) << QString::fromLatin1(tree);
    }
    void noLookWalksWithoutABound()
    {
        QFETCH(QString, tree);
        const int scale = std::max(1, qEnvironmentVariableIntValue("CORVANE_AGENT_TREE_SCALE"));
        const int probeSeconds = std::max(1, qEnvironmentVariableIntValue("CORVANE_AGENT_HEALTH_SECONDS"));
        AgentTestWorld::Options options;
        options.unknownProjectReloadInterval = std::chrono::hours(1);
        AgentTestWorld world(options);
        world.signIn();
        world.session.backend.workspaceAgent().setConfig({ { "organizationId", "org-a" } });
        // The snapshot's folder of the session's project "alpha-one" (of the
        // organization "alpha").
        const QString parent = world.workspace->workspaceRoot()
            + (world.workspace->isWorkspaceRuntimeMode() ? QString() : QStringLiteral("/alpha"));
        QVERIFY(QDir().mkpath(parent));
        const QByteArray project = QFile::encodeName(parent + "/alpha-one");
        FolderTree folders;
        FolderOpenCount opens;
        QVERIFY(makeProjectTree(
            tree, project, QFile::encodeName(world.kit.temporaryFolder() + "/large"), scale, folders, opens));
        // Each look may open the folder in which its budget runs out: at
        // most 200 * scale entries beyond it.
        const auto lookedWithinTheBound = [&opens, scale](const char* request, int looks) {
            const FolderOpenCount::Opened opened = opens.take();
            const bool within = opened.beyond == 0
                && opened.boundedEntries <= looks * (workspace::RepositoryFolderFinder::entriesPerLook + 200 * scale);
            if (!within)
                qWarning("%s: %lld entries in the folders opened, %d folders opened beyond the bound", request,
                    opened.boundedEntries, opened.beyond);
            return within;
        };

        awaitTask(world.agent->startIfNeeded(world.snapshot({})));
        QCOMPARE(world.agent->localProjects().size(), 2);
        QCOMPARE(snapshotLoads(world), 3);
        QVERIFY(lookedWithinTheBound("the agent's start", 3));

        for (int round = 0; round < 3; ++round) {
            std::vector<std::unique_ptr<RawHttpClient>> overviews;
            for (int i = 0; i < 10; ++i) {
                overviews.push_back(std::make_unique<RawHttpClient>());
                QVERIFY(overviews.back()->connectTo(world.port));
                overviews.back()->send(httpGet("/api/overview/projects"));
            }
            RawHttpClient health;
            QVERIFY(health.connectTo(world.port));
            health.send(httpGet("/health"));
            const std::optional<RawHttpClient::Answer> healthAnswer = health.read(false, 30000);
            QVERIFY(healthAnswer);
            QCOMPARE(healthAnswer->status, 200);
            for (const std::unique_ptr<RawHttpClient>& overview : overviews) {
                const std::optional<RawHttpClient::Answer> answer = overview->read(false, 30000);
                QVERIFY(answer);
                QCOMPARE(answer->status, 200);
            }
            QVERIFY(lookedWithinTheBound("ten overview requests", 10));
        }

        QProcess probe;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), world.kit.home());
        environment.insert(QStringLiteral("PATH"), world.kit.temporaryFolder() + QStringLiteral("/no-programs"));
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral("/usr/bin/python3"),
            { world.kit.makeFile(world.kit.temporaryFolder() + QStringLiteral("/health_probe.py"), kHealthProbe),
                QString::number(world.port), QString::number(probeSeconds) });
        QVERIFY(waitUntil(
            [&probe] { return probe.state() == QProcess::NotRunning; }, std::chrono::seconds(probeSeconds + 120)));
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
            probe.readAllStandardError().constData());
        const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(figures.size(), 4);
        qInfo("%s: /health among ten busy clients: %s answers, median %s ms, p99 %s ms, max %s ms", qPrintable(tree),
            figures.at(0).constData(), figures.at(1).constData(), figures.at(2).constData(), figures.at(3).constData());
        QCOMPARE(opens.take().beyond, 0);

        QCOMPARE(world.request("GET", "/").head.status, 200);
        QVERIFY(lookedWithinTheBound("the overview page", 1));

        for (const QByteArray& slug : { QByteArray("unknown-1"), QByteArray("unknown-2"), QByteArray("unknown-1") })
            QCOMPARE(world.request("POST", "/api/agent/projects/" + slug + "/start").head.status, 409);
        QCOMPARE(snapshotLoads(world), 4);
        QVERIFY(lookedWithinTheBound("three starts of unknown slugs", 1));
    }

    // What a burst of one kind of local request asks of the backend: the
    // configuration is fetched at most once in its cache time and the
    // reload for unknown projects (snapshot and configuration) at most once
    // in its interval (an hour each here, so the counts are exact); only a
    // project the agent knows is reported.
    void backendRequestsPerLocalRequest_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target"); // "%1": the request's number
        QTest::addColumn<QByteArray>("body"); // "%1" as in the target
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("configFetches");
        QTest::addColumn<int>("projectLists");
        QTest::addColumn<int>("snapshotLoads");
        QTest::addColumn<int>("statusReports"); // each of the known project "p-a1"
        QTest::newRow("starts of one unknown slug")
            << QByteArray("POST") << QByteArray("/projects/nope/start") << QByteArray() << 409 << 1 << 0 << 1 << 0;
        QTest::newRow("starts of unknown slugs")
            << QByteArray("POST") << QByteArray("/projects/nope-%1/start") << QByteArray() << 409 << 1 << 0 << 1 << 0;
        QTest::newRow("stops of unknown slugs")
            << QByteArray("POST") << QByteArray("/projects/nope-%1/stop") << QByteArray() << 200 << 0 << 0 << 0 << 0;
        QTest::newRow("stops of a known slug never started, reported with the project's id")
            << QByteArray("POST") << QByteArray("/projects/alpha-one/stop") << QByteArray() << 200 << 0 << 0 << 0 << 50;
        QTest::newRow("stops of a known slug with made-up ids")
            << QByteArray("POST") << QByteArray("/projects/alpha-one/stop") << QByteArray("{\"projectId\":\"nope-%1\"}")
            << 400 << 0 << 0 << 0 << 0;
        QTest::newRow("overview pages") << QByteArray("GET") << QByteArray("/") << QByteArray() << 200 << 0 << 0 << 0
                                        << 0;
        QTest::newRow("overview lists") << QByteArray("GET") << QByteArray("/api/overview/projects") << QByteArray()
                                        << 200 << 0 << 0 << 0 << 0;
    }
    void backendRequestsPerLocalRequest()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, configFetches);
        QFETCH(int, projectLists);
        QFETCH(int, snapshotLoads);
        QFETCH(int, statusReports);
        AgentTestWorld::Options options;
        options.configCacheTime = std::chrono::hours(1);
        options.unknownProjectReloadInterval = std::chrono::hours(1);
        AgentTestWorld world(options);
        world.signIn();
        awaitTask(world.auth->selectOrganization(QStringLiteral("org-a")));
        world.startServing({ world.project("p-1", "shop") });
        // The backend's requests of each kind so far.
        const auto counts = [&world] {
            const QList<net::HttpRequest> requests = world.session.backend.peer().requests();
            const auto count = [&requests](const std::function<bool(const QByteArray&)>& test) {
                return int(std::count_if(requests.cbegin(), requests.cend(),
                    [&test](const net::HttpRequest& request) { return test(request.target); }));
            };
            return std::array<int, 4> {
                count([](const QByteArray& path) { return path == "/workspace-agent/ws-1/config"; }),
                count([](const QByteArray& path) {
                    return path.startsWith("/my/organizations/") && path.endsWith("/projects");
                }),
                count([](const QByteArray& path) { return path.startsWith("/my/local-app/projects/p-a1/"); }),
                count([](const QByteArray& path) { return path == "/workspace-agent/ws-1/code-server-status"; }),
            };
        };
        const std::array<int, 4> before = counts();

        constexpr int burst = 50;
        for (int i = 0; i < burst; ++i) {
            const QByteArray path = QByteArray(target).replace("%1", QByteArray::number(i));
            const QByteArray content = QByteArray(body).replace("%1", QByteArray::number(i));
            const QList<std::pair<QByteArray, QByteArray>> headers = content.isEmpty()
                ? QList<std::pair<QByteArray, QByteArray>> {}
                : QList<std::pair<QByteArray, QByteArray>> { { "Content-Type", "application/json" } };
            QCOMPARE(world.request(method, path, headers, content).head.status, status);
        }
        const std::array<int, 4> after = counts();
        QCOMPARE(after[0] - before[0], configFetches);
        QCOMPARE(after[1] - before[1], projectLists);
        QCOMPARE(after[2] - before[2], snapshotLoads);
        QCOMPARE(after[3] - before[3], statusReports);
        for (const QJsonObject& report : world.session.backend.workspaceAgent().statusReports())
            QCOMPARE(report.value("projectId").toString(), QStringLiteral("p-a1"));
        // Nothing made for the unknown projects.
        QVERIFY(!QFileInfo::exists(world.workspaceRoot() + "/nope"));
        QVERIFY(!QFileInfo::exists(world.workspaceRoot() + "/nope-0"));
    }

    // Starts of slugs the agent does not know reload the snapshot once in
    // the interval; one that comes while a reload runs waits for it.
    void unknownSlugsReloadOnceInAnInterval_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("loads");
        QTest::newRow("an hour") << 3600 * 1000 << 1;
        QTest::newRow("none") << 0 << 2;
    }
    void unknownSlugsReloadOnceInAnInterval()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, loads);
        AgentTestWorld::Options options;
        options.unknownProjectReloadInterval = std::chrono::milliseconds(intervalMs);
        AgentTestWorld world(options);
        world.signIn();
        awaitTask(world.auth->selectOrganization(QStringLiteral("org-a")));
        world.startServing({});
        const qsizetype before = snapshotLoads(world);

        // Two at once: the second waits for the reload of the first.
        AnswerGate gate;
        world.session.backend.setGate(QStringLiteral("/my/local-app/projects/p-a1/clone-repositories"), &gate);
        net::HttpClient client;
        auto first = sendStart(client, world, "/api/agent/projects/unknown-1/start");
        auto second = sendStart(client, world, "/api/agent/projects/unknown-2/start");
        QTRY_COMPARE(gate.waiting(), 1);
        QTest::qWait(200);
        QCOMPARE(gate.waiting(), 1);
        gate.open();
        QCOMPARE(awaitTask(std::move(first)).head.status, 409);
        QCOMPARE(awaitTask(std::move(second)).head.status, 409);
        // A later one reloads again once the interval has passed.
        QCOMPARE(world.request("POST", "/api/agent/projects/unknown-1/start").head.status, 409);
        QCOMPARE(snapshotLoads(world) - before, loads);
    }

    // A clone session is read to its end: the last message and the final
    // state count; a stream without a final state failed.
    void cloneSessionOutcome()
    {
        auto [session, reporter] = workspace::ToolInstallSession::create(QStringLiteral("Abgebrochen."));
        reporter.emitProgress(QStringLiteral("Klone web"));
        reporter.succeed(QStringLiteral(" Fertig "));
        ProjectStart::CloneOutcome outcome = awaitTask(ProjectStart::readCloneSession(session));
        QVERIFY(outcome.success);
        QCOMPARE(outcome.message, QStringLiteral("Fertig"));

        auto [open, openReporter] = workspace::ToolInstallSession::create(std::nullopt);
        openReporter.emitProgress(QStringLiteral("Klone api"));
        openReporter.emitProgress(QStringLiteral("  "));
        openReporter.close();
        outcome = awaitTask(ProjectStart::readCloneSession(open));
        QVERIFY(!outcome.success);
        QCOMPARE(outcome.message, QStringLiteral("Klone api"));
    }

    // A start asked once a stop of a start under way has answered starts
    // the project afresh: it does not join the stopped start, which still
    // fails as it does, and nothing is reported after "running".
    void aStartAfterAStopStartsAfresh_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("storedUnderTheSlug");
        QTest::newRow("configuration") << "configuration" << false;
        QTest::newRow("code-server boots") << "code-server" << false;
        QTest::newRow("code-server boots, stored under the slug") << "code-server" << true;
    }
    void aStartAfterAStopStartsAfresh()
    {
        QFETCH(QString, step);
        QFETCH(bool, storedUnderTheSlug);
        ShopBeforeAStop before(storedUnderTheSlug);
        AgentTestWorld& world = before.world;
        const QString& codeServer = before.codeServer;
        const qsizetype startedBefore = before.startedBefore;
        const QString listen = codeServerListensOnceLetGo(world);
        AnswerGate gate;
        const bool atTheConfiguration = step == QLatin1String("configuration");
        if (atTheConfiguration)
            world.session.backend.workspaceAgent().setGate(QStringLiteral("config"), &gate);

        net::HttpClient firstClient;
        net::HttpClient secondClient;
        auto first = startRequest(firstClient, world.port);
        if (atTheConfiguration)
            QTRY_COMPARE(gate.waiting(), 1);
        else
            QTRY_COMPARE(world.kit.invocations(codeServer).size(), startedBefore + 1);
        const net::HttpClientResponse stopped = world.request("POST", "/projects/shop/stop");
        QCOMPARE(stopped.head.status, 200);
        // The new start runs steps of its own: it shares the fetch of the
        // configuration under way, and starts code-server itself.
        auto second = startRequest(secondClient, world.port);
        if (atTheConfiguration)
            QTest::qWait(200); // the second start reaches the agent
        else
            QTRY_COMPARE(world.kit.invocations(codeServer).size(), startedBefore + 2);
        gate.open();
        AgentTestWorld::writeFile(listen, "1");

        const net::HttpClientResponse one = awaitTask(std::move(first));
        const net::HttpClientResponse two = awaitTask(std::move(second));
        QCOMPARE(one.head.status, 500);
        QCOMPARE(QString::fromUtf8(one.body), QStringLiteral("Code-Server wurde während des Starts gestoppt."));
        QCOMPARE(two.head.status, 200);
        QCOMPARE(jsonOf(two).value("status").toString(), QStringLiteral("running"));
        const QJsonArray instances = jsonOf(world.request("GET", "/status")).value("instances").toArray();
        QVERIFY(std::any_of(instances.begin(), instances.end(),
            [](const QJsonValue& instance) { return instance["status"].toString() == QLatin1String("running"); }));
        QCOMPARE(world.session.backend.workspaceAgent().statusReports().constLast(),
            (QJsonObject { { "projectId", "p-1" }, { "status", "running" } }));
        // The first start's code-server has ended, the second's runs.
        const QList<ToolInvocation> invocations = world.kit.invocations(codeServer);
        for (qsizetype index = startedBefore; index + 1 < invocations.size(); ++index)
            QTRY_VERIFY(!FakeToolKit::processIsAlive(invocations.at(index).processId));
        QVERIFY(FakeToolKit::processIsAlive(invocations.constLast().processId));
    }

    // A stop of the project ends the code-server of a start under way,
    // under whichever key the start runs (the project's id while an earlier
    // record lies under the slug): at the stop, not once the readiness
    // limit has passed, and the start answers with the stop's message.
    void aStopEndsTheCodeServerOfAStartUnderAnyKey_data()
    {
        QTest::addColumn<QByteArray>("stop"); // the stop route's body, or "all"
        QTest::addColumn<bool>("storedUnderTheSlug");
        const QByteArray byId("{\"projectId\":\"p-1\"}");
        QTest::newRow("stop by slug, stored under the slug") << QByteArray() << true;
        QTest::newRow("stop by id, stored under the slug") << byId << true;
        QTest::newRow("stop of all, stored under the slug") << QByteArray("all") << true;
        QTest::newRow("stop by slug") << QByteArray() << false;
    }
    void aStopEndsTheCodeServerOfAStartUnderAnyKey()
    {
        QFETCH(QByteArray, stop);
        QFETCH(bool, storedUnderTheSlug);
        ShopBeforeAStop before(storedUnderTheSlug);
        AgentTestWorld& world = before.world;
        const QString& codeServer = before.codeServer;
        const qsizetype startedBefore = before.startedBefore;
        // code-server that never listens.
        world.runBeforeCodeServer(QStringLiteral("exec /bin/sleep 60\n"));
        net::HttpClient client;
        auto start = startRequest(client, world.port, "{\"projectId\":\"p-1\"}");
        QTRY_COMPARE(world.kit.invocations(codeServer).size(), startedBefore + 1);
        const qint64 processId = world.kit.invocations(codeServer).constLast().processId;

        QElapsedTimer sinceTheStop;
        sinceTheStop.start();
        if (stop == "all") {
            awaitTask(world.controller->stopAllLocal());
        } else {
            const net::HttpClientResponse stopped
                = world.request("POST", "/projects/shop/stop", { { "Content-Type", "application/json" } }, stop);
            QCOMPARE(stopped.head.status, 200);
            QCOMPARE(jsonOf(stopped).value("status").toString(), QStringLiteral("stopped"));
        }
        // Before the readiness limit (10 s), with room for a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(!FakeToolKit::processIsAlive(processId), 8000);
        const net::HttpClientResponse started = awaitTask(std::move(start));
        QCOMPARE(started.head.status, 500);
        QCOMPARE(QString::fromUtf8(started.body), QStringLiteral("Code-Server wurde während des Starts gestoppt."));
        QVERIFY2(sinceTheStop.elapsed() < 8000, qPrintable(QString::number(sinceTheStop.elapsed())));
        for (const QJsonObject& report : world.session.backend.workspaceAgent().statusReports())
            QCOMPARE(report.value("status").toString(), QStringLiteral("stopped"));
    }

    // A start asked while a stop still waits out code-server's grace (a
    // process of its group ignores SIGTERM): the backend's last report of
    // the project is the start's "running", as code-server runs.
    void aStopsReportDoesNotOvertakeALaterStart()
    {
        AgentTestWorld::Options options;
        options.stopGrace = std::chrono::seconds(3);
        AgentTestWorld world(options);
        world.startServing({ world.project("p-1", "shop") });
        const QString codeServer = world.kit.home() + "/.local/bin/code-server";
        world.runBeforeCodeServer(FakeToolKit::childIgnoringTerm(world.kit.temporaryFolder() + "/child.pid"));
        QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
        const qint64 firstProcess = world.kit.invocations(codeServer).constLast().processId;
        world.runBeforeCodeServer(QString());

        net::HttpClient stopClient;
        net::HttpClient startClient;
        auto stop = stopRequest(stopClient, world.port);
        // code-server itself has ended; the stop waits out the grace for
        // the rest of its group.
        QTRY_VERIFY(!FakeToolKit::processIsAlive(firstProcess));
        auto start = startRequest(startClient, world.port);
        const net::HttpClientResponse started = awaitTask(std::move(start));
        const net::HttpClientResponse stopped = awaitTask(std::move(stop));
        QCOMPARE(started.head.status, 200);
        QCOMPARE(stopped.head.status, 200);

        const QJsonArray instances = jsonOf(world.request("GET", "/status")).value("instances").toArray();
        QCOMPARE(instances.size(), 1);
        QCOMPARE(instances.at(0)["status"].toString(), QStringLiteral("running"));
        QCOMPARE(world.session.backend.workspaceAgent().statusReports(),
            (QList<QJsonObject> { QJsonObject { { "projectId", "p-1" }, { "status", "running" } },
                QJsonObject { { "projectId", "p-1" }, { "status", "stopped" } },
                QJsonObject { { "projectId", "p-1" }, { "status", "running" } } }));
    }

    // A start that joins another start of the slug gets an answer for its
    // own id: when the running start is refused for its id (another
    // project's, a made-up one), the joiner with the slug's project's id
    // (or none) starts the project after it.
    void joinedStartsGetAnAnswerForTheirOwnId_data()
    {
        QTest::addColumn<QByteArray>("firstBody");
        QTest::addColumn<QByteArray>("secondBody");
        const QByteArray own("{\"projectId\":\"p-1\"}");
        QTest::newRow("another project's id, then the own") << QByteArray("{\"projectId\":\"p-2\"}") << own;
        QTest::newRow("another project's id, then none") << QByteArray("{\"projectId\":\"p-2\"}") << QByteArray();
        QTest::newRow("a made-up id, then the own") << QByteArray("{\"projectId\":\"zzz\"}") << own;
    }
    void joinedStartsGetAnAnswerForTheirOwnId()
    {
        QFETCH(QByteArray, firstBody);
        QFETCH(QByteArray, secondBody);
        AgentTestWorld::Options options;
        options.configCacheTime = std::chrono::milliseconds(0); // every start fetches it
        AgentTestWorld world(options);
        world.startServing({ world.project("p-1", "shop"), world.project("p-2", "other") });
        AnswerGate gate;
        world.session.backend.workspaceAgent().setGate(QStringLiteral("config"), &gate);
        net::HttpClient firstClient;
        net::HttpClient secondClient;
        auto first = startRequest(firstClient, world.port, firstBody);
        QTRY_COMPARE(gate.waiting(), 1);
        auto second = startRequest(secondClient, world.port, secondBody);
        QTest::qWait(200); // the second start reaches the agent and joins
        gate.open();
        const net::HttpClientResponse one = awaitTask(std::move(first));
        const net::HttpClientResponse two = awaitTask(std::move(second));
        QCOMPARE(one.head.status, 400);
        QCOMPARE(QString::fromUtf8(one.body), QStringLiteral("Die Projekt-ID gehört nicht zum Projekt shop."));
        QCOMPARE(two.head.status, 200);
        QCOMPARE(jsonOf(two).value("projectId").toString(), QStringLiteral("p-1"));
        QCOMPARE(world.kit.invocations(world.kit.home() + "/.local/bin/code-server").size(), 1);
        QCOMPARE(world.session.backend.workspaceAgent().statusReports(),
            (QList<QJsonObject> { QJsonObject { { "projectId", "p-1" }, { "status", "running" } } }));
    }

private:
    static QCoro::Task<net::HttpClientResponse> startRequest(
        net::HttpClient& client, quint16 port, QByteArray body = {})
    {
        return projectRequest(client, port, "/projects/shop/start", std::move(body));
    }
    static QCoro::Task<net::HttpClientResponse> stopRequest(net::HttpClient& client, quint16 port)
    {
        return projectRequest(client, port, "/projects/shop/stop", {});
    }
    static QCoro::Task<net::HttpClientResponse> projectRequest(
        net::HttpClient& client, quint16 port, QByteArray target, QByteArray body)
    {
        net::HttpClientRequest request;
        request.method = "POST";
        request.port = port;
        request.target = std::move(target);
        if (!body.isEmpty()) {
            request.headers = { { "Content-Type", "application/json" } };
            request.body = std::move(body);
        }
        return client.fetch(request, 1 << 20);
    }
};

CORVANE_TEST_MAIN(TestWorkspaceAgentServer)
#include "tst_workspace_agent_server.moc"
