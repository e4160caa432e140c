#include "core/qb_logger.h"
#include "core/signal_wait.h"
#include "fakes/http/answer_gate.h"
#include "fakes/http/function_handler.h"
#include "fakes/http/streamed_body_reader.h"
#include "net/http_body_stream.h"
#include "net/http_server.h"
#include "net/open_file_limit.h"
#include "raw_http_client.h"
#include "support/condition_wait.h"
#include "support/system_measures.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <linux/sockios.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using net::HttpBodyStream;
using net::HttpRequest;
using net::HttpResponse;
using net::HttpServer;

Q_DECLARE_METATYPE(std::optional<qint64>)

// The size of the child's pages (http_server_child.cpp).
constexpr qsizetype kChildPageBytes = 4096;

// The child's page of that number.
QByteArray childPage(int number)
{
    QByteArray page = QByteArray::number(number) + '\n';
    page.resize(kChildPageBytes, 'p');
    return page;
}

// The child process of the descriptor and memory tests (a server whose
// open-file limit is low; see http_server_child.cpp), with the test's HOME
// and a PATH of its own (it runs nothing). Its sanitizer keeps a small
// quarantine of freed memory and gives free pages back soon, as a release
// build does, so that its resident memory is the server's.
struct ServerChild {
    QProcess process;
    QByteArray errors;
    QByteArray firstLine; // "port <n>", or "refused <reason>"
    quint16 port = 0;

    // Serves a page (its paths are resident before a measure begins), then
    // resets the child's resident peak: what is resident then, or -1 where
    // the page did not come.
    qint64 residentAfterAPage()
    {
        {
            RawHttpClient warm;
            if (!warm.connectTo(port))
                return -1;
            warm.send(httpGet("/page/7"));
            const auto answer = warm.read();
            if (!answer || answer->body != childPage(7))
                return -1;
        }
        const qint64 pid = process.processId();
        resetResidentPeak(pid);
        return residentBytes(pid, "VmRSS");
    }

    // With an open-file limit, the child's server takes the agent's limits
    // under it (with a connection cap of its own in their place, if given).
    bool start(QObject* context, int retryMinMs, int retryMaxMs, std::optional<int> openFileLimit = std::nullopt,
        std::optional<int> cap = std::nullopt)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), QDir::homePath() + QStringLiteral("/no-programs"));
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=1:allocator_release_to_os_interval_ms=200");
        process.setProcessEnvironment(environment);
        QObject::connect(
            &process, &QProcess::readyReadStandardError, context, [this] { errors += process.readAllStandardError(); });
        QStringList arguments { QString::number(retryMinMs), QString::number(retryMaxMs) };
        if (openFileLimit)
            arguments.append(QString::number(*openFileLimit));
        if (openFileLimit && cap)
            arguments.append(QString::number(*cap));
        process.start(QStringLiteral(CORVANE_HTTP_SERVER_CHILD), arguments);
        if (!process.waitForStarted())
            return false;
        firstLine = readLine("");
        port = firstLine.startsWith("port ") ? quint16(firstLine.mid(5).toUInt()) : 0;
        return port != 0;
    }

    QByteArray readLine(const QByteArray& start)
    {
        QByteArray line;
        waitFor([&] {
            if (process.canReadLine())
                line = process.readLine().trimmed();
            return (!line.isEmpty() && line.startsWith(start)) || process.state() == QProcess::NotRunning;
        });
        return line;
    }

    bool waitForAcceptFailure()
    {
        return waitFor([this] { return errors.contains("[HttpServer] Accepting a connection failed"); });
    }

    // Ends the child through its input; true when it ended well.
    bool finish()
    {
        process.closeWriteChannel();
        const bool ended = process.waitForFinished(10000) && process.exitCode() == 0;
        errors += process.readAllStandardError();
        return ended;
    }
};

// A client that pipelines numbered requests for the child's pages and
// reads the answers only once told to: each must be its request's page,
// whole and in turn. Each request carries some padding, so that the
// system's buffers cannot take them all at once: a server that reads no
// further holds the client's sending back.
class PagePipeliner final {
public:
    // The requests of every client, built once: building them for each
    // client in turn (seconds under a sanitizer on a loaded machine) kept
    // the event loop from sending the first clients' requests until the
    // server's deadline for a first head had passed.
    static QByteArray requestsFor(int requests)
    {
        QByteArray all;
        for (int i = 0; i < requests; ++i)
            all += httpGet("/page/" + QByteArray::number(i), "X-Pad: " + QByteArray(400, 'x') + "\r\n");
        return all;
    }

    PagePipeliner(quint16 port, const QByteArray& all)
    {
        // Reads nothing (a byte at most) until told to.
        m_socket.setReadBufferSize(1);
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this, all] { m_socket.write(all); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    Q_DISABLE_COPY_MOVE(PagePipeliner)

    // Requests not yet taken by the system.
    qint64 unsent() const { return m_socket.bytesToWrite(); }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void startReading()
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { take(); });
        m_socket.setReadBufferSize(0);
        take();
    }
    int answered() const { return m_answered; }
    // The first answer that was not the page due; empty while there is none.
    const QByteArray& fault() const { return m_fault; }

private:
    void take()
    {
        m_received += m_socket.readAll();
        while (m_fault.isEmpty()) {
            const qsizetype headEnd = m_received.indexOf("\r\n\r\n", m_at);
            if (headEnd < 0)
                break;
            const QByteArray expectedHead = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kChildPageBytes);
            const qsizetype bodyStart = headEnd + 4;
            if (m_received.size() < bodyStart + kChildPageBytes)
                break;
            const QByteArray page = childPage(m_answered);
            if (m_received.mid(m_at, headEnd - m_at) != expectedHead
                || QByteArrayView(m_received).sliced(bodyStart, kChildPageBytes) != page) {
                m_fault = QByteArray::number(m_answered) + ": " + m_received.mid(m_at, 80);
                break;
            }
            m_at = bodyStart + kChildPageBytes;
            ++m_answered;
        }
        m_received.remove(0, m_at);
        m_at = 0;
    }

    QTcpSocket m_socket;
    QByteArray m_received;
    qsizetype m_at = 0;
    int m_answered = 0;
    QByteArray m_fault;
};

// Clients that each pipeline requests for the child's pages and read none of
// the answers, on sockets of their own (no event loop of the test's to
// serve them): each offers a small receive window, so that the server's
// answers soon stand still, unacknowledged, in its system's buffers.
class StalledCrowd final {
public:
    explicit StalledCrowd(quint16 port)
    {
        for (int i = 0; i < 200; ++i)
            m_requests += httpGet("/page/" + QByteArray::number(i), "X-Pad: " + QByteArray(400, 'x') + "\r\n");
        m_address.sin_family = AF_INET;
        m_address.sin_port = htons(port);
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    // More clients; false when no descriptor is left for one.
    bool open(int clients)
    {
        for (int i = 0; i < clients; ++i) {
            const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (descriptor < 0)
                return false;
            constexpr int receiveBuffer = 4096;
            ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            // In progress until the server's system takes it.
            ::connect(descriptor, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address);
            m_clients.push_back({ descriptor, 0 });
        }
        return true;
    }
    Q_DISABLE_COPY_MOVE(StalledCrowd)
    ~StalledCrowd()
    {
        for (const Client& client : m_clients)
            ::close(client.descriptor);
    }

    int size() const { return int(m_clients.size()); }
    // Connections with answers that came and wait unread.
    int holdingAnswers() const
    {
        return int(std::count_if(m_clients.cbegin(), m_clients.cend(), [](const Client& client) {
            int unread = 0;
            return ::ioctl(client.descriptor, FIONREAD, &unread) == 0 && unread > 0;
        }));
    }
    // Sends on each connection what its system takes of the requests.
    void send()
    {
        for (Client& client : m_clients) {
            if (client.sent >= m_requests.size())
                continue;
            const ssize_t sent = ::send(client.descriptor, m_requests.constData() + client.sent,
                size_t(m_requests.size() - client.sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0)
                client.sent += sent;
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)
                client.sent = m_requests.size(); // closed by the server
        }
    }

private:
    struct Client {
        int descriptor;
        qsizetype sent;
    };
    QByteArray m_requests;
    sockaddr_in m_address {};
    std::vector<Client> m_clients;
};

class TestHttpServer : public QObject {
    Q_OBJECT

    // The handler of every test server:
    //   /slow          answers "slow" once the gate opens
    //   /delay/<ms>    answers its own path after that many milliseconds
    //   /boom          throws at once; /boom-later throws after a pause
    //   /upload        (streamed) reads its body to the end: 200 with its
    //                  size, or 502 when it broke off (as the proxy answers)
    //   anything else  answers "<method> <target>" with the body appended
    QCoro::Task<HttpResponse> handle(HttpRequest request)
    {
        m_seen.append(request);
        if (request.path == QLatin1String("/slow")) {
            co_await m_gate->wait();
            co_return HttpResponse::text(200, QStringLiteral("slow"));
        }
        if (request.path.startsWith(QLatin1String("/delay/"))) {
            co_await corvane::core::sleepFor(std::chrono::milliseconds(request.path.mid(7).toInt()));
            co_return HttpResponse::text(200, request.path);
        }
        if (request.path == QLatin1String("/upload") && request.bodyStream)
            co_return co_await readUpload(request.bodyStream);
        if (request.path == QLatin1String("/boom"))
            throw std::runtime_error("handler broke");
        if (request.path == QLatin1String("/boom-later")) {
            co_await corvane::core::sleepFor(1ms);
            throw std::runtime_error("handler broke later");
        }
        co_return HttpResponse { 200, {}, request.method + ' ' + request.target + request.body };
    }

    static QCoro::Task<HttpResponse> readUpload(std::shared_ptr<HttpBodyStream> body)
    {
        const StreamedBodyRead read = co_await readStreamedBody(std::move(body));
        if (read.failed)
            co_return HttpResponse::text(502, QStringLiteral("upload broke off"));
        co_return HttpResponse::text(200, QString::number(read.size));
    }

    // A server on handle(); the test sets its handler's decisions and
    // upgrades (handler()) before its requests.
    std::unique_ptr<HttpServer> makeServer(const HttpServer::Limits& limits = {})
    {
        m_handlers.push_back(
            std::make_unique<FunctionHandler>([this](HttpRequest request) { return handle(std::move(request)); }));
        auto server = std::make_unique<HttpServer>(handler());
        server->setLimits(limits);
        if (!server->listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        return server;
    }

    // Every connection under the cap is at work, and nothing can be cut: a
    // newcomer waits, open and unanswered (not closed), and is served once
    // the handlers have answered and a connection left idle makes room.
    void waitsUntilTheWorkIsDone(quint16 port, const QList<RawHttpClient*>& working)
    {
        RawHttpClient late;
        QVERIFY(late.connectTo(port));
        late.send(httpGet("/late"));
        QVERIFY(late.staysSilent(300));
        QVERIFY(late.isConnected());
        m_gate->open();
        for (RawHttpClient* client : working) {
            const auto slow = client->read();
            QVERIFY(slow);
            QCOMPARE(slow->body, QByteArray("slow"));
        }
        const auto served = late.read();
        QVERIFY(served);
        QCOMPARE(served->body, QByteArray("GET /late"));
    }
    // A new connection is served.
    static bool isServed(quint16 port)
    {
        RawHttpClient later;
        if (!later.connectTo(port))
            return false;
        later.send(httpGet("/later"));
        const auto answer = later.read();
        return answer && answer->status == 200;
    }

    // The handler of the latest test server.
    FunctionHandler& handler() { return *m_handlers.back(); }

    // A handler at work and a request waiting for its place, on two
    // connections that take the whole cap of a server with one place for
    // handlers.
    bool putToWork(quint16 port, RawHttpClient& working, RawHttpClient& waiting)
    {
        for (RawHttpClient* client : { &working, &waiting }) {
            if (!client->connectTo(port))
                return false;
            client->send(httpGet("/slow"));
        }
        return QTest::qWaitFor([this] { return m_gate->waiting() == 1; });
    }

    // The working client leaves: the request that waited beyond the cap
    // takes its place and is handled once the handlers go on, as is the one
    // that waited for a place.
    bool leaveWork(RawHttpClient& working, RawHttpClient& waiting, RawHttpClient& queued)
    {
        working.socket().abort();
        m_gate->open();
        const auto later = queued.read();
        return later && later->body == QByteArray("GET /queued") && waiting.read();
    }

    std::unique_ptr<AnswerGate> m_gate;
    QList<HttpRequest> m_seen;
    // The handlers of a test's servers; they outlive the servers.
    std::vector<std::unique_ptr<FunctionHandler>> m_handlers;

private Q_SLOTS:
    void init()
    {
        m_gate = std::make_unique<AnswerGate>();
        m_seen.clear();
    }
    void cleanup()
    {
        m_streams.clear();
        m_gate.reset(); // releases held handlers
        QTest::qWait(5);
        m_handlers.clear();
    }

    void requestFields()
    {
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send("POST /a%20b/c%C3%BC?x=1&y=%C3%BC&flag HTTP/1.1\r\nHost: h\r\nX-One: 1\r\nx-two:  two \r\n"
                    "Content-Length: 5\r\n\r\nhello");
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body, QByteArray("POST /a%20b/c%C3%BC?x=1&y=%C3%BC&flaghello"));

        QCOMPARE(m_seen.size(), 1);
        const HttpRequest& request = m_seen.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/a b/cü"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("y"), QUrl::FullyDecoded), QStringLiteral("ü"));
        QVERIFY(request.query.hasQueryItem(QStringLiteral("flag")));
        QCOMPARE(request.headers.size(), 4);
        QCOMPARE(request.headers.at(1), qMakePair(QByteArray("X-One"), QByteArray("1")));
        QCOMPARE(request.header("X-TWO"), QByteArray("two"));
        QCOMPARE(request.header("missing"), QByteArray());
        QCOMPARE(request.body, QByteArray("hello"));
        QCOMPARE(request.peerAddress, QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(request.peerPort, client.socket().localPort());
    }

    void routingSeesTheRawTarget()
    {
        // An encoded "/" or NUL stays encoded in the target the agent routes
        // on; only the path (for fixed paths) is decoded.
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/project/a%2F..%2Fb/%00x?q=%2F"));
        QVERIFY(client.read());
        const HttpRequest& request = m_seen.constFirst();
        QCOMPARE(request.target, QByteArray("/project/a%2F..%2Fb/%00x?q=%2F"));
        QCOMPARE(request.path, QStringLiteral("/project/a/../b/") + QChar(0) + QStringLiteral("x"));
    }

    void aHeadMustArriveWithinItsDeadline()
    {
        auto server = makeServer({ .headTimeoutMs = 300 });
        RawHttpClient drip;
        QVERIFY(drip.connectTo(server->serverPort()));
        // One byte every 40 ms keeps the connection from ever being idle.
        const QByteArray head = httpGet("/dripped", "X-Pad: " + QByteArray(64, 'p') + "\r\n");
        std::optional<RawHttpClient::Answer> answer;
        qsizetype sent = 0;
        for (; sent < head.size() - 1 && !answer; ++sent) {
            drip.send(head.mid(sent, 1));
            QTest::qWait(40);
            if (!drip.pendingBytes().isEmpty() || drip.socket().bytesAvailable() > 0)
                answer = drip.read(false, 100);
        }
        QVERIFY(answer);
        QCOMPARE(answer->status, 408);
        QVERIFY(drip.waitForClose());
        // Cut while the head was still dripping in: its deadline, not its end.
        QVERIFY2(sent < head.size() - 1, qPrintable(QString::number(sent)));
        QVERIFY(m_seen.isEmpty());

        // A head that comes in pieces within the deadline is served.
        RawHttpClient pieces;
        QVERIFY(pieces.connectTo(server->serverPort()));
        pieces.send("GET /in-pieces HTTP/1.1\r\n");
        QTest::qWait(100);
        pieces.send("Host: h\r\n\r\n");
        const auto served = pieces.read();
        QVERIFY(served);
        QCOMPARE(served->status, 200);
    }

    // A connection that sends nothing has the head's deadline from its
    // accept on: connections left idle cannot hold every place for long.
    void aConnectionThatSendsNothingHasTheHeadDeadline()
    {
        auto server = makeServer({ .headTimeoutMs = 300, .maxConnections = 2 });
        RawHttpClient first;
        RawHttpClient second;
        for (RawHttpClient* quiet : { &first, &second })
            QVERIFY(quiet->connectTo(server->serverPort()));
        for (RawHttpClient* quiet : { &first, &second }) {
            const auto answer = quiet->read(false, conditionWaitMs);
            QVERIFY(answer);
            QCOMPARE(answer->status, 408);
            QVERIFY(quiet->waitForClose());
        }
        QVERIFY(isServed(server->serverPort()));
        QCOMPARE(m_seen.size(), 1);
    }

    // At the cap a newcomer takes the place of the connection that has
    // waited longest for a request; connections at work keep theirs, and
    // where all are at work the newcomer waits for a place.
    void atTheCapTheConnectionIdleLongestMakesRoom()
    {
        auto server = makeServer({ .maxConnections = 3 });
        const quint16 port = server->serverPort();
        RawHttpClient working;
        QVERIFY(working.connectTo(port));
        working.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 1);
        RawHttpClient older;
        RawHttpClient newer;
        for (RawHttpClient* idle : { &older, &newer }) {
            QVERIFY(idle->connectTo(port));
            idle->send(httpGet("/open"));
            QVERIFY(idle->read());
        }

        RawHttpClient newcomer;
        QVERIFY(newcomer.connectTo(port));
        newcomer.send(httpGet("/newcomer"));
        const auto answer = newcomer.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QVERIFY(older.waitForClose());
        QVERIFY(older.pendingBytes().isEmpty());
        QVERIFY(newer.isConnected());
        QVERIFY(working.isConnected());

        newer.send(httpGet("/slow"));
        newcomer.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 3);
        waitsUntilTheWorkIsDone(port, { &working, &newer, &newcomer });
    }

    // At the cap, where no connection waits for a request, the one whose
    // request makes the least progress once its grace is over is cut for a
    // newcomer, which waits for that grace, whatever its rate (the second
    // one cut sends its head at kilobytes a second, the third its body at
    // hundreds of kilobytes a second): no rate keeps a place for good.
    void atTheCapTheSlowestRequestMakesRoom()
    {
        auto server = makeServer({ .maxConnections = 3, .receiveGraceMs = 300 });
        const quint16 port = server->serverPort();
        // Each sends its head (the server asks for the body once it has read
        // it); the upload then sends 256 KiB at once, the slow ones nothing.
        const auto startUpload = [port](RawHttpClient& client, const QByteArray& target, const QByteArray& pad) {
            if (!client.connectTo(port))
                return false;
            client.send("POST " + target + " HTTP/1.1\r\nHost: h\r\nContent-Length: 300000\r\nExpect: 100-continue\r\n"
                + pad + "\r\n");
            const QByteArray proceed = "HTTP/1.1 100 Continue\r\n\r\n";
            return waitFor([&client, &proceed] { return client.socket().bytesAvailable() >= proceed.size(); })
                && client.socket().read(proceed.size()) == proceed;
        };
        RawHttpClient fast;
        RawHttpClient slowest;
        RawHttpClient slow;
        QVERIFY(startUpload(fast, "/fast", {}));
        fast.send(QByteArray(256 * 1024, 'k'));
        QVERIFY(startUpload(slowest, "/slowest", {}));
        QVERIFY(startUpload(slow, "/slow-body", "X-Pad: " + QByteArray(2048, 'p') + "\r\n"));
        // The server has read the upload's bytes: all sent, acknowledged and
        // taken from the system's buffers (bytes still on their way count
        // for nothing, and the upload would seem the slowest, being the
        // oldest). And all three are past their grace: one past it alone
        // would be cut whatever its rate.
        QVERIFY(waitFor([&fast, port] {
            int unacknowledged = 0;
            return fast.socket().bytesToWrite() == 0
                && ::ioctl(int(fast.socket().socketDescriptor()), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0
                && unreadBytesAt(port) == 0;
        }));
        QTest::qWait(server->limits().receiveGraceMs);

        RawHttpClient first;
        QVERIFY(first.connectTo(port));
        first.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 1);
        QVERIFY(slowest.waitForClose());
        QVERIFY(slow.isConnected());

        RawHttpClient second;
        QVERIFY(second.connectTo(port));
        second.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 2);
        QVERIFY(slow.waitForClose());

        // The upload alone is on its way in, the others are at work: it
        // makes room, fast as it came.
        RawHttpClient third;
        QVERIFY(third.connectTo(port));
        third.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 3);
        QVERIFY(fast.waitForClose());
        QVERIFY(fast.pendingBytes().isEmpty());
        // All at work: no room until the work is done.
        waitsUntilTheWorkIsDone(port, { &first, &second, &third });
    }

    void atTheCapANewcomerWithoutAHeadMakesRoomWithinItsGrace_data()
    {
        // What the older newcomer sends; the newer one sends nothing.
        QTest::addColumn<QByteArray>("olderSends");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("one byte") << QByteArray("G");
        QTest::newRow("half a head") << QByteArray("GET /open HTTP/1.1\r\nHo");
    }

    // At the cap a connection with no whole request head since its accept
    // (silent, or with the start of one) keeps its place for its grace only
    // while no newer one needs it: a newcomer with its request takes the
    // place of the one accepted first at once.
    void atTheCapANewcomerWithoutAHeadMakesRoomWithinItsGrace()
    {
        QFETCH(QByteArray, olderSends);
        auto server = makeServer({ .maxConnections = 2, .receiveGraceMs = 60000 });
        const quint16 port = server->serverPort();
        RawHttpClient older;
        RawHttpClient newer;
        for (RawHttpClient* silent : { &older, &newer })
            QVERIFY(silent->connectTo(port));
        if (!olderSends.isEmpty())
            older.send(olderSends);
        QElapsedTimer took;
        took.start();
        QVERIFY(isServed(port));
        QVERIFY2(took.elapsed() < 5000, qPrintable(QStringLiteral("served after %1 ms").arg(took.elapsed())));
        QVERIFY(older.waitForClose());
        QVERIFY(newer.isConnected());
    }

    // At the cap, while the newcomers wait for room, they are taken beyond it
    // to see their first requests: one whose route answers at once is
    // answered there, though another came before it, and its connection
    // closes after the answer; the one before it waits, open and unanswered,
    // and takes the first place that comes free.
    void atTheCapARequestAnsweredAtOnceWaitsForNoRoom()
    {
        auto server = makeServer({ .maxConnections = 2, .maxActiveRequests = 1, .receiveGraceMs = 60000 });
        handler().answersAtOnce = [](const HttpRequest& head) { return head.path == QLatin1String("/health"); };
        const quint16 port = server->serverPort();
        // A handler at work and a request waiting for its place (for less
        // than its grace): the newcomers wait.
        RawHttpClient working;
        RawHttpClient waiting;
        QVERIFY(putToWork(port, working, waiting));
        RawHttpClient queued;
        QVERIFY(queued.connectTo(port));
        queued.send(httpGet("/queued"));
        RawHttpClient health;
        QVERIFY(health.connectTo(port));
        health.send(httpGet("/health"));
        const auto answer = health.read(false, 3000);
        QVERIFY2(answer, "/health waited for room");
        QCOMPARE(answer->body, QByteArray("GET /health"));
        QVERIFY(health.waitForClose());
        QVERIFY(queued.isConnected());
        QVERIFY(queued.pendingBytes().isEmpty());

        // The working client leaves: the queued request takes its place,
        // and is handled once one for its handler comes free.
        QVERIFY(leaveWork(working, waiting, queued));
    }

    // Where every place beyond the cap holds a request that waits for room,
    // and more newcomers queue, the one that has waited there longest gives
    // way: it is answered 503 (with Retry-After) and its connection closes,
    // and the newcomer's first request is seen (a route that answers at
    // once is answered), without waiting a grace for a place under the cap.
    void atTheCapARequestWaitingBeyondItGivesWayToANewcomer()
    {
        auto server = makeServer(
            { .maxConnections = 2, .maxActiveRequests = 1, .receiveGraceMs = 60000, .beyondCapConnections = 2 });
        handler().answersAtOnce = [](const HttpRequest& head) { return head.path == QLatin1String("/health"); };
        const quint16 port = server->serverPort();
        // A handler at work and a request waiting for its place (for less
        // than its grace): the newcomers wait.
        RawHttpClient working;
        RawHttpClient waiting;
        QVERIFY(putToWork(port, working, waiting));
        RawHttpClient first;
        RawHttpClient second;
        for (RawHttpClient* queued : { &first, &second }) {
            QVERIFY(queued->connectTo(port));
            queued->send(httpGet("/queued"));
        }
        // Both wait beyond the cap, open and unanswered.
        QVERIFY(first.staysSilent(100));
        QVERIFY(second.isConnected());
        QVERIFY(second.pendingBytes().isEmpty());

        RawHttpClient health;
        QVERIFY(health.connectTo(port));
        health.send(httpGet("/health"));
        const auto answer = health.read(false, 3000);
        QVERIFY2(answer, "/health waited behind the requests beyond the cap");
        QCOMPARE(answer->body, QByteArray("GET /health"));
        const auto refused = first.read(false, 1000);
        QVERIFY(refused);
        QCOMPARE(refused->status, 503);
        QCOMPARE(refused->header("Retry-After"), QByteArray("1"));
        QCOMPARE(refused->header("Connection"), QByteArray("close"));
        QVERIFY(first.waitForClose());
        QVERIFY(second.isConnected());

        // The working client leaves: the request that stayed takes its place.
        QVERIFY(leaveWork(working, waiting, second));
    }

    void atTheCapARequestWaitingForWorkToEndGets503_data()
    {
        QTest::addColumn<int>("placeWaitMs");
        // A newcomer with /health queues behind it.
        QTest::addColumn<bool>("healthQueues");
        QTest::newRow("the place wait runs out") << 300 << false;
        QTest::newRow("no place comes free, and a newcomer queues") << 60000 << true;
    }

    // Every connection under the cap is at work on answers that do not end:
    // a request waiting beyond the cap for a place is answered 503 with
    // Retry-After, never closed unanswered, once it has waited the place
    // wait, or where no place has come free for the grace and another
    // newcomer queues (whose first request is then seen: /health is
    // answered).
    void atTheCapARequestWaitingForWorkToEndGets503()
    {
        QFETCH(int, placeWaitMs);
        QFETCH(bool, healthQueues);
        auto server = makeServer(
            { .maxConnections = 2, .placeWaitMs = placeWaitMs, .receiveGraceMs = 300, .beyondCapConnections = 1 });
        handler().answersAtOnce = [](const HttpRequest& head) { return head.path == QLatin1String("/health"); };
        const quint16 port = server->serverPort();
        RawHttpClient first;
        RawHttpClient second;
        for (RawHttpClient* working : { &first, &second }) {
            QVERIFY(working->connectTo(port));
            working->send(httpGet("/slow"));
        }
        QTRY_COMPARE(m_gate->waiting(), 2);
        QElapsedTimer waited;
        waited.start();
        RawHttpClient late;
        QVERIFY(late.connectTo(port));
        late.send(httpGet("/late"));
        QVERIFY(late.staysSilent(100));
        RawHttpClient health;
        if (healthQueues) {
            QVERIFY(health.connectTo(port));
            health.send(httpGet("/health"));
        }
        const auto refused = late.read(false, 3000);
        QVERIFY2(refused, "no answer");
        QCOMPARE(refused->status, 503);
        QCOMPARE(refused->header("Retry-After"), QByteArray("1"));
        QCOMPARE(refused->header("Connection"), QByteArray("close"));
        QVERIFY(late.waitForClose());
        if (healthQueues) {
            const auto answer = health.read(false, 3000);
            QVERIFY2(answer, "/health waited behind the request beyond the cap");
            QCOMPARE(answer->body, QByteArray("GET /health"));
        } else {
            QVERIFY2(waited.elapsed() >= placeWaitMs, qPrintable(QString::number(waited.elapsed())));
        }
        m_gate->open();
        for (RawHttpClient* working : { &first, &second })
            QVERIFY(working->read());
    }

    void atTheCapABurstOfOrdinaryClientsIsAnsweredWhole_data()
    {
        // Clients of the burst (the cap is 4, with 2 places beyond it).
        QTest::addColumn<int>("clients");
        // Each keeps its connection open after its answer, as a browser
        // does, or asks for it to close.
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("one more than the cap, kept alive") << 5 << true;
        QTest::newRow("more than the places beyond the cap, kept alive") << 14 << true;
        QTest::newRow("more than the places beyond the cap, closing") << 14 << false;
    }

    // A burst of ordinary clients at once (a browser with several tabs, a
    // page with many resources), each asking for a page that takes its
    // handler a while and reading its answer: where every connection under
    // the cap is at work on an answer in the making, nothing can be cut, and
    // the newcomers wait for a place rather than being closed unanswered.
    void atTheCapABurstOfOrdinaryClientsIsAnsweredWhole()
    {
        QFETCH(int, clients);
        QFETCH(bool, keepAlive);
        auto server = makeServer({ .maxConnections = 4, .receiveGraceMs = 200, .beyondCapConnections = 2 });
        const quint16 port = server->serverPort();
        // Each sends its request as soon as it is connected (a client that
        // waited for the others would be a silent newcomer meanwhile).
        const QByteArray request = httpGet("/delay/20", keepAlive ? QByteArray() : QByteArray("Connection: close\r\n"));
        std::vector<std::unique_ptr<RawHttpClient>> burst;
        for (int i = 0; i < clients; ++i) {
            RawHttpClient* const client = burst.emplace_back(std::make_unique<RawHttpClient>()).get();
            QObject::connect(&client->socket(), &QTcpSocket::connected, &client->socket(),
                [client, &request] { client->send(request); });
            client->socket().connectToHost(QHostAddress::LocalHost, port);
        }
        // One deadline for the whole burst: those closed unanswered wait
        // for nothing.
        const QDeadlineTimer deadline(10000);
        QStringList faults;
        for (int i = 0; i < clients; ++i) {
            const auto answer = burst.at(size_t(i))->read(false, int(std::max<qint64>(deadline.remainingTime(), 1)));
            if (!answer || answer->status != 200 || answer->body != QByteArray("/delay/20"))
                faults << QStringLiteral("client %1: %2")
                              .arg(i)
                              .arg(answer ? QString::number(answer->status) : QStringLiteral("no answer"));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    }

    // A socket handed over for a WebSocket counts towards the cap until it
    // goes away. At the cap, after the connections waiting for a request,
    // the handed-over socket quiet longest (no bytes either way) makes room:
    // it is reset, which its owner sees as the end of its connection.
    void handedOverSocketsCountTowardsTheCap()
    {
        auto server = makeServer({ .maxConnections = 3 });
        const quint16 port = server->serverPort();
        QList<QPointer<QTcpSocket>> handedOver;
        // Drops the upgrade request and echoes what comes after it.
        handler().upgrade = [&handedOver](const HttpRequest&, QTcpSocket* socket) {
            handedOver.append(socket);
            socket->readAll();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
        };
        const auto echoes = [](RawHttpClient& client, const QByteArray& bytes) {
            client.send(bytes);
            return waitFor([&] { return client.socket().bytesAvailable() >= bytes.size(); })
                && client.socket().readAll() == bytes;
        };
        RawHttpClient quiet;
        RawHttpClient busy;
        for (RawHttpClient* upgraded : { &quiet, &busy }) {
            QVERIFY(upgraded->connectTo(port));
            upgraded->send(httpGet("/ws",
                "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                "Sec-WebSocket-Version: 13\r\n"));
            QTRY_COMPARE(handedOver.size(), upgraded == &quiet ? 1 : 2);
        }
        RawHttpClient working;
        QVERIFY(working.connectTo(port));
        working.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 1);
        QVERIFY(echoes(busy, "ping"));

        RawHttpClient idle;
        QVERIFY(idle.connectTo(port));
        idle.send(httpGet("/open"));
        QVERIFY(idle.read());
        QVERIFY(quiet.waitForClose());
        QTRY_VERIFY(handedOver.first().isNull());
        QVERIFY(echoes(busy, "pong"));

        // A connection kept alive after its answer goes before a socket.
        RawHttpClient later;
        QVERIFY(later.connectTo(port));
        later.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 2);
        QVERIFY(idle.waitForClose());
        QVERIFY(echoes(busy, "ping"));

        // Where everything else is at work, the socket goes, busy or not.
        QVERIFY(isServed(port));
        QVERIFY(busy.waitForClose());
        m_gate->open();
        for (RawHttpClient* client : { &working, &later })
            QVERIFY(client->read());
    }

    // A request that finds every place for handlers taken waits for one and
    // is handled as soon as one comes free; one that waits beyond the bound
    // gets 503, and its connection goes on.
    void requestsBeyondTheHandlerCapWaitForAPlace_data()
    {
        QTest::addColumn<int>("placeWaitMs");
        QTest::newRow("a place comes free within the wait") << 60000;
        QTest::newRow("none comes free within the wait") << 100;
    }
    void requestsBeyondTheHandlerCapWaitForAPlace()
    {
        QFETCH(int, placeWaitMs);
        auto server = makeServer({ .maxActiveRequests = 2, .placeWaitMs = placeWaitMs });
        RawHttpClient first;
        RawHttpClient second;
        RawHttpClient third;
        for (RawHttpClient* client : { &first, &second, &third })
            QVERIFY(client->connectTo(server->serverPort()));
        first.send(httpGet("/slow"));
        second.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 2);
        third.send(httpGet("/third"));
        const bool refusedInTheWait = placeWaitMs < 1000;
        if (refusedInTheWait) {
            const auto refused = third.read();
            QVERIFY(refused);
            QCOMPARE(refused->status, 503);
            QVERIFY(third.isConnected());
            QCOMPARE(m_seen.size(), 2);
        }
        m_gate->open();
        QVERIFY(first.read());
        QVERIFY(second.read());
        if (refusedInTheWait)
            third.send(httpGet("/third"));
        const auto served = third.read();
        QVERIFY(served);
        QCOMPARE(served->status, 200);
        QCOMPARE(served->body, QByteArray("GET /third"));
    }

    // Proxied requests, which may wait long on another server, leave a
    // reserve of the places to the others.
    void proxiedRequestsLeaveTheReserve()
    {
        auto server = makeServer({ .maxActiveRequests = 3, .reservedActiveRequests = 1, .placeWaitMs = 100 });
        handler().isProxied
            = [](const HttpRequest& request) { return request.query.hasQueryItem(QStringLiteral("proxied")); };
        std::vector<std::unique_ptr<RawHttpClient>> proxied;
        for (int i = 0; i < 3; ++i) {
            proxied.push_back(std::make_unique<RawHttpClient>());
            QVERIFY(proxied.back()->connectTo(server->serverPort()));
            proxied.back()->send(httpGet("/slow?proxied"));
        }
        QTRY_COMPARE(m_gate->waiting(), 2);
        const auto refused = proxied.back()->read();
        QVERIFY(refused);
        QCOMPARE(refused->status, 503);

        RawHttpClient own;
        QVERIFY(own.connectTo(server->serverPort()));
        own.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 3);
        RawHttpClient beyond;
        QVERIFY(beyond.connectTo(server->serverPort()));
        beyond.send(httpGet("/beyond-every-place"));
        const auto everyPlaceTaken = beyond.read();
        QVERIFY(everyPlaceTaken);
        QCOMPARE(everyPlaceTaken->status, 503);

        m_gate->open();
        for (RawHttpClient* client : { proxied.at(0).get(), proxied.at(1).get(), &own }) {
            const auto answer = client->read();
            QVERIFY(answer);
            QCOMPARE(answer->status, 200);
        }
    }

    // A place that proxied requests may not take (the reserve) goes to the
    // first request of the server's own routes that waits for one, however
    // many proxied requests wait before it.
    void aPlaceOfTheReserveGoesToTheFirstOwnRequestWaiting()
    {
        auto server = makeServer({ .maxActiveRequests = 3, .reservedActiveRequests = 1, .placeWaitMs = 10000 });
        handler().isProxied
            = [](const HttpRequest& request) { return request.query.hasQueryItem(QStringLiteral("proxied")); };
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        const auto send = [&](const QByteArray& target) {
            clients.push_back(std::make_unique<RawHttpClient>());
            QVERIFY(clients.back()->connectTo(server->serverPort()));
            clients.back()->send(httpGet(target));
        };
        // The proxied requests take what they may, an own request the rest
        // for a second; then twenty proxied requests wait, and an own one
        // behind them.
        send("/slow?proxied");
        send("/slow?proxied");
        QTRY_COMPARE(m_gate->waiting(), 2);
        send("/delay/1000");
        QTRY_COMPARE(m_seen.size(), 3);
        for (int i = 0; i < 20; ++i)
            send("/slow?proxied");
        QTest::qWait(250);
        send("/own");
        RawHttpClient& own = *clients.back();
        const auto answer = own.read(false, 5000);
        QVERIFY2(answer, "the own request is still waiting");
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body, QByteArray("GET /own"));
        QCOMPARE(m_gate->waiting(), 2);

        // The proxied ones take the places in their order as they come free.
        m_gate->open();
        for (std::size_t i = 0; i + 1 < clients.size(); ++i) {
            const auto served = clients.at(i)->read();
            QVERIFY(served);
            QCOMPARE(served->status, 200);
        }
    }

    // One connection's pipelined requests run a few at a time rather than
    // taking every place: the rest wait unread, requests of other
    // connections run beside them, and all are answered in order.
    void pipelinedRequestsTakeAShareOfTheirOwn()
    {
        auto server = makeServer({ .maxActiveRequests = 4, .maxActiveRequestsPerConnection = 2 });
        RawHttpClient pipelining;
        RawHttpClient other;
        QVERIFY(pipelining.connectTo(server->serverPort()));
        QVERIFY(other.connectTo(server->serverPort()));
        QByteArray burst;
        for (int i = 0; i < 6; ++i)
            burst += httpGet("/slow?n=" + QByteArray::number(i));
        pipelining.send(burst);
        QTRY_COMPARE(m_gate->waiting(), 2);
        other.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 3);
        QCOMPARE(m_seen.size(), 3);

        m_gate->open();
        for (int i = 0; i < 6; ++i) {
            const auto answer = pipelining.read();
            QVERIFY(answer);
            QCOMPARE(answer->status, 200);
        }
        const auto answer = other.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QStringList order;
        for (const HttpRequest& request : std::as_const(m_seen))
            order.append(QString::fromLatin1(request.target));
        order.removeAll(QStringLiteral("/slow"));
        QCOMPARE(order, QStringList({ "/slow?n=0", "/slow?n=1", "/slow?n=2", "/slow?n=3", "/slow?n=4", "/slow?n=5" }));
    }

    void deferredAnswerDoesNotBlockOtherConnections()
    {
        auto server = makeServer();
        RawHttpClient slow;
        RawHttpClient fast;
        QVERIFY(slow.connectTo(server->serverPort()));
        QVERIFY(fast.connectTo(server->serverPort()));

        slow.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 1);
        fast.send(httpGet("/fast"));
        const auto fastAnswer = fast.read();
        QVERIFY(fastAnswer);
        QCOMPARE(fastAnswer->body, QByteArray("GET /fast"));
        QVERIFY(slow.staysSilent(20));

        m_gate->open();
        const auto slowAnswer = slow.read();
        QVERIFY(slowAnswer);
        QCOMPARE(slowAnswer->body, QByteArray("slow"));
    }

    void pipelinedRequestsAreAnsweredInOrder()
    {
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        // One write: the answers come back in request order, although the
        // later handlers finish first.
        client.send(httpGet("/delay/80") + "HEAD /head HTTP/1.1\r\nHost: h\r\n\r\n" + httpGet("/delay/0")
            + httpGet("/delay/30"));

        const auto first = client.read();
        QVERIFY(first);
        QCOMPARE(first->body, QByteArray("/delay/80"));
        QCOMPARE(m_seen.size(), 4); // every handler ran meanwhile
        const auto head = client.read(true);
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        QCOMPARE(head->header("content-length"), QByteArray("10")); // the length of "HEAD /head", not sent
        const auto third = client.read();
        QVERIFY(third);
        QCOMPARE(third->body, QByteArray("/delay/0"));
        const auto fourth = client.read();
        QVERIFY(fourth);
        QCOMPARE(fourth->body, QByteArray("/delay/30"));
        QVERIFY(client.staysSilent(20));
        QVERIFY(client.isConnected());
    }

    void manyPipelinedRequestsAndALargeBody()
    {
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        // More requests than the connection reads ahead, in one write:
        // reading resumes as the answers go out.
        QByteArray burst;
        for (int i = 0; i < 100; ++i)
            burst += httpGet("/n" + QByteArray::number(i));
        client.send(burst);
        for (int i = 0; i < 100; ++i) {
            const auto answer = client.read();
            QVERIFY(answer);
            QCOMPARE(answer->body, "GET /n" + QByteArray::number(i));
        }

        const QByteArray body(3 * 1024 * 1024, 'z');
        client.send(
            "PUT /big HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const auto big = client.read();
        QVERIFY(big);
        QCOMPARE(big->body, "PUT /big" + body);
    }

    // Clients that pipeline ordinary requests and read none of the answers
    // hold the server back, each connection by a bounded amount: it reads a
    // connection's next request only while little of its answers waits
    // unsent. Fourteen of them (as many as the agent's cap at an open-file
    // limit of 300) on the server in a child process, for a few seconds and
    // until their requests stand still: its resident memory stays within a
    // few MiB of its start (it held every answer before, 12 MiB a
    // connection: +159 MiB).
    // Then the clients read, and every answer comes, whole and in turn.
    void clientsThatReadNothingHoldThePipelineBack()
    {
        ServerChild child;
        QVERIFY(child.start(this, 50, 1000));
        const qint64 pid = child.process.processId();
        const qint64 atStart = child.residentAfterAPage();
        QVERIFY2(atStart > 0, "no page, or no resident memory to measure");

        constexpr int connections = 14;
        constexpr int requests = 3000;
        const QByteArray pipelined = PagePipeliner::requestsFor(requests);
        std::vector<std::unique_ptr<PagePipeliner>> clients;
        for (int i = 0; i < connections; ++i)
            clients.push_back(std::make_unique<PagePipeliner>(child.port, pipelined));
        QVERIFY(waitFor([&] {
            return std::all_of(
                clients.cbegin(), clients.cend(), [](const auto& client) { return client->isConnected(); });
        }));
        // Three seconds at least, and until the requests stand still (six
        // checks 50 ms apart): what the clients have not sent yet and what
        // the server's system holds for it unread. The server is done with
        // every request then, or holds the rest back.
        QElapsedTimer attack;
        attack.start();
        QList<qint64> last;
        int stillChecks = 0;
        QTimer check;
        connect(&check, &QTimer::timeout, this, [&] {
            QList<qint64> now { unreadBytesAt(child.port) };
            for (const auto& client : clients)
                now.append(client->unsent());
            stillChecks = now == last ? stillChecks + 1 : 0;
            last = now;
        });
        check.start(50);
        QVERIFY(waitFor([&] { return stillChecks >= 6 && attack.elapsed() >= 3000; }));
        check.stop();
        const qint64 grown = residentBytes(pid, "VmHWM") - atStart;
        qInfo("the server's resident memory grew by %.1f MiB at most", double(grown) / 1024 / 1024);
        // A few hundred KiB a connection: its answers unsent, the requests
        // read ahead, the sanitizer's share and the allocators' margin.
        constexpr qint64 bound = 24 * 1024 * 1024;
        QVERIFY2(grown < bound, qPrintable(QStringLiteral("%1 MiB").arg(double(grown) / 1024 / 1024)));

        for (const auto& client : clients)
            client->startReading();
        // The answers take as long as they keep coming (a loaded machine is
        // slow); a wait in which none came fails.
        const auto allAnswered = [&] {
            return std::all_of(clients.cbegin(), clients.cend(), [](const auto& client) {
                return client->answered() == requests || !client->fault().isEmpty() || !client->isConnected();
            });
        };
        const auto answeredSoFar = [&] {
            qint64 sum = 0;
            for (const auto& client : clients)
                sum += client->answered();
            return sum;
        };
        for (qint64 before = -1; !waitFor(allAnswered);) {
            const qint64 now = answeredSoFar();
            QVERIFY2(now > before, qPrintable(QStringLiteral("%1 answers, none more").arg(now)));
            before = now;
        }
        for (const auto& client : clients) {
            QVERIFY2(client->fault().isEmpty(), client->fault().constData());
            QCOMPARE(client->answered(), requests);
        }
        clients.clear();
        QVERIFY(child.finish());
    }

    // A crowd of clients that pipeline requests and read none of the answers,
    // on the server in a child process under the agent's limits for an
    // open-file limit. Once each is held back, the server only looks again,
    // now and then, at what each client acknowledged: 2,500 of them at a cap
    // of 4,096 take about a tenth of a core over five seconds (with a timer
    // of their own each, two thirds of one; 4,000 took a whole core). And
    // the agent's resident memory stays bounded whatever the open-file limit:
    // its cap is 1,024 (4,096 before, where 2,500 grew it by 295 MiB).
    void aCrowdOfStalledClientsCostsLittle_data()
    {
        QTest::addColumn<int>("openFileLimit");
        QTest::addColumn<int>("cap"); // 0: the agent's
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("mostMiB"); // of growth; 0: not bounded
        QTest::newRow("2500 clients, cap 4096") << 20000 << 4096 << 2500 << 0;
        QTest::newRow("2500 clients, the agent's cap at an open-file limit of 20000") << 20000 << 0 << 2500 << 192;
    }
    void aCrowdOfStalledClientsCostsLittle()
    {
        QFETCH(int, openFileLimit);
        QFETCH(int, cap);
        QFETCH(int, clients);
        QFETCH(int, mostMiB);
        if (net::OpenFileLimit::raise() < clients + 256)
            QSKIP("the open-file limit leaves too few descriptors for the crowd");
        ServerChild child;
        QVERIFY(child.start(this, 50, 1000, openFileLimit, cap > 0 ? std::optional<int>(cap) : std::nullopt));
        const qint64 pid = child.process.processId();
        const qint64 atStart = child.residentAfterAPage();
        QVERIFY2(atStart > 0, "no page, or no resident memory to measure");

        // The clients come a hundred at a time, each hundred once the server
        // has answered the ones before (a larger burst overflows the
        // system's queue of connections, and some wait seconds for their
        // accept); their requests go out as far as the server reads them.
        // Beyond the cap, the newcomers take the places of the clients held
        // back longest.
        StalledCrowd crowd(child.port);
        QTimer sending;
        connect(&sending, &QTimer::timeout, this, [&] { crowd.send(); });
        sending.start(50);
        const auto holding = [&] { return std::min(crowd.size(), 1000); };
        while (crowd.size() < clients) {
            QVERIFY(crowd.open(std::min(100, clients - crowd.size())));
            QVERIFY2(waitFor([&] { return crowd.holdingAnswers() >= holding(); }),
                qPrintable(QStringLiteral("%1 of %2 hold answers").arg(crowd.holdingAnswers()).arg(holding())));
        }
        // Until the server's answers stand still (what its system holds
        // unacknowledged, unchanged over ten checks 100 ms apart, three
        // seconds at least; a loaded machine takes longer): the server holds
        // every one back.
        QElapsedTimer settling;
        settling.start();
        qint64 lastQueued = -1;
        int stillChecks = 0;
        QTimer check;
        connect(&check, &QTimer::timeout, this, [&] {
            const qint64 queued = unacknowledgedBytesFrom(child.port);
            stillChecks = queued == lastQueued ? stillChecks + 1 : 0;
            lastQueued = queued;
        });
        check.start(100);
        QVERIFY(waitUntil([&] { return stillChecks >= 10 && settling.elapsed() >= 3000; }, 120s));
        check.stop();
        QVERIFY2(crowd.holdingAnswers() >= holding(),
            qPrintable(QStringLiteral("%1 hold answers").arg(crowd.holdingAnswers())));

        const qint64 cpuBefore = processorTimeMs(pid);
        QElapsedTimer measured;
        measured.start();
        QVERIFY(waitFor([&] { return measured.elapsed() >= 5000; }));
        const qint64 cpuMs = processorTimeMs(pid) - cpuBefore;
        const double share = 100.0 * double(cpuMs) / double(measured.elapsed());
        const qint64 grown = residentBytes(pid, "VmHWM") - atStart;
        qInfo("%d stalled clients: %.1f%% of a core, resident memory grew by %.1f MiB at most", clients, share,
            double(grown) / 1024 / 1024);
        // A tenth of a core here: room for a slower machine.
        QVERIFY2(cpuBefore >= 0 && share < 35, qPrintable(QStringLiteral("%1% of a core").arg(share)));
        // About 120 KiB a connection held back (its requests read ahead,
        // the sanitizer's share and the allocators' margin).
        QVERIFY2(mostMiB == 0 || grown < qint64(mostMiB) * 1024 * 1024,
            qPrintable(QStringLiteral("%1 MiB").arg(double(grown) / 1024 / 1024)));
        sending.stop();
        QVERIFY(child.finish());
    }

    void closeCutsOpenConnections_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close") << "close";
        QTest::newRow("destroy") << "destroy";
        QTest::newRow("destroy from the handler's wake-up") << "destroy-on-open";
    }
    void closeCutsOpenConnections()
    {
        QFETCH(QString, how);
        auto server = makeServer();
        const quint16 port = server->serverPort();
        if (how == QLatin1String("destroy-on-open")) {
            // The sign-in flow's shape: the code that awaits the callback
            // drops the server as soon as it wakes up, before the handler
            // that woke it has answered.
            connect(m_gate.get(), &AnswerGate::opened, this, [&server] { server.reset(); });
        }
        RawHttpClient waiting;
        RawHttpClient idle;
        QVERIFY(waiting.connectTo(port));
        QVERIFY(idle.connectTo(port));
        idle.send(httpGet("/first"));
        QVERIFY(idle.read());
        waiting.send(httpGet("/slow"));
        QTRY_COMPARE(m_gate->waiting(), 1);

        if (how == QLatin1String("close")) {
            server->close();
            QVERIFY(!server->isListening());
        } else if (how == QLatin1String("destroy")) {
            server.reset();
        } else {
            m_gate->open();
            QVERIFY(!server);
        }
        QVERIFY(waiting.waitForClose());
        QVERIFY(idle.waitForClose());
        QVERIFY(waiting.pendingBytes().isEmpty());

        m_gate->open(); // the held handler finishes; its answer goes nowhere
        QTest::qWait(10);
        RawHttpClient late;
        late.socket().connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE(late.socket().state(), QAbstractSocket::UnconnectedState);
    }

    void clientLeavingBeforeTheAnswer()
    {
        auto server = makeServer();
        {
            RawHttpClient client;
            QVERIFY(client.connectTo(server->serverPort()));
            client.send(httpGet("/slow"));
            QTRY_COMPARE(m_gate->waiting(), 1);
        }
        QTest::qWait(10);
        m_gate->open();
        QTest::qWait(10);
        RawHttpClient next;
        QVERIFY(next.connectTo(server->serverPort()));
        next.send(httpGet("/next"));
        const auto answer = next.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
    }

    void handlerMayDestroyTheServer()
    {
        // Before its first suspension, from inside the request cycle.
        std::unique_ptr<HttpServer> server;
        FunctionHandler destroying([&server](HttpRequest) -> QCoro::Task<HttpResponse> {
            server.reset();
            co_return HttpResponse::text(200, QStringLiteral("gone"));
        });
        server = std::make_unique<HttpServer>(destroying);
        QVERIFY(server->listen(QHostAddress::LocalHost));
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/"));
        QVERIFY(client.waitForClose());
        QVERIFY(!server);
        QVERIFY(client.pendingBytes().isEmpty());
    }

    void sizeLimitsAndMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray chunkedHead = "POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("head too long") << httpGet("/x", "X-Big: " + QByteArray(1100, 'a') + "\r\n") << 431;
        QTest::newRow("head too long, no end in sight") << "GET /" + QByteArray(3000, 'a') << 431;
        QTest::newRow("declared body too long")
            << "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 101\r\n\r\n" + QByteArray(101, 'b') << 413;
        QTest::newRow("chunked body too long")
            << chunkedHead + "40\r\n" + QByteArray(64, 'c') + "\r\n40\r\n" + QByteArray(64, 'c') + "\r\n0\r\n\r\n"
            << 413;
        QTest::newRow("not HTTP") << QByteArray("HELLO THERE\r\n\r\n") << 400;
        QTest::newRow("broken header line") << httpGet("/x", "Broken Header\r\n") << 400;
        QTest::newRow("bad chunk size") << chunkedHead + "zz\r\nabc\r\n0\r\n\r\n" << 400;
        QTest::newRow("two lengths") << QByteArray(
            "POST /b HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")
                                     << 400;
        QTest::newRow("body at the limit")
            << "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n" + QByteArray(100, 'b') << 200;
        // Strict where two readers could take one request differently.
        QTest::newRow("blank before the colon") << httpGet("/x", "Origin : http://evil.test\r\n") << 400;
        QTest::newRow("tab before the colon") << httpGet("/x", "X-A\t: 1\r\n") << 400;
        QTest::newRow("folded line") << httpGet("/x", "X-A: 1\r\n folded\r\n") << 400;
        QTest::newRow("folded with a tab") << httpGet("/x", "X-A: 1\r\n\tfolded\r\n") << 400;
        QTest::newRow("HTTP/1.2") << QByteArray("GET /x HTTP/1.2\r\nHost: h\r\n\r\n") << 505;
        QTest::newRow("HTTP/2.0") << QByteArray("GET /x HTTP/2.0\r\nHost: h\r\n\r\n") << 505;
        QTest::newRow("HTTP/0.9") << QByteArray("GET /x HTTP/0.9\r\nHost: h\r\n\r\n") << 505;
        // A length that no signed 64-bit count holds, on a buffered and on a
        // streamed route (the proxy's uploads stream).
        QTest::newRow("length beyond 2^63-1")
            << QByteArray("POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 9223372036854775808\r\n\r\n") << 400;
        QTest::newRow("length beyond 2^63-1, streamed")
            << QByteArray("POST /up HTTP/1.1\r\nHost: h\r\nContent-Length: 18446744073709551000\r\n\r\n") << 400;
        QTest::newRow("length of 2^63-1")
            << QByteArray("POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 9223372036854775807\r\n\r\n") << 413;
        // Only "chunked" is a transfer coding the server knows.
        const auto coded = [](const QByteArray& codings) {
            return "POST /c HTTP/1.1\r\nHost: h\r\n" + codings + "\r\n5\r\nhello\r\n0\r\n\r\n";
        };
        QTest::newRow("gzip, chunked") << coded("Transfer-Encoding: gzip, chunked\r\n") << 501;
        QTest::newRow("gzip, chunked, streamed") << QByteArray(
            "POST /up HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
            "5\r\nhello\r\n0\r\n\r\n") << 501;
        QTest::newRow("gzip alone") << coded("Transfer-Encoding: gzip\r\n") << 501;
        QTest::newRow("chunked, then identity") << coded("Transfer-Encoding: chunked, identity\r\n") << 501;
        QTest::newRow("gzip in a line of its own")
            << coded("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n") << 501;
        QTest::newRow("chunked twice") << coded("Transfer-Encoding: chunked, chunked\r\n") << 400;
        QTest::newRow("chunked in capitals") << coded("Transfer-Encoding: Chunked\r\n") << 200;
    }
    void sizeLimitsAndMalformedRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        auto server = makeServer({ .maxHeaderBytes = 1024, .maxBodyBytes = 100 });
        handler().streamsBody = [](const HttpRequest& head) { return head.path == QLatin1String("/up"); };
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        // A good request first: its answer comes before the refusal.
        client.send(httpGet("/before") + request);
        const auto before = client.read();
        QVERIFY(before);
        QCOMPARE(before->body, QByteArray("GET /before"));

        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        QVERIFY(answer->hasHeader("content-length"));
        if (status == 200) {
            QVERIFY(client.staysSilent(20));
            QVERIFY(client.isConnected());
        } else {
            QCOMPARE(answer->header("connection"), QByteArray("close"));
            QVERIFY(client.waitForClose());
        }
        QCOMPARE(m_seen.size(), status == 200 ? 2 : 1);
    }

    void handlerExceptionGives500()
    {
        QStringList logged;
        core::QbLogger::setSinkForTesting([&logged](const core::QbLogger::Record& record) {
            if (record.level == core::QbLogger::Level::error)
                logged.append(record.message + QLatin1String(" / ") + record.errorText);
        });
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/boom") + httpGet("/boom-later") + httpGet("/fine"));
        for (const char* expected : { "", "", "GET /fine" }) {
            const auto answer = client.read();
            QVERIFY(answer);
            QCOMPARE(answer->status, *expected ? 200 : 500);
            if (*expected)
                QCOMPARE(answer->body, QByteArray(expected));
        }
        core::QbLogger::setSinkForTesting({});
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged.first().startsWith(QLatin1String("[HttpServer] ")), qPrintable(logged.first()));
        QVERIFY2(logged.first().contains(QLatin1String("handler broke")), qPrintable(logged.first()));
        QVERIFY(server->isListening());
    }

    void chunkedRequestBody()
    {
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send("POST /up HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nhello \r\n");
        QVERIFY(client.staysSilent(20));
        client.send("1");
        QTest::qWait(5);
        client.send("0\r\nworld, and more!\r\n0\r\nX-Trailer: t\r\n\r\n"); // chunk size split: 0x10
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->body, QByteArray("POST /uphello world, and more!"));
        QCOMPARE(m_seen.first().header("transfer-encoding"), QByteArray("chunked"));
        // Trailer fields never become headers.
        QVERIFY(m_seen.first().header("x-trailer").isEmpty());
        QCOMPARE(m_seen.first().headers.size(), 2);
    }

    // A trailer cannot supply a header the head lacked (an Origin, a
    // forwarded host), nor replace one it had.
    void trailersNeverBecomeHeaders()
    {
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send("POST /up HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n"
                    "Origin: http://evil.test\r\nX-Forwarded-Host: evil.test\r\nHost: evil.test\r\n\r\n"
            + httpGet("/next"));
        QVERIFY(client.read());
        QVERIFY(client.read());
        QCOMPARE(m_seen.size(), 2);
        const HttpRequest& request = m_seen.first();
        QCOMPARE(request.body, QByteArray("abc"));
        QVERIFY(request.header("origin").isEmpty());
        QVERIFY(request.header("x-forwarded-host").isEmpty());
        QCOMPARE(request.header("host"), QByteArray("h"));
        QCOMPARE(m_seen.at(1).target, QByteArray("/next"));
    }

    void expectContinue()
    {
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send("PUT /up HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
        const auto interim = client.read();
        QVERIFY(interim);
        QCOMPARE(interim->status, 100);
        client.send("abc");
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->body, QByteArray("PUT /upabc"));
    }

    void keepAliveRules_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QByteArray>("answeredConnection");
        QTest::newRow("1.1") << QByteArray("1.1") << QByteArray() << true << QByteArray();
        QTest::newRow("1.1 close") << QByteArray("1.1") << QByteArray("close") << false << QByteArray("close");
        QTest::newRow("1.0") << QByteArray("1.0") << QByteArray() << false << QByteArray("close");
        QTest::newRow("1.0 keep-alive") << QByteArray("1.0") << QByteArray("Keep-Alive") << true
                                        << QByteArray("keep-alive");
    }
    void keepAliveRules()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, connection);
        QFETCH(bool, staysOpen);
        QFETCH(QByteArray, answeredConnection);
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        const QByteArray request = "GET /k HTTP/" + version + "\r\nHost: h\r\n"
            + (connection.isEmpty() ? QByteArray() : "Connection: " + connection + "\r\n") + "\r\n";
        // A second request right behind: read only when the first keeps the
        // connection.
        client.send(request + request);
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->header("connection"), answeredConnection);
        QCOMPARE(answer->header("content-length"), QByteArray("6"));
        if (staysOpen) {
            QVERIFY(client.read());
            QVERIFY(client.staysSilent(20));
            QVERIFY(client.isConnected());
        } else {
            QVERIFY(client.waitForClose());
            QVERIFY(client.pendingBytes().isEmpty());
            QCOMPARE(m_seen.size(), 1);
        }
    }

    void answerAsksToClose()
    {
        FunctionHandler closing([](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse { 204, { { "Connection", "close" }, { "X-Bad", "a\r\nInjected: yes" } }, "dropped" };
        });
        auto server = std::make_unique<HttpServer>(closing);
        QVERIFY(server->listen(QHostAddress::LocalHost));
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/"));
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 204);
        QVERIFY(!answer->hasHeader("content-length"));
        QVERIFY(!answer->hasHeader("x-bad"));
        QVERIFY(!answer->hasHeader("injected"));
        QVERIFY(client.waitForClose());
        QVERIFY(client.pendingBytes().isEmpty());
    }

    void idleConnectionsClose()
    {
        auto server = makeServer({ .idleTimeoutMs = 100 });
        RawHttpClient idle;
        RawHttpClient waiting;
        QVERIFY(idle.connectTo(server->serverPort()));
        QVERIFY(waiting.connectTo(server->serverPort()));
        waiting.send(httpGet("/slow"));
        QVERIFY(idle.waitForClose(2000));
        // A connection whose answer is still coming is not idle.
        QVERIFY(waiting.isConnected());
        m_gate->open();
        QVERIFY(waiting.read());
        QVERIFY(waiting.waitForClose(2000));
    }

    void webSocketHandOver()
    {
        auto server = makeServer();
        QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
        QList<HttpRequest> upgrades;
        handler().upgrade = [&](const HttpRequest& request, QTcpSocket* socket) {
            upgrades.append(request);
            QCOMPARE(socket->parent(), server.get());
            if (request.path == QLatin1String("/refused"))
                HttpServer::respondAndClose(socket, HttpResponse::text(403, QStringLiteral("no")));
            else
                sockets.handleConnection(socket);
        };
        connect(&sockets, &QWebSocketServer::newConnection, this, [&sockets] {
            QWebSocket* socket = sockets.nextPendingConnection();
            socket->setParent(&sockets);
            connect(socket, &QWebSocket::textMessageReceived, socket,
                [socket](const QString& message) { socket->sendTextMessage(message); });
        });

        QWebSocket client;
        QSignalSpy echoed(&client, &QWebSocket::textMessageReceived);
        connect(&client, &QWebSocket::connected, this, [&client] { client.sendTextMessage(QStringLiteral("hello")); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?x=1").arg(server->serverPort())));
        QVERIFY(echoed.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(echoed.first().first().toString(), QStringLiteral("hello"));
        QCOMPARE(upgrades.size(), 1);
        QCOMPARE(upgrades.first().path, QStringLiteral("/ws"));
        QCOMPARE(upgrades.first().query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
        QVERIFY(m_seen.isEmpty()); // the handler never saw it

        // An upgrade behind a pipelined request waits for that answer.
        RawHttpClient raw;
        QVERIFY(raw.connectTo(server->serverPort()));
        const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        raw.send(httpGet("/delay/30") + httpGet("/ws2", upgrade));
        const auto first = raw.read();
        QVERIFY(first);
        QCOMPARE(first->body, QByteArray("/delay/30"));
        const auto switched = raw.read(true);
        QVERIFY(switched);
        QCOMPARE(switched->status, 101);
        QCOMPARE(switched->header("sec-websocket-accept"), QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));

        // A refusal through respondAndClose.
        RawHttpClient refused;
        QVERIFY(refused.connectTo(server->serverPort()));
        refused.send(httpGet("/refused", upgrade));
        const auto answer = refused.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 403);
        QVERIFY(refused.waitForClose());

        // close() cuts piped connections too.
        QSignalSpy gone(&client, &QWebSocket::disconnected);
        server->close();
        QVERIFY(gone.wait(corvane::testing::conditionWaitMs));
    }

    // Each request's route is resolved once, from its head (its body has
    // not come yet), and that route answers it, streams its body or takes
    // its upgrade: pipelined, buffered, streamed and upgrade requests alike.
    void eachRequestsRouteIsResolvedOnce()
    {
        auto server = makeServer();
        QList<HttpRequest> heads;
        handler().streamsBody = [&heads](const HttpRequest& head) {
            heads.append(head);
            return head.path == QLatin1String("/upload");
        };
        handler().upgrade = [](const HttpRequest&, QTcpSocket* socket) {
            HttpServer::respondAndClose(socket, HttpResponse::text(403, QStringLiteral("no")));
        };
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/a") + "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello"
            + "POST /upload HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc" + httpGet("/c")
            + httpGet("/ws", "Upgrade: websocket\r\nConnection: Upgrade\r\n"));
        for (const QByteArray& body : { QByteArray("GET /a"), QByteArray("POST /bhello"), QByteArray("3"),
                 QByteArray("GET /c"), QByteArray("no") }) {
            const auto answer = client.read();
            QVERIFY(answer);
            QCOMPARE(answer->body, body);
        }
        QVERIFY(client.waitForClose());

        QCOMPARE(handler().routesResolved(), 5);
        QStringList paths;
        for (const HttpRequest& head : std::as_const(heads)) {
            paths.append(head.path);
            QVERIFY(head.body.isEmpty());
        }
        QCOMPARE(paths, (QStringList { "/a", "/b", "/upload", "/c", "/ws" }));
        QCOMPARE(m_seen.size(), 4);
    }

    void upgradeWithoutHandlerIsARequest()
    {
        auto server = makeServer();
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/ws", "Upgrade: websocket\r\nConnection: Upgrade\r\n") + httpGet("/after"));
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->body, QByteArray("GET /ws"));
        const auto after = client.read();
        QVERIFY(after);
        QCOMPARE(after->body, QByteArray("GET /after"));
    }

    void listenFailureIsReported()
    {
        auto first = makeServer();
        FunctionHandler empty([](HttpRequest) -> QCoro::Task<HttpResponse> { co_return HttpResponse {}; });
        HttpServer second(empty);
        QVERIFY(!second.listen(QHostAddress::LocalHost, first->serverPort()));
        QVERIFY(!second.errorString().isEmpty());
        QVERIFY(!second.isListening());
    }

    // A body must keep up its minimum rate: one that drips gets 408 and
    // its connection closes, streamed or not; one that keeps the rate
    // arrives whole, however long it takes.
    void bodiesHaveAMinimumRate_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("bytesPerStep");
        QTest::addColumn<int>("status");
        const QByteArray fixed = "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 1200\r\n\r\n";
        QTest::newRow("dripping") << fixed << 1 << 408;
        QTest::newRow("dripping chunks") << QByteArray(
            "POST /b HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n4B0\r\n")
                                         << 1 << 408;
        QTest::newRow("keeping the rate") << fixed << 250 << 200;
        // The handler runs while the body comes; the answer to the request
        // is the 408 all the same, not the handler's to a broken body.
        const QByteArray streamed = "POST /upload HTTP/1.1\r\nHost: h\r\nContent-Length: 1200\r\n\r\n";
        QTest::newRow("dripping, streamed") << streamed << 1 << 408;
        QTest::newRow("keeping the rate, streamed") << streamed << 250 << 200;
    }
    void bodiesHaveAMinimumRate()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, bytesPerStep);
        QFETCH(int, status);
        // 100 bytes per 300 ms window; the client sends a step every 20 ms.
        auto server = makeServer({ .bodyRateWindowMs = 300, .minBodyBytesPerWindow = 100 });
        handler().streamsBody = [](const HttpRequest& head) { return head.path == QLatin1String("/upload"); };
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(head);
        QByteArray body(1200, 'b');
        if (head.contains("chunked"))
            body += "\r\n0\r\n\r\n";
        std::optional<RawHttpClient::Answer> answer;
        for (qsizetype at = 0; at < body.size() && !answer && client.isConnected(); at += bytesPerStep) {
            client.send(body.mid(at, bytesPerStep));
            answer = client.read(false, 20);
        }
        if (!answer)
            answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        const bool streamed = head.startsWith("POST /upload ");
        if (status == 408) {
            QCOMPARE(answer->header("connection"), QByteArray("close"));
            QVERIFY(client.waitForClose());
            QVERIFY(client.pendingBytes().isEmpty()); // the only answer
            QCOMPARE(m_seen.isEmpty(), !streamed);
        } else if (streamed) {
            QCOMPARE(answer->body, QByteArray("1200"));
        } else {
            QCOMPARE(m_seen.first().body, QByteArray(1200, 'b'));
        }
    }

    // Bodies held in memory are bounded over all connections: beyond the
    // bound a new body gets 503; once the held ones are done, bodies fit
    // again.
    void bufferedBodiesAreBoundedTogether_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("declared length") << false;
        QTest::newRow("chunked") << true;
    }
    void bufferedBodiesAreBoundedTogether()
    {
        QFETCH(bool, chunked);
        auto server = makeServer({ .maxBufferedBodyBytes = 1000 });
        const auto post = [chunked](const QByteArray& path) {
            const QByteArray body(600, 'b');
            if (chunked)
                return "POST " + path + " HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n258\r\n" + body
                    + "\r\n0\r\n\r\n";
            return "POST " + path + " HTTP/1.1\r\nHost: h\r\nContent-Length: 600\r\n\r\n" + body;
        };
        RawHttpClient holding;
        QVERIFY(holding.connectTo(server->serverPort()));
        holding.send(post("/slow")); // its handler keeps the body until the gate opens
        QTRY_COMPARE(m_gate->waiting(), 1);

        RawHttpClient refused;
        QVERIFY(refused.connectTo(server->serverPort()));
        refused.send(post("/other"));
        const auto answer = refused.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 503);
        QVERIFY(refused.waitForClose());

        m_gate->open();
        QVERIFY(holding.read());
        RawHttpClient later;
        QVERIFY(later.connectTo(server->serverPort()));
        later.send(post("/later"));
        const auto fits = later.read();
        QVERIFY(fits);
        QCOMPARE(fits->status, 200);
    }

    // The bound counts the body bytes that arrived, not the lengths the heads
    // declare: connections that declare large bodies and trickle them do
    // not turn every other body away.
    void declaredLengthsTakeNoShareOfTheBound()
    {
        auto server = makeServer({ .maxBufferedBodyBytes = 1000 });
        RawHttpClient trickling[2];
        for (RawHttpClient& client : trickling) {
            QVERIFY(client.connectTo(server->serverPort()));
            client.send("POST /held HTTP/1.1\r\nHost: h\r\nContent-Length: 500\r\n\r\n" + QByteArray(10, 't'));
        }
        RawHttpClient small;
        QVERIFY(small.connectTo(server->serverPort()));
        small.send("POST /small HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello");
        const auto answer = small.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body, QByteArray("POST /smallhello"));
        for (RawHttpClient& client : trickling) {
            QVERIFY(client.staysSilent(20));
            QVERIFY(client.isConnected());
        }
    }

    // A streamed request body reaches its handler at once and is read from
    // the client only while the handler takes it: the client is held back,
    // nothing piles up, and every byte arrives in order.
    void streamedRequestBodiesHoldTheClientBack()
    {
        constexpr qint64 total = 16 * 1024 * 1024;
        std::shared_ptr<HttpBodyStream> upload;
        std::optional<qint64> declared;
        AnswerGate done;
        QByteArray digestOfReceived;
        FunctionHandler uploads([&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            upload = request.bodyStream;
            declared = request.bodyLength;
            co_await done.wait();
            co_return HttpResponse::text(200, QString::fromLatin1(digestOfReceived));
        });
        uploads.streamsBody = [](const HttpRequest& head) { return head.path == QLatin1String("/up"); };
        HttpServer server(uploads);
        server.setLimits({ .streamedBodyBufferBytes = 64 * 1024 });
        QVERIFY(server.listen(QHostAddress::LocalHost));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));
        client.write("PUT /up HTTP/1.1\r\nHost: h\r\nContent-Length: " + QByteArray::number(total) + "\r\n\r\n");
        QByteArray sentBody;
        for (qint64 at = 0; at < total; at += 1024 * 1024) {
            QByteArray piece(1024 * 1024, char('a' + (at / (1024 * 1024)) % 26));
            sentBody += piece;
            client.write(piece);
        }
        QTRY_VERIFY(upload);
        QCOMPARE(declared, std::optional<qint64>(total));
        // Nobody reads the stream: the server takes no more than its room.
        QTRY_VERIFY(upload->isFull());
        QTest::qWait(100);
        QVERIFY(upload->bytesAvailable() <= 64 * 1024 + 64 * 1024);
        QVERIFY(client.bytesToWrite() > 0);

        // Then the handler reads it all.
        QCryptographicHash digest(QCryptographicHash::Sha256);
        qint64 received = 0;
        const auto take = [&] {
            while (true) {
                const QByteArray piece = upload->read(256 * 1024);
                if (piece.isEmpty())
                    break;
                received += piece.size();
                digest.addData(piece);
            }
        };
        connect(upload.get(), &HttpBodyStream::readyRead, this, take);
        take();
        QVERIFY(waitUntil([&] { return upload->atEnd(); }, 20s));
        QCOMPARE(received, total);
        QCOMPARE(digest.result(), QCryptographicHash::hash(sentBody, QCryptographicHash::Sha256));
        digestOfReceived = "whole";
        done.open();
        QTRY_VERIFY(client.bytesAvailable() > 0);
        QVERIFY(client.readAll().startsWith("HTTP/1.1 200"));
    }

    // An answer sent with "Connection: close" is delivered whole to a client
    // that reads it slowly but steadily: writing counts as activity, and the
    // connection closes after its last byte. The client (a plain socket, read
    // between the event loop's turns) takes its time three times while the
    // server still holds part of the answer: the loop stands still for twice
    // the idle time, then the client takes what the system holds for it. The
    // server's next turn sees its socket take more before its idle timer
    // fires; a server that counted only reading as activity cuts it there.
    void anEndingConnectionSendsItsLastAnswerWhole()
    {
        const QByteArray big(12 * 1024 * 1024, 'z');
        FunctionHandler answering([&big](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse { 200, { { "Connection", "close" } }, big };
        });
        HttpServer server(answering);
        constexpr std::chrono::milliseconds idle(250);
        server.setLimits({ .idleTimeoutMs = int(idle.count()) });
        QVERIFY(server.listen(QHostAddress::LocalHost));

        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(client >= 0);
        const auto closeClient = qScopeGuard([client] { ::close(client); });
        // A small window: the server cannot hand the answer to the system at once.
        const int window = 64 * 1024;
        QCOMPARE(::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &window, sizeof window), 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.serverPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const QByteArray request = httpGet("/big");
        QCOMPARE(::send(client, request.constData(), size_t(request.size()), MSG_NOSIGNAL), ssize_t(request.size()));

        qint64 received = 0;
        bool closed = false; // by the server, after its last byte
        bool cut = false;
        const auto takeWhatIsThere = [&] {
            char chunk[64 * 1024];
            for (;;) {
                const ssize_t got = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
                if (got > 0) {
                    received += got;
                    continue;
                }
                closed = got == 0;
                cut = got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                return;
            }
        };
        // Takes what arrives until the system can take more from the server.
        const auto takeUntilTheServerCanWrite = [&](int serverSocket) {
            for (;;) {
                takeWhatIsThere();
                if (closed || cut)
                    return true;
                pollfd sockets[2] { { serverSocket, POLLOUT, 0 }, { client, POLLIN, 0 } };
                if (::poll(sockets, 2, conditionWaitMs) <= 0)
                    return false;
                if (sockets[0].revents != 0)
                    return true;
            }
        };
        int pauses = 0;
        int fixedSendBuffer = -1;
        QElapsedTimer clock;
        clock.start();
        while (!closed && !cut && clock.elapsed() < conditionWaitMs) {
            QCoreApplication::processEvents();
            const QList<QTcpSocket*> serving = server.findChildren<QTcpSocket*>();
            // The server's send buffer stays small as well: the system would
            // otherwise let it grow to megabytes as the answer flows, and the
            // server could hand the rest over before the client's third pause.
            if (serving.size() == 1 && serving.first()->socketDescriptor() >= 0
                && fixedSendBuffer != serving.first()->socketDescriptor()) {
                fixedSendBuffer = int(serving.first()->socketDescriptor());
                QCOMPARE(::setsockopt(fixedSendBuffer, SOL_SOCKET, SO_SNDBUF, &window, sizeof window), 0);
            }
            if (serving.size() != 1 || serving.first()->bytesToWrite() == 0) {
                pollfd arriving { client, POLLIN, 0 };
                ::poll(&arriving, 1, 10);
                takeWhatIsThere();
                continue;
            }
            if (pauses < 3) {
                ++pauses;
                std::this_thread::sleep_for(2 * idle);
            }
            QVERIFY(takeUntilTheServerCanWrite(int(serving.first()->socketDescriptor())));
        }
        QVERIFY2(!cut, "the server cut the connection");
        QVERIFY(closed);
        QCOMPARE(received - big.size(),
            qint64(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: ").size() + QByteArray::number(big.size()).size()
                + QByteArray("\r\nConnection: close\r\n\r\n").size()));
        QCOMPARE(pauses, 3);
    }

    // With no file descriptor left, accepting fails; the server logs it once
    // and accepts again as soon as descriptors are free: a request that came
    // meanwhile is answered. (In a child process, whose limit is lowered.)
    void acceptingResumesWhenDescriptorsAreFree()
    {
        ServerChild child;
        QVERIFY(child.start(this, 20, 200));
        child.process.write("exhaust\n");
        QVERIFY(child.readLine("exhausted").startsWith("exhausted"));
        RawHttpClient client;
        QVERIFY(client.connectTo(child.port)); // the system takes it; the server cannot
        client.send(httpGet("/health"));
        QVERIFY(child.waitForAcceptFailure());
        QVERIFY(client.staysSilent(50));

        child.process.write("free\n");
        QVERIFY(child.readLine("freed").startsWith("freed"));
        const auto answer = client.read(false, 2000);
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body, QByteArray("{\"ok\":true}"));
        QVERIFY(child.finish());
        QCOMPARE(child.errors.count("[HttpServer] Accepting a connection failed"), 1);
    }

    // A connection that closes gives a descriptor back: accepting resumes at
    // once, without waiting for the back-off (ten minutes here).
    void acceptingResumesWhenAConnectionCloses()
    {
        ServerChild child;
        QVERIFY(child.start(this, 600000, 600000));
        RawHttpClient first;
        QVERIFY(first.connectTo(child.port));
        first.send(httpGet("/health"));
        QVERIFY(first.read()); // accepted: it holds a descriptor of the server
        child.process.write("exhaust\n");
        QVERIFY(child.readLine("exhausted").startsWith("exhausted"));
        RawHttpClient waiting;
        QVERIFY(waiting.connectTo(child.port));
        waiting.send(httpGet("/health"));
        QVERIFY(child.waitForAcceptFailure());

        first.socket().disconnectFromHost();
        const auto answer = waiting.read(false, conditionWaitMs);
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QVERIFY(child.finish());
    }

    // At an open-file limit that leaves the agent's server no room beside
    // the descriptors the rest of the process needs (`ulimit -n 32`), the
    // server refuses to listen, and says why, rather than take connections
    // until something else finds no descriptor and the process aborts.
    void theAgentsServerRefusesBelowItsReserve()
    {
        ServerChild child;
        QVERIFY(!child.start(this, 50, 1000, 32));
        QVERIFY2(child.firstLine.startsWith("refused "), child.firstLine.constData());
        QVERIFY(child.firstLine.contains("open-file limit"));
        QVERIFY(child.process.waitForFinished(conditionWaitMs));
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 3);
    }

    // The soft limit that the raise asks for: the hard limit, at most the
    // ceiling and, on macOS, OPEN_MAX (more is refused there, and the limit
    // would stay at its default of 256).
    void openFileLimitAsksForWhatTheSystemTakes_data()
    {
        using Limit = std::optional<qint64>;
        QTest::addColumn<Limit>("soft"); // none: unlimited
        QTest::addColumn<Limit>("hard");
        QTest::addColumn<Limit>("systemMost");
        QTest::addColumn<Limit>("asked"); // none: no change
        const Limit none;
        QTest::newRow("Linux") << Limit(1024) << Limit(524288) << none << Limit(65536);
        QTest::newRow("Linux, a low hard limit") << Limit(1024) << Limit(4096) << none << Limit(4096);
        QTest::newRow("Linux, no hard limit") << Limit(1024) << none << none << Limit(65536);
        QTest::newRow("macOS, no hard limit") << Limit(256) << none << Limit(10240) << Limit(10240);
        QTest::newRow("macOS, a hard limit above OPEN_MAX")
            << Limit(256) << Limit(1048576) << Limit(10240) << Limit(10240);
        QTest::newRow("macOS, a hard limit below OPEN_MAX") << Limit(256) << Limit(8192) << Limit(10240) << Limit(8192);
        QTest::newRow("at the hard limit (ulimit -n 32)") << Limit(32) << Limit(32) << none << none;
        QTest::newRow("above the ceiling already") << Limit(100000) << none << none << none;
        QTest::newRow("no soft limit") << none << none << Limit(10240) << none;
    }
    void openFileLimitAsksForWhatTheSystemTakes()
    {
        QFETCH(std::optional<qint64>, soft);
        QFETCH(std::optional<qint64>, hard);
        QFETCH(std::optional<qint64>, systemMost);
        QFETCH(std::optional<qint64>, asked);
        QCOMPARE(net::OpenFileLimit::softLimitToAsk(soft, hard, 65536, systemMost), asked);
    }

private:
    // Answers with a body stream: the test writes it through m_streams.
    std::unique_ptr<HttpServer> makeStreamingServer(std::optional<qint64> length, qsizetype capacity = 64 * 1024)
    {
        m_handlers.push_back(std::make_unique<FunctionHandler>([this, length, capacity](HttpRequest request) {
            m_seen.append(request);
            HttpResponse response;
            if (request.path == QLatin1String("/plain")) {
                response.body = "plain";
            } else {
                response.headers.append({ QByteArray("Content-Type"), QByteArray("application/octet-stream") });
                response.bodyStream = HttpBodyStream::create(capacity);
                response.bodyLength = length;
                m_streams.append(response.bodyStream);
            }
            return [](HttpResponse answer) -> QCoro::Task<HttpResponse> { co_return answer; }(std::move(response));
        }));
        auto server = std::make_unique<HttpServer>(handler());
        if (!server->listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        return server;
    }

    QList<std::shared_ptr<HttpBodyStream>> m_streams;

private Q_SLOTS:
    void streamedAnswers_data()
    {
        QTest::addColumn<bool>("lengthKnown");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addColumn<QByteArray>("framing"); // the header that frames the body
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("length") << true << QByteArray("GET /s HTTP/1.1") << QByteArray("content-length") << true;
        QTest::newRow("chunked") << false << QByteArray("GET /s HTTP/1.1") << QByteArray("transfer-encoding") << true;
        QTest::newRow("HTTP/1.0 until close") << false << QByteArray("GET /s HTTP/1.0") << QByteArray() << false;
    }

    void streamedAnswers()
    {
        QFETCH(bool, lengthKnown);
        QFETCH(QByteArray, requestLine);
        QFETCH(QByteArray, framing);
        QFETCH(bool, staysOpen);
        const QByteArray body = QByteArray(100000, 'x') + "end";
        auto server = makeStreamingServer(lengthKnown ? std::optional<qint64>(body.size()) : std::nullopt);
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        // A request behind the streamed one is answered after it.
        client.send(requestLine + "\r\nHost: h\r\n\r\n" + (staysOpen ? httpGet("/plain") : QByteArray()));
        QTRY_COMPARE(m_streams.size(), 1);
        // The head goes out before the body is there.
        QTRY_VERIFY(client.socket().bytesAvailable() > 0);
        for (qsizetype at = 0; at < body.size(); at += 30000) {
            m_streams.first()->write(body.mid(at, 30000));
            QTest::qWait(5);
        }
        m_streams.first()->finish();
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body.size(), body.size());
        QCOMPARE(answer->body, body);
        QCOMPARE(answer->header("content-type"), QByteArray("application/octet-stream"));
        if (!framing.isEmpty())
            QVERIFY(answer->hasHeader(framing));
        if (staysOpen) {
            const auto next = client.read();
            QVERIFY(next);
            QCOMPARE(next->body, QByteArray("plain"));
        } else {
            QVERIFY(client.waitForClose());
        }
    }

    // The answer to HEAD announces the length a GET would have, and none
    // when that is not known.
    void streamedAnswerToHead_data()
    {
        QTest::addColumn<std::optional<qint64>>("length");
        QTest::newRow("known") << std::optional<qint64>(12345);
        QTest::newRow("unknown") << std::optional<qint64>();
    }
    void streamedAnswerToHead()
    {
        QFETCH(std::optional<qint64>, length);
        auto server = makeStreamingServer(length);
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send("HEAD /s HTTP/1.1\r\nHost: h\r\n\r\n" + httpGet("/plain"));
        const auto head = client.read(true);
        QVERIFY(head);
        QCOMPARE(head->hasHeader("content-length"), length.has_value());
        if (length)
            QCOMPARE(head->header("content-length"), QByteArray::number(*length));
        QVERIFY(!head->hasHeader("transfer-encoding"));
        QVERIFY(m_streams.first()->isCancelled()); // nobody reads it
        const auto next = client.read();
        QVERIFY(next);
        QCOMPARE(next->body, QByteArray("plain"));
    }

    void brokenStreamsCutTheConnection_data()
    {
        QTest::addColumn<bool>("lengthKnown");
        QTest::addColumn<bool>("fails"); // else it ends short of its length
        QTest::newRow("failed, chunked") << false << true;
        QTest::newRow("failed, length") << true << true;
        QTest::newRow("short of its length") << true << false;
    }

    void brokenStreamsCutTheConnection()
    {
        QFETCH(bool, lengthKnown);
        QFETCH(bool, fails);
        auto server = makeStreamingServer(lengthKnown ? std::optional<qint64>(1000) : std::nullopt);
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/s"));
        QTRY_COMPARE(m_streams.size(), 1);
        m_streams.first()->write(QByteArray(10, 'x'));
        if (fails)
            m_streams.first()->fail();
        else
            m_streams.first()->finish();
        QVERIFY(client.waitForClose());
        QVERIFY(client.pendingBytes().startsWith("HTTP/1.1 200"));
        // No complete answer: the body is cut, and a chunked one has no last chunk.
        QVERIFY(!client.read(false, 50) || !lengthKnown);
        QVERIFY(!client.pendingBytes().endsWith("0\r\n\r\n"));
    }

    void slowClientHoldsTheProducerBack()
    {
        constexpr qint64 total = 48 * 1024 * 1024;
        auto server = makeStreamingServer(total);
        QTcpSocket client;
        client.setReadBufferSize(64 * 1024);
        client.connectToHost(QHostAddress::LocalHost, server->serverPort());
        QVERIFY(client.waitForConnected(5000));
        client.write(httpGet("/s"));
        QTRY_COMPARE(m_streams.size(), 1);
        HttpBodyStream* stream = m_streams.first().get();

        // The producer writes whenever the stream has room.
        qint64 written = 0;
        const QByteArray piece(64 * 1024, 'p');
        const auto produce = [&] {
            while (!stream->isFull() && written < total) {
                stream->write(piece);
                written += piece.size();
            }
            if (written >= total)
                stream->finish();
        };
        connect(stream, &HttpBodyStream::drained, this, produce);
        produce();
        // The client reads nothing: the producer is held back once the
        // socket buffers are full.
        QTest::qWait(300);
        QVERIFY2(written < 24 * 1024 * 1024, QByteArray::number(written).constData());

        // Then it reads everything.
        client.setReadBufferSize(0);
        qint64 received = 0;
        QByteArray head;
        QEventLoop loop;
        const auto readAll = [&] {
            const QByteArray bytes = client.readAll();
            if (head.size() < 200)
                head += bytes.left(200);
            received += bytes.size();
            if (head.contains("\r\n\r\n") && received >= total + head.indexOf("\r\n\r\n") + 4)
                loop.quit();
        };
        connect(&client, &QTcpSocket::readyRead, this, readAll);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        readAll();
        loop.exec();
        QVERIFY(head.startsWith("HTTP/1.1 200"));
        QCOMPARE(received, total + head.indexOf("\r\n\r\n") + 4);
        QCOMPARE(written, total);
    }

    void clientLeavingCancelsTheStream()
    {
        auto server = makeStreamingServer(std::nullopt);
        {
            RawHttpClient client;
            QVERIFY(client.connectTo(server->serverPort()));
            client.send(httpGet("/s"));
            QTRY_COMPARE(m_streams.size(), 1);
            m_streams.first()->write("first");
            QTRY_VERIFY(client.socket().bytesAvailable() > 0);
        }
        QSignalSpy cancelled(m_streams.first().get(), &HttpBodyStream::cancelled);
        QTRY_VERIFY(m_streams.first()->isCancelled());
    }

    void closeCancelsStreams()
    {
        auto server = makeStreamingServer(std::nullopt);
        RawHttpClient client;
        QVERIFY(client.connectTo(server->serverPort()));
        client.send(httpGet("/s"));
        QTRY_COMPARE(m_streams.size(), 1);
        server->close();
        QVERIFY(m_streams.first()->isCancelled());
        QVERIFY(client.waitForClose());
    }

    void responseFactories()
    {
        const HttpResponse json = HttpResponse::json(201, QJsonDocument(QJsonObject { { "ok", true } }));
        QCOMPARE(json.body, QByteArray(R"({"ok":true})"));
        QCOMPARE(json.header("content-type"), QByteArray("application/json; charset=utf-8"));
        const HttpResponse html = HttpResponse::html(200, QStringLiteral("<p>Grüße</p>"));
        QCOMPARE(html.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
        QCOMPARE(html.body, QStringLiteral("<p>Grüße</p>").toUtf8());
        const QByteArray wire
            = HttpResponse::text(404, QStringLiteral("nope")).encode(false, HttpResponse::ConnectionHeader::none);
        QCOMPARE(wire,
            QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\n"
                       "Content-Length: 4\r\n\r\nnope"));
    }
};

CORVANE_TEST_MAIN(TestHttpServer)
#include "tst_http_server.moc"
