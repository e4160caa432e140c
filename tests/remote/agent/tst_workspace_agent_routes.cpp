// The agent's routing rules as pure functions: the legacy language paths,
// the trailing-slash redirect, the start and stop paths with their slug
// checks, the code-server routes (project path, "/stable-", Referer), and
// the request guard (Host allow-list, the Origin of a POST).

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "platform/plugins/memory_preference_store.h"
#include "remote/agent/agent_project_folders.h"
#include "remote/agent/agent_request_guard.h"
#include "remote/agent/agent_routes.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/codeserver/project_slug.h"
#include "remote/config/remote_development_config_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvane;
using namespace corvane::remote;
using corvane::testing::awaitTask;

namespace {

// Sets just the method, the target and the headers. The target is the raw request line value, with
// query and percent escapes still in it, so each test shows what a routing function does with
// undecoded input.
net::HttpRequest request(
    const QByteArray& method, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    net::HttpRequest request;
    request.method = method;
    request.target = target;
    request.headers = headers;
    return request;
}

// The id is derived from the slug ("shop" gives "id-shop") and every instance has the same port,
// so the tests tell instances apart by slug.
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

// The routes are called directly, without a running server. Two tests need more:
// foldersBelowTheRoots works on real folders and links, and requestGuard on a configuration
// service kept in memory.
class TestAgentRoutes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The path must be exactly a known language code in lower case with at most a slash after it.
    // "/en/x" is therefore left for other routes.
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
        // The slash goes at the end of the path, before the "?", and the query stays unchanged.
        QTest::newRow("query kept") << QByteArray("/project/my-app?folder=x")
                                    << QByteArray("/project/my-app/?folder=x");
        QTest::newRow("no query") << QByteArray("/project/my-app") << QByteArray("/project/my-app/");
        // A path that already has its slash must give no redirect, or the browser would be sent to
        // the same address again and again.
        QTest::newRow("already with slash") << QByteArray("/project/my-app/") << QByteArray();
        QTest::newRow("deeper path") << QByteArray("/project/a/b") << QByteArray();
        // %2F is not decoded here. "a%2Fb" counts as one segment, unlike "a/b" above, and the new
        // location keeps the escape as it came.
        QTest::newRow("encoded slash stays one segment")
            << QByteArray("/project/a%2Fb") << QByteArray("/project/a%2Fb/");
    }
    void trailingSlashRedirect()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, location);
        // value_or turns "no redirect" into an empty value, which is what an empty location column
        // stands for.
        QCOMPARE(
            AgentRoutes::projectPathTrailingSlashRedirect(request("GET", target)).value_or(QByteArray()), location);
    }

    void actionPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("slug"); // empty: no start route
        QTest::newRow("short") << QByteArray("/projects/my-app/start") << QByteArray("my-app");
        QTest::newRow("api") << QByteArray("/api/agent/projects/my-app/start") << QByteArray("my-app");
        // The slug comes back still encoded. Decoding is the job of ProjectSlug::fromPathSegment,
        // tested in slugs, so that it happens exactly once.
        QTest::newRow("encoded") << QByteArray("/projects/my%20app/start") << QByteArray("my%20app");
        // The slug is a single segment; "a/b" is not taken as a nested project.
        QTest::newRow("two segments") << QByteArray("/api/agent/projects/a/b/start") << QByteArray();
        // The prefix has to match from the start of the path, so "/xprojects/" is no variant of
        // "/projects/".
        QTest::newRow("other prefix") << QByteArray("/xprojects/a/start") << QByteArray();
        // actionPaths asks for "start" in each row, so a well-formed stop path must give nothing.
        QTest::newRow("stop") << QByteArray("/projects/a/stop") << QByteArray();
    }
    void actionPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, slug);
        QCOMPARE(AgentRoutes::projectActionSlug(path, "start").value_or(QByteArray()), slug);
    }

    // The slug is normalised once, where it comes in: decoded once, then
    // refused with white space at either end or when it is no single folder
    // name. The value that goes on is the one that was checked.
    void slugs_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("verdict"); // ProjectSlug::Verdict
        QTest::addColumn<QString>("slug"); // when valid
        using V = ProjectSlug::Verdict;
        QTest::newRow("plain") << QByteArray("shop") << int(V::valid) << "shop";
        QTest::newRow("space inside") << QByteArray("my%20app") << int(V::valid) << "my app";
        // %25 is the percent sign itself, so one decoding gives the valid name "%2F". A second
        // decoding anywhere later would turn it into a slash.
        QTest::newRow("decoded once") << QByteArray("%252F") << int(V::valid) << "%2F";
        QTest::newRow("umlaut") << QByteArray("gr%C3%BC%C3%9Fe") << int(V::valid) << QStringLiteral("grüße");
        QTest::newRow("parent and slash") << QByteArray("..%2F..%2Fetc") << int(V::refused) << "";
        QTest::newRow("dot dot") << QByteArray("%2E%2E") << int(V::refused) << "";
        QTest::newRow("dot") << QByteArray(".") << int(V::refused) << "";
        // Refused rather than trimmed: trimming would leave "..", the parent folder, and Windows
        // itself drops blanks at the end of a name.
        QTest::newRow("dot dot and a blank") << QByteArray("..%20") << int(V::refused) << "";
        QTest::newRow("blank and dot dot") << QByteArray("%20..") << int(V::refused) << "";
        QTest::newRow("dot dot and a tab") << QByteArray("..%09") << int(V::refused) << "";
        // The blank is inside, as in the valid "my app", but a name made of dots and a blank is
        // refused all the same.
        QTest::newRow("dot blank dot") << QByteArray(".%20.") << int(V::refused) << "";
        QTest::newRow("blank at the end") << QByteArray("shop%20") << int(V::refused) << "";
        QTest::newRow("slash then parent") << QByteArray("a%2F..") << int(V::refused) << "";
        // A backslash parts folders on Windows, so it is refused like a slash.
        QTest::newRow("backslash") << QByteArray("a%5Cb") << int(V::refused) << "";
        // Many system calls end a string at NUL, so the folder used could be "a" although the name
        // checked was longer.
        QTest::newRow("NUL") << QByteArray("a%00b") << int(V::refused) << "";
        QTest::newRow("line break inside") << QByteArray("a%0Ab") << int(V::refused) << "";
        // 255 bytes is the usual longest file name on common file systems, and it still passes.
        QTest::newRow("255 bytes") << QByteArray(255, 's') << int(V::valid) << QString(255, QLatin1Char('s'));
        QTest::newRow("300 bytes") << QByteArray(300, 's') << int(V::refused) << "";
        // A broken escape has its own verdict: there is no decoded name to judge, whereas
        // "refused" means the name was read and not allowed.
        QTest::newRow("bad escape") << QByteArray("a%zz") << int(V::undecodable) << "";
        QTest::newRow("escape cut short") << QByteArray("a%4") << int(V::undecodable) << "";
        // C0 AE is a two-byte spelling of the dot that UTF-8 forbids. A lenient decoder would read
        // the whole as "..", so decoding has to be strict.
        QTest::newRow("overlong dots, not UTF-8") << QByteArray("%C0%AE%C0%AE") << int(V::undecodable) << "";
        // C3 starts a two-byte character whose second byte is missing.
        QTest::newRow("cut UTF-8") << QByteArray("a%C3") << int(V::undecodable) << "";
    }
    void slugs()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, verdict);
        QFETCH(QString, slug);
        const ProjectSlug::Normalised normalised = ProjectSlug::fromPathSegment(raw);
        QCOMPARE(int(normalised.verdict), verdict);
        // Each failing row expects an empty slug, so a caller that overlooked the verdict would
        // not get hold of the refused name.
        QCOMPARE(normalised.slug, slug);
        // The problem text is empty exactly when the slug is valid, so both refused and
        // undecodable input must come with an explanation.
        QCOMPARE(normalised.problem.isEmpty(), verdict == int(ProjectSlug::Verdict::valid));
        // The folder-name rule is the controller's too.
        if (verdict == int(ProjectSlug::Verdict::valid))
            QVERIFY(ProjectSlug::isSingleFolderName(slug));
    }

    // A folder the agent makes or opens must lie below the workspace root
    // or the home folder, links followed; one named below the workspace
    // root stays below it.
    void foldersBelowTheRoots()
    {
        QTemporaryDir dir;
        // The workspace lies inside the home folder, so a path in it is below both roots. That
        // overlap is what the link-home checks below depend on.
        const QString home = dir.path() + QStringLiteral("/home");
        const QString root = home + QStringLiteral("/workspace");
        const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/shop")));
        QVERIFY(QDir().mkpath(elsewhere));
        // QFile::link takes the target first and the new link second. This link sits in the
        // workspace and points out of both roots; the next one sits outside and points in.
        QVERIFY(QFile::link(elsewhere, root + QStringLiteral("/link-out")));
        QVERIFY(QFile::link(root + QStringLiteral("/shop"), dir.path() + QStringLiteral("/link-in")));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/documents")));
        // The target of this link is below the home folder but not below the workspace root.
        QVERIFY(QFile::link(home + QStringLiteral("/documents"), root + QStringLiteral("/link-home")));
        QVERIFY(QFile::link(root + QStringLiteral("/shop"), root + QStringLiteral("/link-shop")));
        const QStringList roots { root, home };
        QVERIFY(AgentProjectFolders::liesBelow(root + QStringLiteral("/shop"), roots));
        // The folder need not exist yet, because the agent also asks before making one.
        QVERIFY(AgentProjectFolders::liesBelow(root + QStringLiteral("/new/deeper"), roots)); // not made yet
        QVERIFY(AgentProjectFolders::liesBelow(home + QStringLiteral("/other"), roots));
        // The path as written is outside both roots, but the folder it leads to is inside, and
        // that decides.
        QVERIFY(AgentProjectFolders::liesBelow(dir.path() + QStringLiteral("/link-in"), roots));
        QVERIFY(!AgentProjectFolders::liesBelow(home, roots)); // a root itself
        // The list leaves the home folder out, because the workspace also lies below that one.
        QVERIFY(!AgentProjectFolders::liesBelow(root, { root }));
        QVERIFY(!AgentProjectFolders::liesBelow(root + QStringLiteral("/link-out"), roots));
        // The last part does not exist, yet the link above it must still be followed: "new" would
        // be made in elsewhere.
        QVERIFY(!AgentProjectFolders::liesBelow(root + QStringLiteral("/link-out/new"), roots));
        // The target would be allowed under its own name, as the documents check below shows.
        // Named through the workspace it is refused, because such a path has to end up in the
        // workspace again; being below another root is not enough.
        QVERIFY(!AgentProjectFolders::liesBelow(root + QStringLiteral("/link-home"), roots));
        QVERIFY(!AgentProjectFolders::liesBelow(root + QStringLiteral("/link-home/new"), roots));
        QVERIFY(AgentProjectFolders::liesBelow(home + QStringLiteral("/documents"), roots));
        // A link inside the workspace is fine as long as its target is in the workspace too.
        QVERIFY(AgentProjectFolders::liesBelow(root + QStringLiteral("/link-shop"), roots));
        QVERIFY(!AgentProjectFolders::liesBelow(root + QStringLiteral("/../../elsewhere"), roots));
        // This leads to the same folder as the first check, which passes. A path with "." or ".."
        // parts is refused as written, even where it would end up inside.
        QVERIFY(!AgentProjectFolders::liesBelow(root + QStringLiteral("/./shop"), roots));
        // A relative path would depend on the process's current folder, so it is refused.
        QVERIFY(!AgentProjectFolders::liesBelow(QStringLiteral("workspace/shop"), roots));
        QVERIFY(!AgentProjectFolders::liesBelow(elsewhere, roots));
        // The path starts with the same characters as the home folder ("/home" and "/homex/y").
        // The comparison must therefore end at a separator and not be a plain prefix test.
        QVERIFY(!AgentProjectFolders::liesBelow(home + QStringLiteral("x/y"), roots)); // a sibling named alike
    }

    // The connection cap follows the open-file limit in force: every
    // connection may hold two further sockets, and the rest of the app
    // keeps its 256 descriptors whatever the limit; below that nothing is
    // left for connections (the server then refuses to listen).
    void connectionCapFollowsTheOpenFileLimit_data()
    {
        QTest::addColumn<qint64>("openFiles");
        QTest::addColumn<bool>("room"); // for a connection at least
        QTest::newRow("the usual soft limit") << qint64(1024) << true;
        QTest::newRow("a raised limit") << qint64(65536) << true;
        // 300 - 256 leaves 44 descriptors, and at three per connection that allows at most 14.
        QTest::newRow("a tight limit") << qint64(300) << true;
        // 259 - 256 = 3, exactly one connection with its two further sockets.
        QTest::newRow("room for one") << qint64(259) << true;
        // Two descriptors remain after the reserve, one short of a connection, so the cap is 0.
        QTest::newRow("the reserve alone") << qint64(258) << false;
        QTest::newRow("ulimit -n 32") << qint64(32) << false;
        // 0 means that the limit could not be found out, not that no file may be opened. It gives
        // the full cap, which the test also uses as the upper bound for every other row.
        QTest::newRow("not known") << qint64(0) << true;
    }
    void connectionCapFollowsTheOpenFileLimit()
    {
        QFETCH(qint64, openFiles);
        QFETCH(bool, room);
        const net::HttpServer::Limits limits = WorkspaceAgentCodeServerProxy::serverLimits(openFiles);
        const net::HttpServer::Limits unknown = WorkspaceAgentCodeServerProxy::serverLimits(0);
        QCOMPARE(limits.maxConnections > 0, room);
        // With a limit of 32 the difference to the reserve is -224. The cap has to stop at 0 and
        // not go negative.
        QVERIFY(limits.maxConnections >= 0);
        QVERIFY(limits.maxConnections <= unknown.maxConnections);
        QVERIFY(limits.maxActiveRequests <= limits.maxConnections);
        // The product is formed in 64 bits so that it cannot overflow an int. An unknown limit is
        // left out, since there is no number to hold the cap against.
        if (openFiles > 0)
            QVERIFY(qint64(limits.maxConnections) * 3 <= std::max<qint64>(openFiles - 256, 0));
        // Raising the limit never lowers the cap.
        if (openFiles > 0)
            QVERIFY(WorkspaceAgentCodeServerProxy::serverLimits(openFiles * 2).maxConnections >= limits.maxConnections);
    }

    void codeServerRoutes_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("referer");
        QTest::addColumn<bool>("oneRunning"); // only "shop" runs
        QTest::addColumn<QString>("slug"); // empty: no route
        QTest::addColumn<bool>("stripPrefix");
        // stripPrefix is expected only where the project was found in the request's own path.
        // Routes found through "/stable-" or the Referer have no project prefix to take off.
        QTest::newRow("project path") << QByteArray("/project/shop/static/x.js") << QByteArray() << false << "shop"
                                      << true;
        QTest::newRow("project root") << QByteArray("/project/shop") << QByteArray() << false << "shop" << true;
        // The slug has to match the whole segment: "shopping" does not belong to "shop".
        QTest::newRow("longer slug") << QByteArray("/project/shopping/x") << QByteArray() << false << "" << false;
        // "old" is in the list but stopped, and only a running instance gets a route.
        QTest::newRow("stopped project") << QByteArray("/project/old/x") << QByteArray() << false << "" << false;
        // Decoded, the segment would read "shop/../docs". It must lead neither to shop nor to
        // docs, although both are running in this row.
        QTest::newRow("encoded separator")
            << QByteArray("/project/shop%2F..%2Fdocs/x") << QByteArray() << false << "" << false;
        // A "/stable-" path names no project. With two instances running and no Referer there is
        // nothing to choose by, so there is no route; in the next row a single running instance
        // settles it.
        QTest::newRow("stable with two running")
            << QByteArray("/stable-abc/static/a.js") << QByteArray() << false << "" << false;
        QTest::newRow("stable with one running")
            << QByteArray("/stable-abc/static/a.js") << QByteArray() << true << "shop" << false;
        // The blanks around the value are ignored, and the project is taken from the path of the
        // Referer, without its query.
        QTest::newRow("referer") << QByteArray("/_static/out/x.js")
                                 << QByteArray(" https://ws.example.test/project/docs/?folder=/w ") << false << "docs"
                                 << false;
        QTest::newRow("referer of a stopped project")
            << QByteArray("/_static/x.js") << QByteArray("https://ws.example.test/project/old/") << false << ""
            << false;
        QTest::newRow("blank referer") << QByteArray("/_static/x.js") << QByteArray("  ") << false << "" << false;
        // Path and Referer name different running projects; the path wins.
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
        // "shop" runs in each row and "old" in none. "docs" runs unless the row asks for a single
        // running instance.
        QList<CodeServerInstance> instances { instance(QStringLiteral("shop"), true),
            instance(QStringLiteral("docs"), !oneRunning), instance(QStringLiteral("old"), false) };
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty column sends no Referer at all, while the row "blank referer" sends one made of
        // blanks. Both must end without a route.
        if (!referer.isEmpty())
            headers.append({ "Referer", referer });
        const auto route = AgentRoutes::codeServerRouteForRequest(instances, request("GET", target, headers));
        // No route becomes an empty slug, which is how the rows write it. stripPrefix is compared
        // only when there is a route to read it from.
        QCOMPARE(route ? route->instance.projectSlug : QString(), slug);
        if (route)
            QCOMPARE(route->stripPrefix, stripPrefix);
    }

    // Only requests meant for this machine: the Host names it or is an
    // address; a POST from another site is refused.
    void requestGuard_data()
    {
        // "UPGRADE" is a marker of this table and not sent as a method: requestGuard turns it into
        // a GET with an Upgrade header.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("host"); // "<none>": no Host header
        QTest::addColumn<QByteArray>("origin"); // empty: none
        QTest::addColumn<int>("status"); // 0: allowed
        QTest::newRow("loopback") << QByteArray("GET") << QByteArray("127.0.0.1:9400") << QByteArray() << 0;
        QTest::newRow("localhost any case") << QByteArray("GET") << QByteArray("LocalHost:9400") << QByteArray() << 0;
        // The address contains colons itself, so the port has to be split off after the closing
        // bracket and not at the first colon.
        QTest::newRow("IPv6 loopback") << QByteArray("GET") << QByteArray("[::1]:9400") << QByteArray() << 0;
        // An address is accepted without being configured. A name has to be known.
        QTest::newRow("LAN address") << QByteArray("GET") << QByteArray("192.168.1.5:9400") << QByteArray() << 0;
        QTest::newRow("cloud host") << QByteArray("GET") << QByteArray("ws-1.gateway.example.test") << QByteArray()
                                    << 0;
        QTest::newRow("cloud host with port")
            << QByteArray("GET") << QByteArray("ws-1.gateway.example.test:443") << QByteArray() << 0;
        // The browser puts the name it was given into Host, even when that name resolves to this
        // machine. Loopback as the destination is therefore not enough, and the unknown name is
        // answered with 421.
        QTest::newRow("rebound name") << QByteArray("GET") << QByteArray("evil.example:9400") << QByteArray() << 421;
        // Some resolvers read a bare number as an IPv4 address. Here it is no address in dotted
        // form and so counts as an unknown name.
        QTest::newRow("number as a name") << QByteArray("GET") << QByteArray("2130706433:9400") << QByteArray() << 421;
        // Host has no user part. The value must not pass because an allowed address follows the
        // "@".
        QTest::newRow("user part") << QByteArray("GET") << QByteArray("evil.example@127.0.0.1") << QByteArray() << 421;
        QTest::newRow("bad port") << QByteArray("GET") << QByteArray("127.0.0.1:x") << QByteArray() << 421;
        QTest::newRow("no Host") << QByteArray("GET") << QByteArray("<none>") << QByteArray() << 421;
        QTest::newRow("own origin") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                    << QByteArray("http://127.0.0.1:9400") << 0;
        // Through the tunnel the agent sees its local address as Host, while the browser still
        // names the public page as Origin. The two differ, so the configured cloud origin has to
        // be accepted beside the request's own.
        QTest::newRow("cloud origin through the tunnel") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                                         << QByteArray("https://ws-1.gateway.example.test") << 0;
        QTest::newRow("LAN page") << QByteArray("POST") << QByteArray("192.168.1.5:9400")
                                  << QByteArray("http://192.168.1.5:9400") << 0;
        // Both are LAN addresses, and each would do as a Host. An Origin must match the address
        // this request was sent to.
        QTest::newRow("another address") << QByteArray("POST") << QByteArray("192.168.1.5:9400")
                                         << QByteArray("http://192.168.1.6:9400") << 403;
        QTest::newRow("foreign site") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                      << QByteArray("https://evil.example") << 403;
        // Browsers send the word "null" for pages without an origin of their own, such as
        // sandboxed frames. It is a value that matches nothing, not a missing header.
        QTest::newRow("opaque origin") << QByteArray("POST") << QByteArray("127.0.0.1:9400") << QByteArray("null")
                                       << 403;
        // The Origin of a plain GET is not checked, so the foreign site that gets 403 for a POST
        // above passes here.
        QTest::newRow("foreign origin of a GET")
            << QByteArray("GET") << QByteArray("127.0.0.1:9400") << QByteArray("https://evil.example") << 0;
        // An origin is compared whole: scheme, host and port.
        QTest::newRow("same host, other port")
            << QByteArray("POST") << QByteArray("127.0.0.1:9400") << QByteArray("http://127.0.0.1:8080") << 403;
        QTest::newRow("localhost, other port")
            << QByteArray("POST") << QByteArray("localhost:9400") << QByteArray("http://localhost:3000") << 403;
        QTest::newRow("other scheme") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                      << QByteArray("https://127.0.0.1:9400") << 403;
        QTest::newRow("cloud host, other scheme") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                                  << QByteArray("http://ws-1.gateway.example.test") << 403;
        QTest::newRow("cloud host, other port") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                                << QByteArray("https://ws-1.gateway.example.test:8443") << 403;
        // 443 is the default port of https, so written out or left out it is the same origin. 8443
        // in the row above is another one.
        QTest::newRow("cloud host, its port written out") << QByteArray("POST") << QByteArray("127.0.0.1:9400")
                                                          << QByteArray("https://ws-1.gateway.example.test:443") << 0;
        // Neither side gives a port, so both mean the default of http, and the host is compared
        // without regard to case.
        QTest::newRow("own host without port")
            << QByteArray("POST") << QByteArray("localhost") << QByteArray("http://LOCALHOST") << 0;
        QTest::newRow("IPv6 page") << QByteArray("POST") << QByteArray("[::1]:9400") << QByteArray("http://[::1]:9400")
                                   << 0;
        // WebSocket upgrades follow the same rule.
        QTest::newRow("upgrade from another port")
            << QByteArray("UPGRADE") << QByteArray("127.0.0.1:9400") << QByteArray("http://127.0.0.1:8080") << 403;
        // An upgrade is a GET too, but browsers let a page open a WebSocket to another site. That
        // is why its Origin is checked although that of a plain GET is not.
        QTest::newRow("upgrade from the own page")
            << QByteArray("UPGRADE") << QByteArray("127.0.0.1:9400") << QByteArray("http://127.0.0.1:9400") << 0;
    }
    void requestGuard()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        // The settings are kept in memory, so the test neither reads nor changes stored
        // preferences, and each row starts from an empty store.
        platform::MemoryPreferenceStore preferences;
        RemoteDevelopmentConfigService config(preferences);
        // Each change is awaited before the next, so that all three settings are in place when
        // fromConfig reads them. They are what makes ws-1.gateway.example.test a known host and
        // its https address an accepted origin.
        awaitTask(config.setNetworkAccess(RemoteDevelopmentNetworkAccess::cloud));
        awaitTask(config.setCloudPublicHostname(QStringLiteral("ws-1.gateway.example.test")));
        awaitTask(config.setCloudOverviewUrl(QStringLiteral("https://ws-1.gateway.example.test/")));
        QList<QPair<QByteArray, QByteArray>> headers;
        // The marker leaves the header out altogether, which is a different case from a Host with
        // an empty value.
        if (host != "<none>")
            headers.append({ "Host", host });
        if (!origin.isEmpty())
            headers.append({ "Origin", origin });
        if (method == "UPGRADE") {
            method = "GET";
            headers.append({ QByteArray("Upgrade"), QByteArray("websocket") });
        }
        // refusal() gives the response to send instead of serving the request, or nothing when the
        // request may go on. The next check writes that second case as status 0.
        const std::optional<net::HttpResponse> refusal
            = AgentRequestGuard::fromConfig(config).refusal(request(method, "/", headers));
        QCOMPARE(refusal ? refusal->status : 0, status);
    }
};

CORVANE_TEST_MAIN(TestAgentRoutes)
#include "tst_workspace_agent_routes.moc"
