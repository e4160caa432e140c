// The agent's routing rules as pure functions: the legacy language paths,
// the trailing-slash redirect, the start and stop paths with their slug
// checks, the code-server routes (project path, "/stable-", Referer), and
// the request guard (Host allow-list, the Origin of a POST).

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "platform/plugins/memory_preference_store.h"
#include "remote/agent/agent_request_guard.h"
#include "remote/agent/agent_routes.h"
#include "remote/config/remote_development_config_service.h"

#include <QtTest>

using namespace corvane;
using namespace corvane::remote;
using corvane::testing::awaitTask;

namespace {

net::HttpRequest request(
    const QByteArray& method, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    net::HttpRequest request;
    request.method = method;
    request.target = target;
    request.headers = headers;
    return request;
}

CodeServerInstance instance(const QString& slug, bool running)
{
    CodeServerInstance instance;
    instance.projectId = QStringLiteral("id-") + slug;
    instance.projectSlug = slug;
    instance.upstreamPort = 9001;
    instance.status = running ? CodeServerInstance::running : CodeServerInstance::stopped;
    return instance;
}

} // namespace

class TestAgentRoutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void legacyLanguagePaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("legacy");
        QTest::newRow("en") << QByteArray("/en") << true;
        QTest::newRow("pl with slash") << QByteArray("/pl/") << true;
        QTest::newRow("unknown code") << QByteArray("/xx") << false;
        QTest::newRow("upper case") << QByteArray("/EN") << false;
        QTest::newRow("deeper") << QByteArray("/en/x") << false;
    }
    void legacyLanguagePaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, legacy);
        QCOMPARE(AgentRoutes::isLegacyLanguageOverviewPath(path), legacy);
    }

    void trailingSlashRedirect_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("location"); // empty: none
        QTest::newRow("query kept") << QByteArray("/project/my-app?folder=x")
                                    << QByteArray("/project/my-app/?folder=x");
        QTest::newRow("no query") << QByteArray("/project/my-app") << QByteArray("/project/my-app/");
        QTest::newRow("already with slash") << QByteArray("/project/my-app/") << QByteArray();
        QTest::newRow("deeper path") << QByteArray("/project/a/b") << QByteArray();
        QTest::newRow("encoded slash stays one segment")
            << QByteArray("/project/a%2Fb") << QByteArray("/project/a%2Fb/");
    }
    void trailingSlashRedirect()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, location);
        QCOMPARE(
            AgentRoutes::projectPathTrailingSlashRedirect(request("GET", target)).value_or(QByteArray()), location);
    }

    void actionPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("slug"); // empty: no start route
        QTest::newRow("short") << QByteArray("/projects/my-app/start") << QByteArray("my-app");
        QTest::newRow("api") << QByteArray("/api/agent/projects/my-app/start") << QByteArray("my-app");
        QTest::newRow("encoded") << QByteArray("/projects/my%20app/start") << QByteArray("my%20app");
        QTest::newRow("two segments") << QByteArray("/api/agent/projects/a/b/start") << QByteArray();
        QTest::newRow("other prefix") << QByteArray("/xprojects/a/start") << QByteArray();
        QTest::newRow("stop") << QByteArray("/projects/a/stop") << QByteArray();
    }
    void actionPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, slug);
        QCOMPARE(AgentRoutes::projectActionSlug(path, "start").value_or(QByteArray()), slug);
    }

    // The slug is decoded once and must name one folder below the
    // workspace.
    void slugs_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("decoded"); // "<raises>" for a bad escape
        QTest::addColumn<bool>("singleFolder");
        QTest::newRow("plain") << QByteArray("shop") << "shop" << true;
        QTest::newRow("space") << QByteArray("my%20app") << "my app" << true;
        QTest::newRow("parent and slash") << QByteArray("..%2F..%2Fetc") << "../../etc" << false;
        QTest::newRow("dot dot") << QByteArray("%2E%2E") << ".." << false;
        QTest::newRow("dot") << QByteArray(".") << "." << false;
        QTest::newRow("backslash") << QByteArray("a%5Cb") << "a\\b" << false;
        QTest::newRow("NUL") << QByteArray("a%00b") << QString::fromUtf8("a\0b", 3) << false;
        QTest::newRow("decoded once") << QByteArray("%252F") << "%2F" << true;
        QTest::newRow("bad escape") << QByteArray("a%zz") << "<raises>" << false;
        QTest::newRow("not UTF-8") << QByteArray("a%C3") << "<raises>" << false;
    }
    void slugs()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, decoded);
        QFETCH(bool, singleFolder);
        if (decoded == QLatin1String("<raises>")) {
            QVERIFY_THROWS_EXCEPTION(core::AppException, AgentRoutes::decodeSlug(raw));
            return;
        }
        QCOMPARE(AgentRoutes::decodeSlug(raw), decoded);
        QCOMPARE(AgentRoutes::isSingleFolderName(decoded), singleFolder);
    }

    void codeServerRoutes_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("referer");
        QTest::addColumn<bool>("oneRunning"); // only "shop" runs
        QTest::addColumn<QString>("slug"); // empty: no route
        QTest::addColumn<bool>("stripPrefix");
        QTest::newRow("project path") << QByteArray("/project/shop/static/x.js") << QByteArray() << false << "shop"
                                      << true;
        QTest::newRow("project root") << QByteArray("/project/shop") << QByteArray() << false << "shop" << true;
        QTest::newRow("longer slug") << QByteArray("/project/shopping/x") << QByteArray() << false << "" << false;
        QTest::newRow("stopped project") << QByteArray("/project/old/x") << QByteArray() << false << "" << false;
        QTest::newRow("encoded separator")
            << QByteArray("/project/shop%2F..%2Fdocs/x") << QByteArray() << false << "" << false;
        QTest::newRow("stable with two running")
            << QByteArray("/stable-abc/static/a.js") << QByteArray() << false << "" << false;
        QTest::newRow("stable with one running")
            << QByteArray("/stable-abc/static/a.js") << QByteArray() << true << "shop" << false;
        QTest::newRow("referer") << QByteArray("/_static/out/x.js")
                                 << QByteArray(" https://ws.example.test/project/docs/?folder=/w ") << false << "docs"
                                 << false;
        QTest::newRow("referer of a stopped project")
            << QByteArray("/_static/x.js") << QByteArray("https://ws.example.test/project/old/") << false << ""
            << false;
        QTest::newRow("blank referer") << QByteArray("/_static/x.js") << QByteArray("  ") << false << "" << false;
        QTest::newRow("path before referer")
            << QByteArray("/project/shop/x") << QByteArray("https://ws.example.test/project/docs/") << false << "shop"
            << true;
    }
    void codeServerRoutes()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, referer);
        QFETCH(bool, oneRunning);
        QFETCH(QString, slug);
        QFETCH(bool, stripPrefix);
        QList<CodeServerInstance> instances { instance(QStringLiteral("shop"), true),
            instance(QStringLiteral("docs"), !oneRunning), instance(QStringLiteral("old"), false) };
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!referer.isEmpty())
            headers.append({ "Referer", referer });
        const auto route = AgentRoutes::codeServerRouteForRequest(instances, request("GET", target, headers));
        QCOMPARE(route ? route->instance.projectSlug : QString(), slug);
        if (route)
            QCOMPARE(route->stripPrefix, stripPrefix);
    }

    // Only requests meant for this machine: the Host names it or is an
    // address; a POST from another site is refused.
    void requestGuard_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("host"); // "<none>": no Host header
        QTest::addColumn<QByteArray>("origin"); // empty: none
        QTest::addColumn<int>("status"); // 0: allowed
        QTest::newRow("loopback") << QByteArray("GET") << QByteArray("127.0.0.1:9400") << QByteArray() << 0;
        QTest::newRow("localhost any case") << QByteArray("GET") << QByteArray("LocalHost:9400") << QByteArray() << 0;
        QTest::newRow("IPv6 loopback") << QByteArray("GET") << QByteArray("[::1]:9400") << QByteArray() << 0;
        QTest::newRow("LAN address") << QByteArray("GET") << QByteArray("192.168.1.5:9400") << QByteArray() << 0;
        QTest::newRow("cloud host") << QByteArray("GET") << QByteArray("ws-1.gateway.example.test") << QByteArray()
                                    << 0;
        QTest::newRow("cloud host with port")
            << QByteArray("GET") << QByteArray("ws-1.gateway.example.test:443") << QByteArray() << 0;
        QTest::newRow("rebound name") << QByteArray("GET") << QByteArray("evil.example:9400") << QByteArray() << 421;
        QTest::newRow("number as a name") << QByteArray("GET") << QByteArray("2130706433:9400") << QByteArray() << 421;
        QTest::newRow("user part") << QByteArray("GET") << QByteArray("evil.example@127.0.0.1") << QByteArray() << 421;
        QTest::newRow("bad port") << QByteArray("GET") << QByteArray("127.0.0.1:x") << QByteArray() << 421;
        QTest::newRow("no Host") << QByteArray("GET") << QByteArray("<none>") << QByteArray() << 421;
        QTest::newRow("own origin") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                    << QByteArray("http://127.0.0.1:9400") << 0;
        QTest::newRow("cloud origin through the tunnel") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                                         << QByteArray("https://ws-1.gateway.example.test") << 0;
        QTest::newRow("LAN page") << QByteArray("POST") << QByteArray("192.168.1.5:9400")
                                  << QByteArray("http://192.168.1.5:9400") << 0;
        QTest::newRow("another address") << QByteArray("POST") << QByteArray("192.168.1.5:9400")
                                         << QByteArray("http://192.168.1.6:9400") << 403;
        QTest::newRow("foreign site") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                      << QByteArray("https://evil.example") << 403;
        QTest::newRow("opaque origin") << QByteArray("POST") << QByteArray("127.0.0.1:9400") << QByteArray("null")
                                       << 403;
        QTest::newRow("foreign origin of a GET")
            << QByteArray("GET") << QByteArray("127.0.0.1:9400") << QByteArray("https://evil.example") << 0;
    }
    void requestGuard()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        platform::MemoryPreferenceStore preferences;
        RemoteDevelopmentConfigService config(preferences);
        awaitTask(config.setNetworkAccess(RemoteDevelopmentNetworkAccess::cloud));
        awaitTask(config.setCloudPublicHostname(QStringLiteral("ws-1.gateway.example.test")));
        awaitTask(config.setCloudOverviewUrl(QStringLiteral("https://ws-1.gateway.example.test/")));
        QList<QPair<QByteArray, QByteArray>> headers;
        if (host != "<none>")
            headers.append({ "Host", host });
        if (!origin.isEmpty())
            headers.append({ "Origin", origin });
        const std::optional<net::HttpResponse> refusal
            = AgentRequestGuard::fromConfig(config).refusal(request(method, "/", headers));
        QCOMPARE(refusal ? refusal->status : 0, status);
    }
};

CORVANE_TEST_MAIN(TestAgentRoutes)
#include "tst_workspace_agent_routes.moc"
