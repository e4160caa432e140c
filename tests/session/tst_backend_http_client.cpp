// The backend client's limits: redirects stay within their origin, every
// call has a total deadline, and answer bodies have a size cap.

#include "fakes/http/fake_http_peer.h"
#include "session/backend_http_client.h"
#include "session/backend_transport_error.h"
#include "support/await_task.h"
#include "support/network_threads.h"
#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using session::BackendHttpClient;
using session::BackendTransportError;

namespace {

// A raw server for answers a well-behaved peer never gives: it writes the
// head and then the body one byte per interval (a drip), or the whole body
// at once followed by the end of the connection (no Content-Length).
class RawAnswerServer final : public QTcpServer {
public:
    // With the default interval of 0 ms the body goes out at once and the connection closes. A
    // positive interval starts the drip instead, and the body argument is then not sent.
    RawAnswerServer(QByteArray head, QByteArray body, std::chrono::milliseconds dripInterval = 0ms)
        : m_head(std::move(head))
        , m_body(std::move(body))
        , m_dripInterval(dripInterval)
    {
        connect(this, &QTcpServer::newConnection, this, &RawAnswerServer::answer);
        // No port is given, so the system picks a free one; url() reads it back through
        // serverPort(), so it is valid only after this call.
        listen(QHostAddress::LocalHost);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/data").arg(serverPort())); }

private:
    void answer()
    {
        // One newConnection signal can stand for several waiting connections, so the loop takes
        // them until none is left and the call returns null.
        while (QTcpSocket* socket = nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // A request can arrive in several pieces, each with its own readyRead. The
                // property on the socket makes sure the head is written once per connection.
                if (socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                socket->write(m_head);
                if (m_dripInterval == 0ms) {
                    socket->write(m_body);
                    // Closes only after the pending bytes are written, so the whole body still
                    // goes out. Without a Content-Length this close is what marks the end of the
                    // body.
                    socket->disconnectFromHost();
                    return;
                }
                // The timer belongs to the socket, so the drip stops when the socket is destroyed.
                auto* drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                drip->start(m_dripInterval);
            });
        }
    }

    QByteArray m_head;
    QByteArray m_body;
    std::chrono::milliseconds m_dripInterval;
};

// Builds a redirect with an empty body and an absolute, percent-encoded Location, so the target's
// port decides whether it stays within the origin.
net::HttpResponse redirectTo(int status, const QUrl& location)
{
    net::HttpResponse response = net::HttpResponse::text(status, QString());
    response.headers.append({ "Location", location.toEncoded() });
    return response;
}

} // namespace

class TestBackendHttpClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crossOriginRedirectCarriesNoCredential_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        // The statuses differ in what a client that follows them would send on: 307 and 308 repeat
        // the method and the body, here the form with the refresh token, while 303 turns the POST
        // into a GET, which could still carry the headers.
        QTest::newRow("GET with a bearer, 302") << QByteArray("GET") << 302;
        QTest::newRow("token form, 307") << QByteArray("POST") << 307;
        QTest::newRow("token form, 308") << QByteArray("POST") << 308;
        QTest::newRow("token form, 303") << QByteArray("POST") << 303;
    }
    void crossOriginRedirectCarriesNoCredential()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        FakeHttpPeer backend;
        FakeHttpPeer elsewhere; // another port of the same host: another origin
        // Answers whatever a followed redirect would ask for with a 200, so following it would end
        // in a normal answer and also fail the exception check below.
        elsewhere.routePrefix("*", QStringLiteral("/"), [](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
            co_return net::HttpResponse::text(200, QStringLiteral("{}"));
        });
        backend.reply("*", QStringLiteral("/call"), redirectTo(status, elsewhere.url(QStringLiteral("/stolen"))));

        BackendHttpClient client(5s);
        const BackendHttpClient::Headers headers { { "Authorization", "Bearer secret-bearer" },
            { "Content-Type", "application/x-www-form-urlencoded" } };
        const QByteArray form
            = method == "POST" ? QByteArray("grant_type=refresh_token&refresh_token=rt-1") : QByteArray();
        QVERIFY_THROWS_EXCEPTION(
            BackendTransportError, awaitTask(client.send(method, backend.url(QStringLiteral("/call")), headers, form)));
        // The backend saw the call exactly once: the refused redirect is not tried again.
        QCOMPARE(backend.requestCount(), 1);
        // Keeps the event loop running a little longer, so that a request sent late to the other
        // origin would still be counted.
        QTest::qWait(50);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void sameOriginRedirectIsFollowedWithItsHeaders()
    {
        FakeHttpPeer backend;
        backend.reply("GET", QStringLiteral("/old"), redirectTo(302, backend.url(QStringLiteral("/new"))));
        backend.reply("GET", QStringLiteral("/new"), net::HttpResponse::text(200, QStringLiteral("moved")));
        BackendHttpClient client(5s);
        const session::BackendAnswer answer
            = awaitTask(client.send("GET", backend.url(QStringLiteral("/old")), { { "Authorization", "Bearer b-1" } }));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QByteArray("moved"));
        // The answer's body has already shown that /new was reached, so the list has a first entry
        // here.
        QCOMPARE(backend.requests("GET", QStringLiteral("/new")).constFirst().header("authorization"),
            QByteArray("Bearer b-1"));
    }

    void aDrippingAnswerEndsAtTheDeadline()
    {
        // One byte every 50 ms restarts any idle timer; the deadline counts
        // from the start of the call.
        RawAnswerServer drip("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", {}, 50ms);
        BackendHttpClient client(400ms);
        // At one byte per 50 ms, 100000 bytes take 5000 s. The bound of 20 s is far above the 400
        // ms deadline to leave room for a slow machine, yet far below the full drip.
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(BackendTransportError, awaitTask(client.send("GET", drip.url(), {})));
        // The answer would drip on for more than an hour.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    }

    void answerBodiesAreCapped_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("accepted");
        // The test replaces %1 with the row's body size, so the announced length matches the body
        // sent.
        const QByteArray withLength = "HTTP/1.1 200 OK\r\nContent-Length: %1\r\n\r\n";
        // The cap is inclusive: with a limit of 4096 a body of 4096 bytes passes and one of 4097
        // fails.
        QTest::newRow("at the cap") << withLength << 4096 << true;
        QTest::newRow("over the cap, announced") << withLength << 4097 << false;
        // This head has no %1 and announces no length, so the client can notice the excess only by
        // counting the bytes as they arrive.
        QTest::newRow("over the cap, unannounced")
            << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") << 64 * 1024 << false;
    }
    void answerBodiesAreCapped()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, bodyBytes);
        QFETCH(bool, accepted);
        RawAnswerServer server(
            QByteArray(head).replace("%1", QByteArray::number(bodyBytes)), QByteArray(bodyBytes, 'b'));
        BackendHttpClient client(5s, 4096);
        if (accepted) {
            QCOMPARE(awaitTask(client.send("GET", server.url(), {})).body.size(), bodyBytes);
        } else {
            QVERIFY_THROWS_EXCEPTION(BackendTransportError, awaitTask(client.send("GET", server.url(), {})));
        }
    }

    // The client's network manager, and with it Qt's network thread of it,
    // goes with the last of the client and its requests, with no further turn
    // of the event loop: none comes when the app ends, and a thread left
    // running crashes the process at its exit.
    void theNetworkThreadEndsWithTheClientAndItsRequests_data()
    {
        QTest::addColumn<bool>("clientGoesFirst");
        QTest::newRow("the client goes after the answer") << false;
        QTest::newRow("the client goes while its request runs") << true;
    }
    void theNetworkThreadEndsWithTheClientAndItsRequests()
    {
        QFETCH(bool, clientGoesFirst);
        FakeHttpPeer backend;
        backend.reply("GET", QStringLiteral("/ping"), net::HttpResponse::text(200, QStringLiteral("pong")));
        // Threads that already run, such as those of other tests, are subtracted later, so only
        // the ones started from here on count.
        const QSet<qint64> before = networkThreads();

        auto client = std::make_unique<BackendHttpClient>(5s);
        // A QCoro task starts when it is called, not when it is awaited, so the request is already
        // under way when the client may be reset below.
        QCoro::Task<session::BackendAnswer> call = client->send("GET", backend.url(QStringLiteral("/ping")), {});
        if (clientGoesFirst)
            client.reset();
        QCOMPARE(awaitTask(std::move(call)).body, QByteArray("pong"));
        if (client) {
            // Checked only while the client lives: if it went first, its thread may already have
            // ended with the answer.
            QCOMPARE(networkThreads().subtract(before).size(), 1);
            client.reset();
        }
        // The set holds new threads still running at this moment; if they are gone already it is
        // empty. The limit of 5 s gives a thread that is still ending time to do so.
        QVERIFY(waitForThreadsToEnd(networkThreads().subtract(before), 5s));
    }

    void theDefaultCapIs16MiB() { QCOMPARE(BackendHttpClient::defaultMaxAnswerBytes, 16 * 1024 * 1024); }
};

CORVANE_TEST_MAIN(TestBackendHttpClient)
#include "tst_backend_http_client.moc"
