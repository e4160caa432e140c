/*
 * Checks a fake HTTP peer from the client's side, with real requests sent through a
 * QNetworkAccessManager. The cases cover which route answers a request, what is recorded about it,
 * and answers held back by a gate, including one whose peer is destroyed meanwhile. Replies are
 * awaited by running the event loop, and a gate is opened only after the route is seen waiting at
 * it.
 */
#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"
#include "support/test_environment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace corvane;
using namespace corvane::testing;
using net::HttpRequest;
using net::HttpResponse;

namespace {

// The body carries a name, so a test can tell from the answer which route gave it.
HttpResponse named(const QString& name)
{
    return HttpResponse::text(200, name);
}

} // namespace

class TestFakeHttpPeer : public QObject {
    Q_OBJECT

    QNetworkReply* send(const QByteArray& method, const QUrl& url, const QByteArray& body = {})
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
        return m_network.sendCustomRequest(request, method, body);
    }

    // Gives status and body as one value, such as "200 quick". The wait is skipped for a finished
    // reply, whose signal would not come again. The reply is handed to deleteLater, which acts
    // only once control is back in the event loop, so reading it here still works, but callers
    // must not use it afterwards.
    static QByteArray finish(QNetworkReply* reply)
    {
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(5000);
        reply->deleteLater();
        return QByteArray::number(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) + ' '
            + reply->readAll();
    }

    QNetworkAccessManager m_network;

private Q_SLOTS:
    // Each row is one request against the same set of routes, with the status and body it must
    // get.
    void routeTable_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("exact") << QByteArray("GET") << "/api/items" << QByteArray("200 exact");
        QTest::newRow("exact wins over prefix") << QByteArray("POST") << "/api/items" << QByteArray("200 any method");
        QTest::newRow("longest prefix") << QByteArray("GET") << "/api/items/7" << QByteArray("200 items prefix");
        QTest::newRow("shorter prefix") << QByteArray("GET") << "/api/other" << QByteArray("200 api prefix");
        // The prefix routes are registered for GET alone, so a DELETE under /api/ finds none.
        QTest::newRow("prefix for one method") << QByteArray("DELETE") << "/api/other" << QByteArray("404 Not Found");
        QTest::newRow("decoded path") << QByteArray("GET") << "/with%20space" << QByteArray("200 space");
        QTest::newRow("no route") << QByteArray("GET") << "/nothing" << QByteArray("404 Not Found");
    }
    void routeTable()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        FakeHttpPeer peer;
        peer.reply("GET", QStringLiteral("/api/items"), named(QStringLiteral("replaced")));
        // Registering the same method and path again replaces the first answer: the "exact" row
        // would otherwise get "replaced".
        peer.reply("GET", QStringLiteral("/api/items"), named(QStringLiteral("exact")));
        // This comes after the GET route for the same path, yet GET still gets "exact": the named
        // method beats the wildcard, whatever the order.
        peer.reply("*", QStringLiteral("/api/items"), named(QStringLiteral("any method")));
        peer.routePrefix("GET", QStringLiteral("/api/"),
            [](HttpRequest) -> QCoro::Task<HttpResponse> { co_return named(QStringLiteral("api prefix")); });
        // /api/items/7 matches both prefixes and the longer one must win; /api/items has no
        // trailing slash and does not match this one.
        peer.routePrefix("GET", QStringLiteral("/api/items/"),
            [](HttpRequest) -> QCoro::Task<HttpResponse> { co_return named(QStringLiteral("items prefix")); });
        peer.reply("GET", QStringLiteral("/with space"), named(QStringLiteral("space")));
        QCOMPARE(finish(send(method, peer.url(path))), answer);
    }

    void recordsRequests()
    {
        FakeHttpPeer peer;
        QCOMPARE(peer.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(peer.port())));
        // The spy has to exist before the first request, or the signal for it is missed.
        QSignalSpy received(&peer, &FakeHttpPeer::requestReceived);
        // Finishing each request before sending the next fixes the order that first() and
        // lastRequest() rely on.
        finish(send("POST", peer.url(QStringLiteral("/token?x=1")), "grant_type=code"));
        finish(send("GET", peer.url(QStringLiteral("/other"))));
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.first().first().value<HttpRequest>().path, QStringLiteral("/token"));

        QCOMPARE(peer.requestCount(), 2);
        const QList<HttpRequest> posts = peer.requests("POST", QStringLiteral("/token"));
        QCOMPARE(posts.size(), 1);
        // The target keeps the query as it was sent, while the path used for the lookup has none.
        QCOMPARE(posts.first().target, QByteArray("/token?x=1"));
        QCOMPARE(posts.first().body, QByteArray("grant_type=code"));
        QCOMPARE(posts.first().header("content-type"), QByteArray("text/plain"));
        QCOMPARE(peer.requests("*", QStringLiteral("/other")).size(), 1);
        QCOMPARE(peer.lastRequest().path, QStringLiteral("/other"));
        peer.clearRequests();
        QCOMPARE(peer.requestCount(), 0);
        // With nothing recorded, lastRequest gives a request with an empty method.
        QVERIFY(peer.lastRequest().method.isEmpty());
    }

    void heldAnswers()
    {
        FakeHttpPeer peer;
        AnswerGate gate;
        peer.route("GET", QStringLiteral("/held"), [&gate](HttpRequest request) -> QCoro::Task<HttpResponse> {
            co_await gate.wait();
            co_return named(request.path);
        });
        peer.reply("GET", QStringLiteral("/quick"), named(QStringLiteral("quick")));

        QNetworkReply* held = send("GET", peer.url(QStringLiteral("/held")));
        // Makes sure the route is suspended at the gate before the second request goes out.
        QTRY_COMPARE(gate.waiting(), 1);
        // A held answer must not block other requests to the same peer.
        QCOMPARE(finish(send("GET", peer.url(QStringLiteral("/quick")))), QByteArray("200 quick"));
        QVERIFY(!held->isFinished());
        gate.open();
        QCOMPARE(finish(held), QByteArray("200 /held"));
    }

    // The held route answers after its peer has gone: its answer goes
    // nowhere, and everything that carried it ends (the route is released
    // once the last step after it has run).
    void peerGoesAwayWhileAnAnswerIsHeld()
    {
        auto peer = std::make_unique<FakeHttpPeer>();
        AnswerGate gate;
        bool answered = false;
        auto routeAlive = std::make_shared<int>(0);
        // Taken before the move below empties routeAlive. From then on the route's closure owns
        // the value, so this pointer expires when the last copy of the closure is gone.
        const std::weak_ptr<int> route = routeAlive;
        peer->route("GET", QStringLiteral("/held"),
            [&gate, &answered, routeAlive = std::move(routeAlive)](HttpRequest) -> QCoro::Task<HttpResponse> {
                co_await gate.wait();
                answered = true;
                co_return named(QStringLiteral("late"));
            });
        QNetworkReply* reply = send("GET", peer->url(QStringLiteral("/held")));
        QTRY_COMPARE(gate.waiting(), 1);
        // Destroys the peer while its route is still suspended at the gate.
        peer.reset();
        QSignalSpy(reply, &QNetworkReply::finished).wait(5000);
        QVERIFY(reply->isFinished());
        // The client sees a failed request, not an answer.
        QVERIFY(reply->error() != QNetworkReply::NoError);
        reply->deleteLater();
        // The suspended coroutine reaches its captures through the closure, so the closure has to
        // outlive the peer until the coroutine has ended.
        QVERIFY(!route.expired());
        gate.open();
        // The release may take further turns of the event loop, hence the repeated check.
        QTRY_VERIFY(route.expired());
        // Shows that the route ran on past the gate and was not just dropped while suspended.
        QVERIFY(answered);
    }
};

CORVANE_TEST_MAIN(TestFakeHttpPeer)
#include "tst_fake_http_peer.moc"
