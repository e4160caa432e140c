/*
 * Drives HttpClient against peers on the loopback interface and checks what it sends, how it reads
 * answers, how it keeps connections and how it fails. Well-formed exchanges run on a FakeHttpPeer
 * with routes or fixed replies, while answers that need exact bytes or a chosen moment of closing
 * come from the scripted peer defined here. Most tests await fetch(), which gives the whole answer
 * or throws HttpClientError; those about pausing and readers call start() and hold the exchange
 * themselves. Peer, client and gate are locals of the test, so no connection outlives it. A
 * request held at a gate has to be let go before its test returns.
 */
#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"
#include "support/await_task.h"
#include "support/refusing_port.h"
#include "support/test_environment.h"

#include "net/head_writer.h"
#include "net/http_client.h"
#include "net/http_client_error.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using net::HttpClient;
using net::HttpClientError;
using net::HttpClientExchange;
using net::HttpClientRequest;
using net::HttpClientResponse;
using net::HttpRequest;
using net::HttpResponse;

namespace {

// A TCP peer that answers with exact bytes, for answers the HTTP server
// never writes (bodies to the end of the connection, interim answers,
// broken heads, a kept-alive connection that closes). The handler gets each
// request head (and its body) with the number of the request on its
// connection, starting at 0.
class ScriptedPeer final : public QObject {
public:
    using Handler = std::function<void(QTcpSocket* socket, const QByteArray& request, int index)>;

    // The handler runs inside the socket's readyRead, once for each whole request, and may write,
    // close or abort the socket there.
    explicit ScriptedPeer(Handler handler)
        : m_handler(std::move(handler))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                // The buffer and the request number belong to one connection. The lambda below
                // shares them, so they live as long as its connection to the socket.
                auto buffer = std::make_shared<QByteArray>();
                auto index = std::make_shared<int>(0);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, index] {
                    buffer->append(socket->readAll());
                    // One read may bring several requests or part of one: the loop hands over each
                    // whole request and returns to wait for more bytes when the rest is
                    // incomplete.
                    while (true) {
                        const qsizetype end = buffer->indexOf("\r\n\r\n");
                        if (end < 0)
                            return;
                        qsizetype length = end + 4;
                        // The search runs on a lower-case copy, whose offsets are those of the
                        // buffer. A match past the end of the head is in a body and is not taken
                        // as the length.
                        const qsizetype lengthAt = buffer->toLower().indexOf("content-length: ");
                        if (lengthAt >= 0 && lengthAt < end)
                            length += buffer->mid(lengthAt + 16, buffer->indexOf("\r\n", lengthAt) - lengthAt - 16)
                                          .toLongLong();
                        // With a head of 60 bytes, its blank line included, and "Content-Length:
                        // 5", nothing is handed over before 65 bytes are there.
                        if (buffer->size() < length)
                            return;
                        const QByteArray request = buffer->left(length);
                        // The request leaves the buffer and is recorded before the handler runs,
                        // so requests() also holds those whose connection the handler aborts.
                        buffer->remove(0, length);
                        m_requests.append(request);
                        m_handler(socket, request, (*index)++);
                        // After a handler that closes or aborts, what is left in the buffer is not
                        // answered.
                        if (socket->state() != QAbstractSocket::ConnectedState)
                            return;
                    }
                });
                // An abort() in the handler emits disconnected while the readyRead lambda is still
                // running and about to read the socket's state, so the deletion has to wait for
                // the event loop.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // Counts accepted connections, not requests: compared with the size of requests(), it tells
    // reuse from a new connection.
    int connections() const { return m_connections; }
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    QTcpServer m_server;
    Handler m_handler;
    int m_connections = 0;
    QList<QByteArray> m_requests;
};

// Sets no host, so the client's default applies, which the Host check in the first test shows to
// be 127.0.0.1.
HttpClientRequest requestTo(quint16 port, const QByteArray& target, const QByteArray& method = "GET")
{
    HttpClientRequest request;
    request.method = method;
    request.port = port;
    request.target = target;
    return request;
}

// Returns the kind of the error that fetch() throws and, where asked, its message. The body limit
// of 1 MiB is far above what the peers send here, so it does not cause the failure. A request that
// succeeds gives a warning and "aborted", which no caller here expects, so its comparison fails.
HttpClientError::Kind failureOf(HttpClient& client, HttpClientRequest request, QString* message = nullptr)
{
    try {
        awaitTask(client.fetch(std::move(request), 1 << 20));
    } catch (const HttpClientError& error) {
        if (message)
            *message = error.message();
        return error.kind();
    }
    qWarning("the request did not fail");
    return HttpClientError::Kind::aborted;
}

} // namespace

// Each slot builds its own peer and client and leaves nothing to the next. A slot ending in _data
// supplies the rows for the slot of the same name, which runs once for each row.
class TestHttpClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsTheRequestAndReadsTheAnswer()
    {
        FakeHttpPeer peer;
        peer.route("POST", QStringLiteral("/items"), [](HttpRequest request) -> QCoro::Task<HttpResponse> {
            HttpResponse answer = HttpResponse::text(201, QString::fromUtf8(request.body));
            // The same name twice: both values must reach the caller separately and in this order.
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("a=1")));
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("b=2")));
            co_return answer;
        });
        HttpClient client;
        HttpClientRequest request = requestTo(peer.port(), "/items?x=%20y", "POST");
        // The client frames the request: length and connection handling
        // given by the caller are left out.
        request.headers = { { "X-First", "1" }, { "Content-Length", "999" }, { "Transfer-Encoding", "chunked" },
            { "Connection", "close" }, { "X-Second", "2" } };
        request.body = "hello";
        const HttpClientResponse answer = awaitTask(client.fetch(request, 1024));

        QCOMPARE(answer.head.status, 201);
        QCOMPARE(answer.head.reason, QByteArray("Created"));
        QCOMPARE(answer.body, QByteArray("hello"));
        QCOMPARE(answer.head.headerValues("set-cookie"), (QList<QByteArray> { "a=1", "b=2" }));
        const HttpRequest seen = peer.lastRequest();
        QCOMPARE(seen.target, QByteArray("/items?x=%20y"));
        QCOMPARE(seen.header("host"), "127.0.0.1:" + QByteArray::number(peer.port()));
        // The length is that of "hello", not the 999 the caller gave.
        QCOMPARE(seen.header("content-length"), QByteArray("5"));
        QVERIFY(seen.header("transfer-encoding").isEmpty());
        QVERIFY(seen.header("connection").isEmpty());
        // One header comes before the caller's own. The three dropped headers leave no gap:
        // X-Second follows X-First directly, though they stood between the two.
        QCOMPARE(seen.headers.at(1), (QPair<QByteArray, QByteArray>("X-First", "1")));
        QCOMPARE(seen.headers.at(2), (QPair<QByteArray, QByteArray>("X-Second", "2")));
    }

    // The 302 is handed over as an ordinary answer, with its Location for the caller to act on.
    void followsNoRedirect()
    {
        FakeHttpPeer peer;
        peer.reply("GET", QStringLiteral("/old"), { 302, { { "Location", "http://example.test/new" } }, {} });
        HttpClient client;
        const HttpClientResponse answer = awaitTask(client.fetch(requestTo(peer.port(), "/old"), 1024));
        QCOMPARE(answer.head.status, 302);
        QCOMPARE(answer.head.header("location"), QByteArray("http://example.test/new"));
        QCOMPARE(peer.requestCount(), 1);
    }

    void reusesKeptAliveConnections()
    {
        FakeHttpPeer peer;
        peer.reply("GET", QStringLiteral("/a"), HttpResponse::text(200, QStringLiteral("a")));
        HttpClient client;
        // Each fetch is awaited before the next begins, so its connection is idle again when the
        // next one looks for one.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(awaitTask(client.fetch(requestTo(peer.port(), "/a"), 1024)).body, QByteArray("a"));
        QCOMPARE(client.idleConnectionCount(), 1);
        const QList<HttpRequest> requests = peer.requests();
        QCOMPARE(requests.size(), 3);
        // The peer port is the client's own end of the connection: the same port means the same
        // TCP connection.
        QCOMPARE(requests.at(1).peerPort, requests.at(0).peerPort);
        QCOMPARE(requests.at(2).peerPort, requests.at(0).peerPort);

        // Two requests at the same time need two connections; both go back.
        auto first = client.fetch(requestTo(peer.port(), "/a"), 1024);
        auto second = client.fetch(requestTo(peer.port(), "/a"), 1024);
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        // Two and not three: one of the pair takes the connection left idle by the loop, and only
        // the other opens a new one.
        QCOMPARE(client.idleConnectionCount(), 2);
    }

    // A request's parts (a head, then a streamed body) go out at once, not
    // after the peer acknowledged the first: no delay of small writes on the
    // client's connections.
    void connectionsSendSmallWritesAtOnce()
    {
        FakeHttpPeer peer;
        peer.reply("GET", QStringLiteral("/a"), HttpResponse::text(200, QStringLiteral("a")));
        HttpClient client;
        awaitTask(client.fetch(requestTo(peer.port(), "/a"), 1024));
        // Finds the kept-alive connection through the object tree, so it relies on the client's
        // sockets being its descendants.
        const QList<QTcpSocket*> sockets = client.findChildren<QTcpSocket*>();
        QCOMPARE(sockets.size(), 1);
        QCOMPARE(sockets.first()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }

    void refusesRequestsThatWouldBreakTheHead_data()
    {
        // Each row spoils one part of the request and keeps the other parts valid, so a refusal
        // can only come from that part.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("CR LF in a value")
            << QByteArray("GET") << QByteArray("/") << QByteArray("X-A") << QByteArray("1\r\nX-Injected: 2");
        QTest::newRow("LF in a value") << QByteArray("GET") << QByteArray("/") << QByteArray("X-A")
                                       << QByteArray("1\nX-Injected: 2");
        // The octal escape takes three digits at most, so the bytes are "1", NUL and "2". The
        // explicit size of 3 is needed because a C string would end at the NUL.
        QTest::newRow("NUL in a value") << QByteArray("GET") << QByteArray("/") << QByteArray("X-A")
                                        << QByteArray("1\0002", 3);
        QTest::newRow("blank in a name") << QByteArray("GET") << QByteArray("/") << QByteArray("X A")
                                         << QByteArray("1");
        QTest::newRow("colon in a name") << QByteArray("GET") << QByteArray("/") << QByteArray("X:A")
                                         << QByteArray("1");
        QTest::newRow("CR LF in a name") << QByteArray("GET") << QByteArray("/") << QByteArray("X\r\nA")
                                         << QByteArray("1");
        QTest::newRow("empty name") << QByteArray("GET") << QByteArray("/") << QByteArray() << QByteArray("1");
        // Placed straight after the host and port, this target would turn them into the user part
        // of a URL and make the name behind the "@" the host.
        QTest::newRow("another host") << QByteArray("GET") << QByteArray("@evil.test/x") << QByteArray("X-A")
                                      << QByteArray("1");
        QTest::newRow("absolute target") << QByteArray("GET") << QByteArray("http://evil.test/") << QByteArray("X-A")
                                         << QByteArray("1");
        // Blanks separate the three parts of a request line, so one inside the target or the
        // method would shift the parts after it.
        QTest::newRow("blank in the target")
            << QByteArray("GET") << QByteArray("/a b") << QByteArray("X-A") << QByteArray("1");
        QTest::newRow("CR LF in the target")
            << QByteArray("GET") << QByteArray("/a\r\nX-B: 1") << QByteArray("X-A") << QByteArray("1");
        QTest::newRow("blank in the method")
            << QByteArray("GE T") << QByteArray("/") << QByteArray("X-A") << QByteArray("1");
    }
    void refusesRequestsThatWouldBreakTheHead()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        FakeHttpPeer peer;
        HttpClient client;
        HttpClientRequest request = requestTo(peer.port(), target, method);
        request.headers = { { name, value } };
        try {
            // The refusal is thrown by start() itself, before there is an exchange to wait for.
            client.start(request);
            QFAIL("the request was sent");
        } catch (const HttpClientError& error) {
            QCOMPARE(error.kind(), HttpClientError::Kind::invalidRequest);
        }
        // Gives a request that went out all the same the time to arrive, so that the count of 0
        // means something.
        QTest::qWait(20);
        QCOMPARE(peer.requestCount(), 0);
    }

    void reportsARefusedConnection()
    {
        const RefusingPort closed;
        HttpClient client;
        QString message;
        QCOMPARE(failureOf(client, requestTo(closed.port(), "/"), &message), HttpClientError::Kind::connectFailed);
        QCOMPARE(message, QStringLiteral("Connection refused"));
    }

    void limitsTheWaitForTheHead()
    {
        FakeHttpPeer peer;
        AnswerGate gate;
        // The route holds its answer at the gate, so the connection is accepted and the request
        // taken, but no byte of a head comes back.
        peer.route("GET", QStringLiteral("/slow"), [&gate](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_await gate.wait();
            co_return HttpResponse::text(200, QStringLiteral("late"));
        });
        HttpClient client;
        HttpClientRequest request = requestTo(peer.port(), "/slow");
        request.headTimeout = 100ms;
        QString message;
        QCOMPARE(failureOf(client, request, &message), HttpClientError::Kind::timedOut);
        QCOMPARE(message, QStringLiteral("No answer within 100 ms."));
        // The held route refers to the gate on this stack, so it is released and given time to end
        // before gate and peer are destroyed.
        gate.open();
        QTest::qWait(50); // the held route finishes
    }

    void limitsAStalledBody()
    {
        // The head is complete and 3 of the 10 declared bytes come, then nothing, with the
        // connection left open. The wait for the head is over by then, so the limit between body
        // bytes is the one that ends the request.
        ScriptedPeer peer([](QTcpSocket* socket, const QByteArray&, int) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        });
        HttpClient client;
        HttpClientRequest request = requestTo(peer.port(), "/");
        request.bodyIdleTimeout = 100ms;
        QString message;
        QCOMPARE(failureOf(client, request, &message), HttpClientError::Kind::timedOut);
        QCOMPARE(message, QStringLiteral("The answer stalled for 100 ms."));
    }

    void readsEveryFormOfBody_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Whether the connection is idle in the client afterwards, ready for another request.
        QTest::addColumn<bool>("kept");
        QTest::newRow("length") << QByteArray("GET") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc")
                                << 200 << QByteArray("abc") << true;
        // Chunks of 3 and 2 bytes, then the empty chunk that ends the body: "abc" and "de" give
        // the 5 bytes "abcde".
        QTest::newRow("chunked") << QByteArray("GET")
                                 << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")
                                 << 200 << QByteArray("abcde") << true;
        // Without a length or chunks only the close marks the end of the body, so this connection
        // cannot be used again.
        QTest::newRow("to the end of the connection")
            << QByteArray("GET") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it") << 200
            << QByteArray("all of it") << false;
        // The length describes what a GET would bring. A client that waited for those 50 bytes
        // would stall, and the connection could not be kept.
        QTest::newRow("HEAD with a length")
            << QByteArray("HEAD") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n") << 200 << QByteArray()
            << true;
        QTest::newRow("no content") << QByteArray("DELETE") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 204
                                    << QByteArray() << true;
        // Answers 100 and 103 are passed over with their headers, and the 200 behind them is the
        // one returned.
        QTest::newRow("interim answer first")
            << QByteArray("GET")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                          "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
            << 200 << QByteArray("ok") << true;
        // The length ends the body here, but HTTP/1.0 closes by default, so the connection is not
        // kept.
        QTest::newRow("HTTP/1.0") << QByteArray("GET") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok")
                                  << 200 << QByteArray("ok") << false;
    }
    void readsEveryFormOfBody()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        ScriptedPeer peer([answer](QTcpSocket* socket, const QByteArray&, int) {
            socket->write(answer);
            // Only the rows that expect no kept connection are closed by the peer.
            // disconnectFromHost() sends what is still to be written first, so the body arrives
            // whole.
            if (answer.contains("Connection: close") || answer.startsWith("HTTP/1.0"))
                socket->disconnectFromHost();
        });
        HttpClient client;
        const HttpClientResponse received = awaitTask(client.fetch(requestTo(peer.port(), "/", method), 1024));
        QCOMPARE(received.head.status, status);
        QCOMPARE(received.body, body);
        QCOMPARE(client.idleConnectionCount(), kept ? 1 : 0);
    }

    void reportsBrokenAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The kind is passed as an int, which test data and comparisons take without anything
        // declared for the enum.
        QTest::addColumn<int>("kind");
        // The blank line makes this a finished head, so it fails for its content and not because
        // the connection ends.
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n")
                                  << int(HttpClientError::Kind::malformedAnswer);
        // A 1xx status as well, but it ends HTTP on the connection and the client asked for no
        // upgrade, so it is an error and not passed over like 100 or 103.
        QTest::newRow("protocol switch") << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n"
                                                       "Connection: upgrade\r\n\r\n")
                                         << int(HttpClientError::Kind::malformedAnswer);
        // Only 3 of 10 bytes come before the close: a body cut short is an error, not a shorter
        // answer.
        QTest::newRow("closed in the body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")
                                            << int(HttpClientError::Kind::connectionClosed);
        QTest::newRow("closed in the head")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << int(HttpClientError::Kind::connectionClosed);
        QTest::newRow("closed without answer") << QByteArray() << int(HttpClientError::Kind::connectionClosed);
        // Well formed and complete, with 70 KiB in one header: the size of the head is all that is
        // wrong with it.
        QTest::newRow("head too large") << "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n"
                                        << int(HttpClientError::Kind::malformedAnswer);
    }
    void reportsBrokenAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, kind);
        ScriptedPeer peer([answer](QTcpSocket* socket, const QByteArray&, int) {
            socket->write(answer);
            // Every row closes after its bytes, so the kind has to tell an answer that broke the
            // rules from one that merely ended too soon.
            socket->disconnectFromHost();
        });
        HttpClient client;
        QCOMPARE(int(failureOf(client, requestTo(peer.port(), "/"))), kind);
        QCOMPARE(client.idleConnectionCount(), 0);
    }

    void limitsTheBodyOfAWholeAnswer()
    {
        FakeHttpPeer peer;
        // The body of 5000 bytes exceeds the limit of 4096 given to fetch(), which then throws
        // rather than return a part.
        peer.reply("GET", QStringLiteral("/big"), HttpResponse::text(200, QString(5000, QLatin1Char('x'))));
        HttpClient client;
        try {
            awaitTask(client.fetch(requestTo(peer.port(), "/big"), 4096));
            QFAIL("the answer was taken");
        } catch (const HttpClientError& error) {
            QCOMPARE(error.kind(), HttpClientError::Kind::answerTooLarge);
        }
    }

    // The peer ends a kept-alive connection just as the next request goes
    // out: a GET goes again on a new connection, a POST fails.
    void repeatsAnIdempotentRequestOnAClosedKeptAliveConnection()
    {
        // The index counts within one connection, so every connection answers its first request
        // and is aborted at its second.
        ScriptedPeer peer([](QTcpSocket* socket, const QByteArray&, int index) {
            if (index == 0)
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            else
                socket->abort();
        });
        HttpClient client;
        QCOMPARE(awaitTask(client.fetch(requestTo(peer.port(), "/"), 64)).body, QByteArray("ok"));
        // This GET goes out on the kept connection as its request 1 and is aborted, then goes
        // again as request 0 of a new one.
        QCOMPARE(awaitTask(client.fetch(requestTo(peer.port(), "/"), 64)).body, QByteArray("ok"));
        QCOMPARE(peer.connections(), 2);
        // One request from the first fetch and two from the second, the aborted one included.
        QCOMPARE(peer.requests().size(), 3);

        // The POST takes the connection the repeated GET left idle, is aborted there as request 1
        // and is not sent again, so the count of connections stays at 2.
        QCOMPARE(failureOf(client, requestTo(peer.port(), "/", "POST")), HttpClientError::Kind::connectionClosed);
        QCOMPARE(peer.connections(), 2);
    }

    void dropsIdleConnectionsAfterTheirTime()
    {
        FakeHttpPeer peer;
        peer.reply("GET", QStringLiteral("/"), HttpResponse::text(200, QStringLiteral("ok")));
        HttpClient client(HttpClient::Options { .idleTimeout = 50ms });
        awaitTask(client.fetch(requestTo(peer.port(), "/"), 64));
        QCOMPARE(client.idleConnectionCount(), 1);
        // Nothing else is requested meanwhile: the client has to drop the connection by its own
        // timer. The two seconds are only the most the test waits for the 50 ms to take effect.
        QTRY_COMPARE_WITH_TIMEOUT(client.idleConnectionCount(), 0, 2000);
    }

    // The reader pauses: the connection stops reading, the peer's writes
    // back up, and nothing is lost once it resumes.
    void holdsThePeerBackWhilePaused()
    {
        // 48 MiB is meant to be far more than the system's socket buffers hold, so most of it has
        // to stay with the peer while the client does not read.
        const qsizetype total = 48 * 1024 * 1024;
        // The peer's socket deletes itself once disconnected. The guarded pointer then turns null
        // instead of dangling.
        QPointer<QTcpSocket> peerSocket;
        ScriptedPeer peer([&peerSocket, total](QTcpSocket* socket, const QByteArray&, int) {
            peerSocket = socket;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(total) + "\r\n\r\n");
            // The socket queues all of it in its own memory, and bytesToWrite() tells how much the
            // system has not taken yet.
            socket->write(QByteArray(total, 'z'));
        });
        HttpClient client;
        const std::unique_ptr<HttpClientExchange> exchange = client.start(requestTo(peer.port(), "/"));
        qsizetype received = 0;
        // Pauses from inside the delivery of the first chunk, and again at any later one, so that
        // little more than that can come in.
        connect(
            exchange.get(), &HttpClientExchange::bodyReceived, this, [&received, &exchange](const QByteArray& chunk) {
                received += chunk.size();
                exchange->pause();
            });
        QSignalSpy finished(exchange.get(), &HttpClientExchange::finished);
        QTRY_VERIFY(received > 0);
        QTest::qWait(200);
        // In 200 ms an unpaused client could take far more than 64 KiB over loopback, so a pause
        // that did not hold would show here.
        QVERIFY(received <= 64 * 1024);
        QVERIFY(peerSocket);
        // More than 24 MiB still waits in the peer: the client stopped reading its socket and did
        // not collect the body out of sight.
        QVERIFY(peerSocket->bytesToWrite() > total / 2);

        // The pausing handler has to go before resume(), or the next chunk would pause the
        // exchange again and it would not finish.
        disconnect(exchange.get(), &HttpClientExchange::bodyReceived, this, nullptr);
        connect(exchange.get(), &HttpClientExchange::bodyReceived, this,
            [&received](const QByteArray& chunk) { received += chunk.size(); });
        exchange->resume();
        QVERIFY(finished.wait(corvane::testing::conditionWaitMs));
        // The total includes the chunks taken before the pause, so a byte lost or delivered twice
        // at the change would show.
        QCOMPARE(received, total);
    }

    // The reader takes the body and the end; the signals still come for
    // everyone else.
    void aReaderTakesTheBodyAndTheEndBesideTheSignals()
    {
        FakeHttpPeer peer;
        peer.route("GET", QStringLiteral("/body"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::text(200, QString(100 * 1024, QLatin1Char('r')));
        });
        // Gathers the body and counts the ends, so that a second call of onEnded() would be
        // noticed.
        struct Reader final : HttpClientExchange::Reader {
            QByteArray body;
            int ends = 0;
            void onBody(const QByteArray& chunk) override { body += chunk; }
            void onEnded() override { ++ends; }
        } reader;
        HttpClient client;
        const std::unique_ptr<HttpClientExchange> exchange = client.start(requestTo(peer.port(), "/body"));
        // The exchange is given a plain pointer. The reader is declared before it and so is
        // destroyed after it. It is set before the event loop runs again, ahead of the first
        // chunk.
        exchange->setReader(&reader);
        qsizetype signalled = 0;
        connect(exchange.get(), &HttpClientExchange::bodyReceived, this,
            [&signalled](const QByteArray& chunk) { signalled += chunk.size(); });
        QSignalSpy ended(exchange.get(), &HttpClientExchange::ended);
        QVERIFY(ended.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(reader.body, QByteArray(100 * 1024, 'r'));
        // The signal carries the same 102,400 bytes as the reader got: neither takes them from the
        // other.
        QCOMPARE(signalled, 100 * 1024);
        QCOMPARE(reader.ends, 1);
        QCOMPARE(ended.count(), 1);
    }

    // A head larger than expected grows its buffer and loses nothing.
    void aHeadWriterGrowsPastTheExpectedSize()
    {
        // The expected size is 4 bytes and the first piece alone has 9, so the buffer must grow at
        // once, and again for the 300 bytes further on.
        net::HeadWriter writer(4);
        writer << "HTTP/1.1 " << 'x';
        // A negative number of 13 digits, beyond what 32 bits hold: sign and digits must all come
        // out.
        writer.writeDecimal(-1234567890123);
        writer << QByteArray(300, 'h') << "\r\n";
        QCOMPARE(writer.take(), "HTTP/1.1 x-1234567890123" + QByteArray(300, 'h') + "\r\n");
    }

    void failsRunningExchangesWhenClosed()
    {
        FakeHttpPeer peer;
        AnswerGate gate;
        peer.route("GET", QStringLiteral("/held"), [&gate](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_await gate.wait();
            co_return HttpResponse::text(200, QStringLiteral("late"));
        });
        // Held by pointer so that the test can destroy the client while its request is running.
        auto client = std::make_unique<HttpClient>();
        auto pending = client->fetch(requestTo(peer.port(), "/held"), 64);
        // Waits until the route is held, so that the client is destroyed with a request the peer
        // already has and not one still connecting.
        QTRY_COMPARE(gate.waiting(), 1);
        client.reset();
        try {
            // The task outlives its client: it has to end with an error rather than wait for good
            // or touch the destroyed client.
            awaitTask(std::move(pending));
            QFAIL("the request went on");
        } catch (const HttpClientError& error) {
            QCOMPARE(error.kind(), HttpClientError::Kind::aborted);
        }
        gate.open();
        QTest::qWait(50); // the held route finishes
    }
};

CORVANE_TEST_MAIN(TestHttpClient)

#include "tst_http_client.moc"
