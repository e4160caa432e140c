/*
 * Exercises the code-server proxy over the loopback interface: a client talks to a front HTTP
 * server, whose handler gives each request to the proxy, which forwards it to a fake upstream
 * peer, and the tests compare what arrives at both ends. init() builds the upstream, an echoing
 * WebSocket server, the configuration and the instance, while the front and the proxy exist only
 * after a test has called startProxy(), so that a test can choose its options first. The static
 * functions for prefixes, paths, queries and redirects are checked as tables, without a network.
 * Browsers that leave abruptly and an agent whose memory is measured run as processes of their
 * own. cleanup() takes the parts down again, the front first.
 */
#include "support/await_task.h"
#include "support/system_measures.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "fakes/gateway/live_heap.h"
#include "fakes/http/answer_gate.h"
#include "fakes/http/endless_body.h"
#include "fakes/http/fake_http_peer.h"
#include "fakes/http/streamed_body_reader.h"
#include "net/http_body_stream.h"
#include "net/http_server.h"
#include "net/web_socket_client.h"
#include "net/web_socket_frames.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/config/remote_development_config_service.h"

#include "platform/plugins/memory_preference_store.h"

#include "../net/raw_http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <QWebSocketServer>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using net::HttpBodyStream;
using net::HttpRequest;
using net::HttpResponse;
using net::HttpServer;
using remote::CodeServerInstance;
using remote::WorkspaceAgentCodeServerProxy;
using Proxy = WorkspaceAgentCodeServerProxy;

// The data tables hold optional queries, hosts and workspace paths as columns, and QTest stores
// and fetches a column's values by the metatype of its type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// kEncodedWorkspace is this path with each slash written as %2F; change both together, as
// redirects and upstream targets are compared with the encoded form.
const QString kWorkspace = QStringLiteral("/home/dev/workspace/shop");
const QString kEncodedWorkspace = QStringLiteral("%2Fhome%2Fdev%2Fworkspace%2Fshop");
// Stored by init() as the cloud overview URL. webSocketOrigins expects an upgrade whose Origin has
// this scheme and host to be accepted, and the same host over plain http to get 403.
const QString kOverviewUrl = QStringLiteral("https://ws-1.gateway.example.test/");
// The page has a head element, so an inserted bootstrap script would show: a test that compares a
// body with kPage also checks that nothing was put into it.
const QByteArray kPage = "<html><head><title>code-server</title></head><body></body></html>";

// A table cell must have exactly the column's type. std::nullopt by itself is a nullopt_t, so the
// rows use this typed empty value.
std::optional<QString> none()
{
    return std::nullopt;
}

// The content type matters: an answer of type text/html for the root page gets the bootstrap
// script, while the JSON row of otherAnswersPassUnchanged must come through as it was.
HttpResponse page(const QByteArray& body)
{
    return { 200, { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html; charset=utf-8") } }, body };
}

// The system picks a free port for the probe, and the probe's destructor closes it on return, so
// the number names a port on which nothing listens and a connection attempt fails quickly. Nothing
// holds the number for the caller afterwards.
quint16 portWithoutListener()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// extraHeaders is either empty or made of whole header lines, each with its own CRLF, because the
// blank line that ends the request follows directly. The Host carries no port, and
// webSocketOrigins depends on that: there an Origin of the same address without a port is the own
// host, and one with port 8080 is not.
QByteArray webSocketUpgrade(const QByteArray& target, const QByteArray& extraHeaders)
{
    return "GET " + target
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
        + extraHeaders + "\r\n";
}

// A browser's WebSocket through the proxy that sends one binary message and
// never finishes it: fragments of 64 KiB, or a single frame whose payload
// never ends, `bytes` in all, as fast as its socket takes them. The mask key
// is zero (masked bytes are the bytes), so every piece is the same zeros and
// the sender holds next to nothing itself.
//
// It reads what has come before each write, and writes no more once a close
// frame has begun to come: the agent resets a socket that has not answered
// its close within a grace, and a sender kept from the processor that long
// must still find the close. (A QTcpSocket closes its descriptor when a write
// fails, and what the system held unread is lost with it; so the socket is
// the system's own here.)
class UnfinishedMessage final {
public:
    // `bytes` has to be a multiple of the 64 KiB piece, since m_sent grows by whole pieces and
    // isDone() asks for equality with m_bytes; 15 MiB, for example, is 240 pieces. Both notifiers
    // are active from the start, and everything after the constructor happens in their callbacks,
    // so the owner must keep the event loop running.
    UnfinishedMessage(quint16 port, bool fragmented, qint64 bytes)
        : m_fragmented(fragmented)
        , m_bytes(bytes)
        , m_descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
        , m_readable(m_descriptor, QSocketNotifier::Read)
        , m_writable(m_descriptor, QSocketNotifier::Write)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // In progress until the agent's system takes it; the first write
        // waits for that.
        ::connect(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Only queued here. The write notifier fires once the connection stands, and sendMore()
        // then sends this request before anything else.
        m_unsent = webSocketUpgrade("/project/shop/socket", {});
        // Each notifier is the context object of its own connection, so the lambda that holds
        // `this` is disconnected when the notifier is destroyed.
        QObject::connect(&m_readable, &QSocketNotifier::activated, &m_readable, [this] { takeInput(); });
        QObject::connect(&m_writable, &QSocketNotifier::activated, &m_writable, [this] { sendMore(); });
    }
    // The lambdas hold the object's address and the destructor closes the descriptor, so neither
    // can be shared or moved. A vector of senders therefore holds them through unique_ptr.
    Q_DISABLE_COPY_MOVE(UnfinishedMessage)
    ~UnfinishedMessage()
    {
        // The notifiers are members and live on until after this body. They are switched off
        // before the descriptor is closed, so that they do not go on watching a number the system
        // may give to another socket.
        m_readable.setEnabled(false);
        m_writable.setEnabled(false);
        ::close(m_descriptor);
    }

    // The code of the server's close frame, once one came.
    std::optional<quint16> closeCode() const { return m_closeCode; }
    // False before the upgrade is answered as well as after the end, so a caller that waits for a
    // sender to finish cannot use this alone; isDone() tells the two apart.
    bool isOpen() const { return m_upgraded && !m_ended && !m_closeCode; }
    // What became of it, for a failure's message.
    QByteArray outcome() const
    {
        // The close code comes first, because a connection that received one may have ended too,
        // and the code says more than the way it ended.
        if (m_closeCode)
            return "closed with " + QByteArray::number(*m_closeCode);
        // Has to be asked before m_ended: a refusal also calls end(), and would otherwise be
        // reported as an upgrade that got no answer.
        if (!m_upgraded && !m_refusal.isEmpty())
            return "refused: " + m_refusal;
        // m_endedHow is the first reason given to end(), either a fixed text or the system's error
        // text.
        if (m_ended)
            return (m_upgraded ? "ended after its upgrade: " : "ended with its upgrade unanswered: ") + m_endedHow;
        return m_upgraded ? "open" : "its upgrade unanswered";
    }
    // Everything sent and taken by the server's system, or the end.
    bool isDone() const
    {
        // A close or an end is final: whatever is still unsent then will not be sent.
        if (m_closeCode || m_ended)
            return true;
        // Before the answer to the upgrade m_unsent can be empty already, the request having gone
        // out, though nothing of the message has been sent.
        if (!isOpen())
            return false;
        // SIOCOUTQ gives the bytes of the socket's send queue that the other side's system has not
        // acknowledged yet. Zero means that they have reached that system, not that the process
        // there has read them, which is why the memory test also waits for unreadBytesAt() to
        // become 0.
        int unacknowledged = 0;
        return m_sent == m_bytes && m_unsent.isEmpty() && ::ioctl(m_descriptor, SIOCOUTQ, &unacknowledged) == 0
            && unacknowledged == 0;
    }

private:
    // Builds the 14-byte head of a client's frame: one byte with the final bit and the opcode, one
    // with the mask bit and the length code, eight of length and four of mask key. The callers
    // pass 0x82 for a final binary frame, 0x02 for the first fragment of a binary message and 0x00
    // for a continuation.
    static QByteArray frameHead(quint8 first, qint64 length)
    {
        QByteArray head(1, char(first));
        // 127 announces a 64-bit length. The protocol wants the shortest form that fits, and a
        // piece of 65536 bytes is one byte more than the 16-bit form can express, so this form is
        // right for fragments and for the single large frame alike.
        head += char(0x80 | 127);
        // The length goes out with its high byte first: 65536 is 0x10000 and becomes 00 00 00 00
        // 00 01 00 00.
        for (int shift = 56; shift >= 0; shift -= 8)
            head += char((length >> shift) & 0xff);
        return head + QByteArray(4, '\0');
    }

    // Takes all the system holds; a connection that has ended (a reset too:
    // what came before it is read first) is at its end.
    void takeInput()
    {
        // The loop ends only when recv() has nothing more to give, so one activation empties what
        // the system holds at that moment, in portions of 16 KiB.
        char buffer[16 * 1024];
        ssize_t got = 0;
        while ((got = ::recv(m_descriptor, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            m_received.append(buffer, got);
        // Zero is an orderly end by the peer. With -1, EAGAIN and EWOULDBLOCK only say that
        // nothing is left for now and EINTR that a signal came in between; the connection goes on
        // in these cases. The parsing below runs even after an end, so that a refusal or a close
        // frame that arrived just before it still counts.
        if (got == 0)
            end("closed by the agent");
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            end(std::strerror(errno));
        if (!m_upgraded) {
            // An answer can arrive in parts. Until its blank line is there, the parts stay in
            // m_received and the next call looks again.
            const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            m_upgraded = m_received.startsWith("HTTP/1.1 101");
            if (!m_upgraded) {
                // The blank line was found, so there is a CRLF in the buffer and its position is
                // the length of the status line.
                m_refusal = m_received.first(m_received.indexOf("\r\n"));
                end("refused");
                return;
            }
            // Drops the answer's head with the four bytes of its blank line. From here on
            // m_received holds nothing but the server's frames, and sendMore() takes any content
            // as the sign that a close has begun.
            m_received.remove(0, headEnd + 4);
            // The single frame announces one piece more than is ever sent. With 15 MiB to send,
            // its length says 15 MiB and 64 KiB, so the receiver still lacks 65536 bytes when the
            // sender is done and must treat the message as incomplete.
            if (!m_fragmented)
                m_unsent = frameHead(0x82, m_bytes + piece().size());
            // sendMore() switches this notifier off when the request has gone and no answer is
            // there yet. The message can start now, unless the same read already found the end of
            // the connection.
            m_writable.setEnabled(!m_ended);
        }
        // A frame that has not arrived whole gives no positive count and stays in the buffer for
        // the next call. 125 bytes is the most that the payload of a control frame may have, and a
        // close is the only frame of interest.
        net::WebSocketFrames::Frame frame;
        QString error;
        const qsizetype used = net::WebSocketFrames::read(m_received, false, 125, &frame, &error);
        // A close frame may come without a code, hence the check for two bytes; m_closeCode then
        // stays empty. The code has its high byte first: 0x03 and 0xf1 give 3 * 256 + 241 = 1009.
        // The frame is left in m_received, which keeps sendMore() from sending again.
        if (used > 0 && frame.opcode == net::WebSocketFrames::close && frame.payload.size() >= 2)
            m_closeCode = quint16((quint8(frame.payload.at(0)) << 8) | quint8(frame.payload.at(1)));
    }

    // Runs whenever the socket can take bytes and makes one send() call at most. A new piece is
    // queued only after the previous one has gone completely, so a sender holds no more than one
    // piece and its head.
    void sendMore()
    {
        takeInput();
        // The server's frames: only a close comes, and once it has begun no
        // more is sent.
        if (m_ended || !m_received.isEmpty()) {
            // Without this the notifier would fire again and again, as the socket itself could
            // still take bytes.
            m_writable.setEnabled(false);
            return;
        }
        // m_sent counts a piece when it is queued, not when the system takes it. For that reason
        // isDone() also asks that m_unsent be empty.
        if (m_unsent.isEmpty() && m_upgraded && m_sent < m_bytes) {
            // The first fragment carries the opcode for binary data and the later ones that of a
            // continuation. None has the final bit set, so the receiver has to keep gathering
            // however many arrive.
            if (m_fragmented)
                m_unsent = frameHead(m_sent == 0 ? 0x02 : 0x00, piece().size());
            m_unsent += piece();
            m_sent += piece().size();
        }
        // Nothing is due: either the upgrade still waits for its answer, in which case takeInput()
        // switches the notifier on again, or the whole message has been handed over.
        if (m_unsent.isEmpty()) {
            m_writable.setEnabled(false);
            return;
        }
        // MSG_NOSIGNAL makes a send on a broken connection fail with an error. Without it the
        // system would raise SIGPIPE, whose default action ends the test process.
        const ssize_t sent
            = ::send(m_descriptor, m_unsent.constData(), size_t(m_unsent.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        // The system may take only a part. Of the 65550 bytes of a fragment and its head it might
        // take 40000, and the remaining 25550 are sent at the next activations before another
        // piece is queued.
        if (sent > 0)
            m_unsent.remove(0, sent);
        else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // Reset: what came before it is still to be read.
            const QByteArray failure = QByteArray("sending failed: ") + std::strerror(errno);
            // takeInput() changes errno, so the text of the failure had to be built before this
            // call. It may itself find the end and report it; end() then keeps that reason and
            // ignores the second one.
            takeInput();
            end(failure);
        }
    }

    // Can be called more than once; the first reason stays. It only stops the callbacks, while the
    // descriptor remains open until the destructor.
    void end(const QByteArray& how)
    {
        if (!m_ended)
            m_endedHow = how;
        m_ended = true;
        m_readable.setEnabled(false);
        m_writable.setEnabled(false);
    }

    // One buffer of zeros serves all senders, so that a hundred of them do not each keep a source
    // piece.
    static const QByteArray& piece()
    {
        static const QByteArray zeros(64 * 1024, '\0');
        return zeros;
    }

    bool m_fragmented;
    // The payload to send over all frames, their heads not counted.
    qint64 m_bytes;
    // Declared before the two notifiers, because members are initialised in the order of their
    // declaration and the notifiers are built from this descriptor.
    int m_descriptor;
    QSocketNotifier m_readable;
    QSocketNotifier m_writable;
    // Bytes due next on the socket: the upgrade request, then a piece of the
    // message (with its frame's head).
    QByteArray m_unsent;
    // Payload bytes queued so far; the first fragment is recognised by this being 0.
    qint64 m_sent = 0;
    bool m_upgraded = false;
    bool m_ended = false;
    QByteArray m_endedHow;
    QByteArray m_refusal; // the status line of an answer other than 101
    // Input not yet used: first the answer to the upgrade, later the frames of the server.
    QByteArray m_received;
    std::optional<quint16> m_closeCode;
};

} // namespace

// QTest calls init() before and cleanup() after each test function and each of its data rows, so
// no row sees connections, routes or recorded requests of another.
class TestWorkspaceAgentCodeServerProxy : public QObject {
    Q_OBJECT

    // code-server: HTTP routes of the fake peer, and WebSockets that echo
    // every message (subprotocol "b" when asked for).
    std::unique_ptr<FakeHttpPeer> m_upstream;
    // Does not listen on a port. It gets its sockets from the upstream's upgrade handler and does
    // the WebSocket handshake on them.
    std::unique_ptr<QWebSocketServer> m_echo;
    // The upgrade requests as they reached code-server's side, recorded by the handler that init()
    // installs. A test that puts its own handler in place leaves this list empty.
    QList<HttpRequest> m_upgrades;
    // The agent's side: a server that hands every request to the proxy, as
    // the route table does for a running project.
    std::unique_ptr<platform::MemoryPreferenceStore> m_preferences;
    // The proxy is given this object as a plain pointer and the service is built on the preference
    // store above, so the proxy has to go first and the store last.
    std::unique_ptr<remote::RemoteDevelopmentConfigService> m_config;
    // The front server is constructed from a reference to this handler, and the handler's lambdas
    // use the proxy.
    std::unique_ptr<FunctionHandler> m_frontHandler;
    std::unique_ptr<Proxy> m_proxy;
    std::unique_ptr<HttpServer> m_front;
    CodeServerInstance m_instance;
    // Passed with every request and upgrade. With true, /project/shop/x reaches code-server as /x;
    // with false the path stays as it is.
    bool m_stripPrefix = true;

    // Call it once in a test that needs the network, before the first request. The handlers
    // capture `this` and read m_instance at each request, so a test may still change the instance
    // afterwards, as codeServerDownOrHanging does with the port.
    void startProxy(Proxy::Options options = {})
    {
        m_proxy = std::make_unique<Proxy>(options, m_config.get());
        m_frontHandler = std::make_unique<FunctionHandler>([this](HttpRequest request) {
            // publicPrefixFor() works on a path, so the query is cut off first: of
            // /project/shop/?x=1 only /project/shop/ is passed. The request itself keeps its full
            // target.
            const QString rawPath = QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0);
            const QString prefix = Proxy::publicPrefixFor(m_instance.projectSlug, rawPath);
            return m_proxy->handle(m_instance, prefix, std::move(request), m_stripPrefix);
        });
        // An upgrade gets the bare socket instead of returning a response, but its prefix is found
        // in the same way as for ordinary requests.
        m_frontHandler->upgrade = [this](const HttpRequest& request, QTcpSocket* socket) {
            const QString rawPath = QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0);
            m_proxy->handleUpgrade(
                m_instance, Proxy::publicPrefixFor(m_instance.projectSlug, rawPath), request, socket, m_stripPrefix);
        };
        m_front = std::make_unique<HttpServer>(*m_frontHandler);
        // Tests that need tighter limits start from the same serverLimits(), change single fields
        // and set them again on the running front.
        m_front->setLimits(Proxy::serverLimits());
        QVERIFY(m_front->listen(QHostAddress::LocalHost));
    }

    // Opens a connection of its own for each request, which ends with the client on return. The
    // result is empty when no connection came about. Pass headRequest for HEAD, whose answer may
    // name a length with no body behind it.
    std::optional<RawHttpClient::Answer> exchange(const QByteArray& request, bool headRequest = false)
    {
        RawHttpClient client;
        if (!client.connectTo(m_front->serverPort()))
            return std::nullopt;
        client.send(request);
        return client.read(headRequest);
    }

    // An upstream route whose body the test writes.
    std::shared_ptr<HttpBodyStream> streamingRoute(const QString& path, std::optional<qint64> length)
    {
        // The route hands out this one stream, so it serves a single request. Without a length the
        // answer names none, and the browser then gets it chunked, as largeAnswersStream checks.
        auto stream = HttpBodyStream::create(64 * 1024);
        m_upstream->route("GET", path, [stream, length](HttpRequest) -> QCoro::Task<HttpResponse> {
            HttpResponse response;
            response.bodyStream = stream;
            response.bodyLength = length;
            co_return response;
        });
        return stream;
    }

private Q_SLOTS:
    void init()
    {
        m_upstream = std::make_unique<FakeHttpPeer>();
        m_echo = std::make_unique<QWebSocketServer>(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
        // Only "b" is known here, so a browser that offers "a" and "b" must end up with "b";
        // webSocketsArePiped uses this to see that the negotiation passes through the proxy.
        m_echo->setSupportedSubprotocols({ QStringLiteral("b") });
        m_upgrades.clear();
        // The default behaviour of code-server: note the request, then let the echo server take
        // over the socket. Tests that need an unanswered upgrade replace this function.
        m_upstream->handler().upgrade = [this](const HttpRequest& request, QTcpSocket* socket) {
            m_upgrades.append(request);
            m_echo->handleConnection(socket);
        };
        connect(m_echo.get(), &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* socket = m_echo->nextPendingConnection();
            // With m_echo as its parent the socket can be found by the tests through
            // findChildren() and is deleted together with the echo server.
            socket->setParent(m_echo.get());
            connect(socket, &QWebSocket::textMessageReceived, socket,
                [socket](const QString& message) { socket->sendTextMessage(message); });
            connect(socket, &QWebSocket::binaryMessageReceived, socket,
                [socket](const QByteArray& message) { socket->sendBinaryMessage(message); });
        });

        m_preferences = std::make_unique<platform::MemoryPreferenceStore>();
        m_config = std::make_unique<remote::RemoteDevelopmentConfigService>(*m_preferences);
        awaitTask(m_config->setCloudOverviewUrl(kOverviewUrl));

        // Starts from default values, so that nothing a test changed in the instance, such as its
        // port, carries over to the next one.
        m_instance = CodeServerInstance {};
        m_instance.projectId = QStringLiteral("p-1");
        m_instance.projectSlug = QStringLiteral("shop");
        m_instance.upstreamPort = m_upstream->port();
        m_instance.status = CodeServerInstance::running;
        m_instance.workspacePath = kWorkspace;
        m_stripPrefix = true;
    }

    // The order follows the references: the front uses the handler, the handler the proxy and the
    // proxy the configuration, which in turn uses the preferences. Each goes before what it refers
    // to.
    void cleanup()
    {
        m_front.reset();
        m_frontHandler.reset();
        m_proxy.reset();
        m_echo.reset();
        m_upstream.reset();
        m_config.reset();
        m_preferences.reset();
        // Runs the event loop briefly, so that work still queued, such as objects released with
        // deleteLater(), is done before the next test builds its own parts.
        QTest::qWait(10);
    }

    // The pure functions.

    void publicPrefix_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("port proxy") << "shop"
                                    << "/project/shop/proxy/3000/app"
                                    << "/project/shop/proxy/3000/";
        // A port at the very end of the path has no slash behind it, yet the prefix gets one, so
        // that paths can be appended to it.
        QTest::newRow("port proxy root") << "shop"
                                         << "/project/shop/proxy/3000"
                                         << "/project/shop/proxy/3000/";
        QTest::newRow("page") << "shop"
                              << "/project/shop/index.html"
                              << "/project/shop/";
        // "30x" is not a port number, so the path counts as an ordinary page of the project and
        // the shorter prefix applies.
        QTest::newRow("no port") << "shop"
                                 << "/project/shop/proxy/30x/"
                                 << "/project/shop/";
        // If the slug went into a pattern unescaped, its dot would match the X and the answer
        // would be a prefix with port 1. The plain project prefix shows that the slug is compared
        // literally.
        QTest::newRow("dot in the slug is no wildcard") << "a.b"
                                                        << "/project/aXb/proxy/1/"
                                                        << "/project/a.b/";
        // The path lies outside /project/, and the prefix is then formed from the slug alone.
        QTest::newRow("stable asset") << "shop"
                                      << "/stable-123/x.js"
                                      << "/project/shop/";
    }

    void publicPrefix()
    {
        QFETCH(QString, slug);
        QFETCH(QString, path);
        QFETCH(QString, prefix);
        QCOMPARE(Proxy::publicPrefixFor(slug, path), prefix);
    }

    void upstreamPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stripPrefix");
        QTest::addColumn<QString>("upstreamPath");
        // The project's address without its slash also has to become the root, since an empty path
        // could not be requested.
        QTest::newRow("project") << "/project/shop" << true << "/";
        QTest::newRow("project /") << "/project/shop/" << true << "/";
        QTest::newRow("asset") << "/project/shop/static/x.js" << true << "/static/x.js";
        // The prefix is cut only at the end of a path segment. "shopping" merely begins with
        // "shop", so nothing is removed although the flag is set.
        QTest::newRow("other project") << "/project/shopping/x" << true << "/project/shopping/x";
        QTest::newRow("stable, unchanged") << "/stable-abc/x.js" << false << "/stable-abc/x.js";
        QTest::newRow("prefix kept without the flag") << "/project/shop/x" << false << "/project/shop/x";
        // An empty path turns into "/" even when no prefix is to be removed.
        QTest::newRow("empty") << "" << false << "/";
    }

    void upstreamPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, stripPrefix);
        QFETCH(QString, upstreamPath);
        QCOMPARE(Proxy::upstreamPathFor(QStringLiteral("shop"), path, stripPrefix), upstreamPath);
    }

    void upstreamQuery_data()
    {
        QTest::addColumn<std::optional<QString>>("query");
        QTest::addColumn<QString>("upstreamPath");
        QTest::addColumn<std::optional<QString>>("workspacePath");
        QTest::addColumn<std::optional<QString>>("upstreamQuery");
        // The outer spaces are trimmed and the inner one becomes a plus sign. Other characters are
        // encoded by their UTF-8 bytes, so ü gives %C3%BC and ß gives %C3%9F.
        const std::optional<QString> workspace = QStringLiteral(" /home/dev/my project/grüße ");
        const std::optional<QString> folder = QStringLiteral("folder=%2Fhome%2Fdev%2Fmy+project%2Fgr%C3%BC%C3%9Fe");
        // A query of the request's own is passed on as it is; the folder is added only where there
        // is none.
        QTest::newRow("own query") << std::optional(QStringLiteral("a=1")) << "/x" << workspace
                                   << std::optional(QStringLiteral("a=1"));
        QTest::newRow("root gets the folder") << none() << "/" << workspace << folder;
        // A query that is present but empty counts as none, and an empty path counts as the root.
        QTest::newRow("empty query, empty path") << std::optional(QString()) << "" << workspace << folder;
        QTest::newRow("not the root") << none() << "/x" << workspace << none();
        // Blank text is trimmed to nothing and so is treated like a workspace that was not given:
        // no folder is added, and the result is an empty optional and not an empty query.
        QTest::newRow("blank workspace") << none() << "/" << std::optional(QStringLiteral("  ")) << none();
        QTest::newRow("no workspace") << none() << "/" << none() << none();
    }

    void upstreamQuery()
    {
        QFETCH(std::optional<QString>, query);
        QFETCH(QString, upstreamPath);
        QFETCH(std::optional<QString>, workspacePath);
        QFETCH(std::optional<QString>, upstreamQuery);
        QCOMPARE(Proxy::upstreamQueryFor(query, upstreamPath, workspacePath), upstreamQuery);
    }

    void locationRewrite_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("location");
        QTest::addColumn<std::optional<QString>>("publicHost");
        QTest::addColumn<QString>("rewritten");
        const QString shop = QStringLiteral("/project/shop/");
        const std::optional<QString> host = QStringLiteral("127.0.0.1:9400");
        QTest::newRow("root-relative") << shop << "/login" << host << "/project/shop/login";
        // A leading "./" is taken relative to the prefix and disappears from the result.
        QTest::newRow("dot-relative") << shop << "./a" << host << "/project/shop/a";
        // A location that already begins with the prefix stays as it is; adding the prefix again
        // would lead to /project/shop/project/shop/x.
        QTest::newRow("inside the prefix") << shop << "/project/shop/x" << host << "/project/shop/x";
        // The missing slash is added to the prefix, and the location's query stays attached.
        QTest::newRow("prefix without slash") << "/project/shop"
                                              << "/x?y=1" << host << "/project/shop/x?y=1";
        // Only the path changes. Scheme, port, query and fragment are kept, and the escaped space
        // remains %20 and is not decoded on the way.
        QTest::newRow("own host") << shop << "http://127.0.0.1:9400/login?a=1&b=%20#top" << host
                                  << "http://127.0.0.1:9400/project/shop/login?a=1&b=%20#top";
        // An absolute address without a path gets the prefix as its path.
        QTest::newRow("own host, no path")
            << shop << "https://ws.example.test" << std::optional(QString("ws.example.test"))
            << "https://ws.example.test/project/shop/";
        // The host names are compared without regard to case, and the port 8443 of the public host
        // does not stand in the way. The result keeps the location's own spelling, without a port.
        QTest::newRow("own host name, other port")
            << shop << "https://ws.example.test/x" << std::optional(QString("WS.example.test:8443"))
            << "https://ws.example.test/project/shop/x";
        QTest::newRow("other host stays") << shop << "http://evil.test/login" << host << "http://evil.test/login";
        // With no public host there is nothing to compare the location with, so an absolute
        // address stays unchanged.
        QTest::newRow("without a public host")
            << shop << "http://127.0.0.1:9400/login" << none() << "http://127.0.0.1:9400/login";
        // A browser reads a value with two leading slashes as another host. Treated as a path and
        // placed behind the prefix, it leads to the browser's own host instead.
        QTest::newRow("scheme-relative stays under the prefix")
            << shop << "//evil.test/x" << host << "/project/shop//evil.test/x";
        QTest::newRow("other scheme") << shop << "javascript:alert(1)" << host << "javascript:alert(1)";
        // The prefix is trimmed, and a blank one adds nothing.
        QTest::newRow("empty prefix") << "  "
                                      << "/login" << host << "/login";
    }

    void locationRewrite()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, location);
        QFETCH(std::optional<QString>, publicHost);
        QFETCH(QString, rewritten);
        QCOMPARE(Proxy::rewriteLocationHeader(prefix, location, publicHost), rewritten);
    }

    void folderRedirectTest_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QString>>("query");
        QTest::addColumn<bool>("stripPrefix");
        QTest::addColumn<std::optional<QString>>("workspacePath");
        QTest::addColumn<bool>("redirect");
        const std::optional<QString> workspace = kWorkspace;
        QTest::newRow("GET /") << "GET"
                               << "/project/shop/" << none() << true << workspace << true;
        // The method is compared without regard to case, HEAD is treated like GET, and the
        // project's address without its final slash is its root too.
        QTest::newRow("head, no slash") << "head"
                                        << "/project/shop" << none() << true << workspace << true;
        // Only GET and HEAD are redirected. workspacePageGetsTheBootstrap relies on this: its POST
        // to the root reaches code-server and does not come back as a 302.
        QTest::newRow("POST") << "POST"
                              << "/project/shop/" << none() << true << workspace << false;
        QTest::newRow("not the root") << "GET"
                                      << "/project/shop/x" << none() << true << workspace << false;
        // With the prefix kept, /project/shop/ is not the root of code-server but a path like any
        // other.
        QTest::newRow("without the flag") << "GET"
                                          << "/project/shop/" << none() << false << workspace << false;
        QTest::newRow("no workspace") << "GET"
                                      << "/project/shop/" << none() << true << std::optional(QString(" ")) << false;
        // The redirect leads to just this address, so it must not be redirected again; otherwise
        // the browser would go round in a loop.
        QTest::newRow("folder given") << "GET"
                                      << "/project/shop/"
                                      << std::optional(QStringLiteral("folder=") + kEncodedWorkspace) << true
                                      << workspace << false;
        // A folder other than the workspace counts as not given, and the browser is sent to the
        // workspace's own.
        QTest::newRow("other folder") << "GET"
                                      << "/project/shop/" << std::optional(QStringLiteral("folder=%2Ftmp")) << true
                                      << workspace << true;
    }

    void folderRedirectTest()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, query);
        QFETCH(bool, stripPrefix);
        QFETCH(std::optional<QString>, workspacePath);
        QFETCH(bool, redirect);
        QCOMPARE(Proxy::shouldRedirectBrowserToWorkspaceFolder(
                     method, QStringLiteral("shop"), path, query, stripPrefix, workspacePath),
            redirect);
    }

    void folderLocationAndQuery()
    {
        // The path is trimmed before it is encoded. The marks ~ . - _ stay as they are, while the
        // space becomes a plus sign and ä the two bytes %C3%A4.
        QCOMPARE(Proxy::browserWorkspaceFolderLocation(QStringLiteral("shop"), QStringLiteral(" /w/my app/ä~.-_ ")),
            QStringLiteral("/project/shop/?folder=%2Fw%2Fmy+app%2F%C3%A4~.-_"));

        const std::optional<QString> workspace = QStringLiteral("/w/my app");
        const auto matches = [&](const QString& query) { return Proxy::matchesWorkspaceFolderQuery(query, workspace); };
        // The values are compared after decoding, so any spelling of the same path matches. In the
        // next line +/w/my%20app+ decodes to the path with a space at either end, which trimming
        // then removes.
        QVERIFY(matches(QStringLiteral("folder=%2Fw%2Fmy+app")));
        QVERIFY(matches(QStringLiteral("x=1&folder=+/w/my%20app+")));
        // "workspace" is accepted in place of "folder", but only where no "folder" is present.
        QVERIFY(matches(QStringLiteral("workspace=%2Fw%2Fmy+app")));
        QVERIFY(!matches(QStringLiteral("folder=&workspace=%2Fw%2Fmy+app"))); // "folder" wins, empty
        QVERIFY(!matches(QStringLiteral("folder=%2Fw")));
        // Neither an empty query nor a missing one names a folder, so neither matches.
        QVERIFY(!matches(QString()));
        QVERIFY(!Proxy::matchesWorkspaceFolderQuery(std::nullopt, workspace));
        // A blank workspace matches nothing, not even an empty folder, although both would be
        // equal after trimming.
        QVERIFY(!Proxy::matchesWorkspaceFolderQuery(QStringLiteral("folder="), QStringLiteral(" ")));
        // A malformed escape raises: the route table answers 500.
        QVERIFY_THROWS_EXCEPTION(core::AppException, matches(QStringLiteral("folder=%zz")));
        QVERIFY_THROWS_EXCEPTION(core::AppException,
            Proxy::shouldRedirectBrowserToWorkspaceFolder(QStringLiteral("GET"), QStringLiteral("shop"),
                QStringLiteral("/project/shop/"), QStringLiteral("folder=%2"), true, workspace));
    }

    void bootstrapScript()
    {
        // The input has two head elements, so the expected text also shows that the script goes
        // behind the first one only. The path contains a quote and a closing script tag, which
        // have to come out escaped inside the string.
        const QString injected = Proxy::injectWorkspaceFolderBootstrap(
            QStringLiteral("<html><head><head>x"), QStringLiteral(" /w/a\"b</script><x> "));
        QCOMPARE(injected,
            QStringLiteral("<html><head><script id=\"cv-workspace-folder-bootstrap\">(function(){try{var "
                           "f=\"/w/a\\\"b\\u003c/script\\u003e\\u003cx\\u003e\";var u=new URL(location.href);if("
                           "u.searchParams.get(\"folder\")!==f){u.searchParams.set(\"folder\",f);history."
                           "replaceState(null,\"\",u.pathname+\"?\"+u.searchParams.toString());}}catch(e){}})();"
                           "</script><head>x"));
        // The single closing tag is that of the script itself. One taken over from the path would
        // end the script early and leave the rest as page text.
        QCOMPARE(injected.count(QStringLiteral("</script>")), 1);
        // Without a head element there is no place for the script, and the page comes back
        // unchanged; the same holds below for a blank workspace.
        QCOMPARE(Proxy::injectWorkspaceFolderBootstrap(QStringLiteral("<html><body>"), kWorkspace),
            QStringLiteral("<html><body>"));
        QCOMPARE(Proxy::injectWorkspaceFolderBootstrap(QStringLiteral("<head>"), QStringLiteral(" ")),
            QStringLiteral("<head>"));
    }

    // HTTP through the proxy.

    void folderRedirectOrForward()
    {
        startProxy();
        m_upstream->reply("GET", QStringLiteral("/"), page(kPage));

        const auto redirect = exchange(httpGet("/project/shop/"));
        QVERIFY(redirect);
        QCOMPARE(redirect->status, 302);
        QCOMPARE(redirect->header("location"), ("/project/shop/?folder=" + kEncodedWorkspace).toUtf8());
        QVERIFY(redirect->body.isEmpty());
        // A page was ready at code-server's root, so a count of 0 shows that the proxy gave the
        // redirect itself, without asking.
        QCOMPARE(m_upstream->requestCount(), 0);

        // With its folder the page is forwarded as it is, its query unchanged.
        const auto forwarded = exchange(httpGet(("/project/shop/?folder=" + kEncodedWorkspace + "&x=1").toUtf8()));
        QVERIFY(forwarded);
        QCOMPARE(forwarded->status, 200);
        QCOMPARE(forwarded->body, kPage);
        // The prefix is gone from the target, and the query has neither lost its second parameter
        // nor been encoded anew.
        QCOMPARE(m_upstream->lastRequest().target, ("/?folder=" + kEncodedWorkspace + "&x=1").toUtf8());
    }

    void workspacePageGetsTheBootstrap_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole answer") << false;
        QTest::newRow("chunked answer") << true;
    }

    void workspacePageGetsTheBootstrap()
    {
        QFETCH(bool, streamed);
        startProxy();
        // The script goes near the start and some 300 KB follow it, so losing or cutting the rest
        // of the page would show in the comparison.
        const QByteArray bigPage = "<html><head></head><body>" + QByteArray(300000, 'x') + "</body></html>";
        m_upstream->route("POST", QStringLiteral("/"), [&](HttpRequest) -> QCoro::Task<HttpResponse> {
            HttpResponse response = page(bigPage);
            if (streamed) {
                // The stream has room for 1 MiB, so the whole page can be written and finished
                // before the answer is returned. No length is named, which makes the answer a
                // chunked one.
                response.bodyStream = HttpBodyStream::create(1 << 20);
                response.bodyStream->write(response.body.left(1000));
                response.bodyStream->write(response.body.mid(1000));
                response.bodyStream->finish();
                response.body.clear();
            }
            co_return response;
        });
        // A POST, because a GET to the root without a folder would be answered with the redirect.
        // Its target still becomes the root, so the folder is added to the query and the HTML
        // answer gets the script.
        const auto answer = exchange("POST /project/shop/ HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc");
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(m_upstream->lastRequest().target, ("/?folder=" + kEncodedWorkspace).toUtf8());
        QCOMPARE(m_upstream->lastRequest().body, QByteArray("abc"));
        // The expected page comes from the function that bootstrapScript checks by its literal
        // text. The size check after it makes sure that the function inserted something; otherwise
        // an unchanged page would pass.
        const QByteArray expected
            = Proxy::injectWorkspaceFolderBootstrap(QString::fromUtf8(bigPage), kWorkspace).toUtf8();
        QVERIFY(expected.size() > bigPage.size());
        QCOMPARE(answer->body, expected);
        // The length has to be that of the longer, rewritten page. The chunked answer carries one
        // too, as the proxy knows the page's size by the time it answers.
        QCOMPARE(answer->header("content-length"), QByteArray::number(expected.size()));
    }

    void otherAnswersPassUnchanged_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("contentType");
        // Each row fails one condition for the script: this one asks for the root but gets JSON,
        // the next gets HTML for another page. The POST avoids the redirect.
        QTest::newRow("not html") << QByteArray("POST /project/shop/ HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n")
                                  << QByteArray("application/json");
        QTest::newRow("not the root") << httpGet("/project/shop/page") << QByteArray("text/html");
    }

    void otherAnswersPassUnchanged()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, contentType);
        startProxy();
        // Any method and any path give the same page, so that both rows can use one route.
        m_upstream->routePrefix("*", QStringLiteral("/"), [&](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse { 200, { { "Content-Type", contentType } }, kPage };
        });
        const auto answer = exchange(request);
        QVERIFY(answer);
        QCOMPARE(answer->body, kPage);
    }

    void forwardedHeaders()
    {
        startProxy();
        m_upstream->route("GET", QStringLiteral("/static/x.js"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse { 200,
                { { "Content-Type", "text/javascript" }, { "Keep-Alive", "timeout=5" }, { "Set-Cookie", "a=1" },
                    { "Set-Cookie", "b=2" }, { "Location", "/login" }, { "Upgrade", "h2c" } },
                "js" };
        });
        // The request mixes headers to pass on, to replace and to drop. X-Forwarded-Host lists two
        // hosts, of which the first counts, and the upper-case protocol is expected in lower case.
        const auto answer = exchange("GET /project/shop/static/x.js?v=1 HTTP/1.1\r\nHost: 127.0.0.1:9400\r\n"
                                     "X-Forwarded-Host: ws.example.test, inner\r\nX-Forwarded-Proto: HTTPS\r\n"
                                     "Accept-Encoding: gzip\r\nProxy-Authorization: Basic x\r\nForwarded: for=1\r\n"
                                     "Origin: https://ws.example.test\r\nTE: trailers\r\nX-Custom: a\r\n"
                                     "X-Custom: b\r\nCookie: c=3\r\n\r\n");
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body, QByteArray("js"));

        const HttpRequest seen = m_upstream->lastRequest();
        QCOMPARE(seen.target, QByteArray("/static/x.js?v=1"));
        const QByteArray loopback = "127.0.0.1:" + QByteArray::number(m_upstream->port());
        // The comparison covers order and repetition: both X-Custom lines stay separate, and host,
        // origin and the forwarding headers follow the browser's own. Proxy-Authorization,
        // Forwarded and TE must be missing. Accept-Encoding asks for "identity", since the script
        // can only be inserted into a page that arrives uncompressed.
        QList<QPair<QByteArray, QByteArray>> expected { { "accept-encoding", "identity" }, { "X-Custom", "a" },
            { "X-Custom", "b" }, { "Cookie", "c=3" }, { "host", loopback }, { "origin", "http://" + loopback },
            { "x-forwarded-proto", "https" }, { "x-forwarded-host", "ws.example.test" },
            { "x-forwarded-prefix", "/project/shop/" } };
        QCOMPARE(seen.headers, expected);

        // A root-relative Location would leave the project in the browser, so the prefix was put
        // before it. Keep-Alive and Upgrade concern only the connection between the proxy and
        // code-server and do not travel further.
        QCOMPARE(answer->header("location"), QByteArray("/project/shop/login"));
        QVERIFY(!answer->hasHeader("keep-alive"));
        QVERIFY(!answer->hasHeader("upgrade"));
        // Counted by hand, because two Set-Cookie lines must arrive as two: their values cannot be
        // joined into one with a comma.
        QCOMPARE(std::count_if(answer->headers.cbegin(), answer->headers.cend(),
                     [](const auto& header) { return header.first == "Set-Cookie"; }),
            2);
    }

    void redirectsGoBackToTheBrowser()
    {
        // A Location never makes the agent fetch another address.
        FakeHttpPeer elsewhere;
        elsewhere.reply("GET", QStringLiteral("/secret"), HttpResponse::text(200, QStringLiteral("secret")));
        startProxy();
        const QByteArray away = elsewhere.url(QStringLiteral("/secret")).toEncoded();
        // 307 asks a client to repeat the same method at the new address, so POST is tried besides
        // GET. The target is a real second server, whose count of 0 shows at the end that nothing
        // was fetched.
        m_upstream->route("*", QStringLiteral("/go"), [away](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse { 307, { { "Location", away } }, {} };
        });
        for (const QByteArray& method : { QByteArray("GET"), QByteArray("POST") }) {
            const auto answer = exchange(method + " /project/shop/go HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n");
            QVERIFY(answer);
            QCOMPARE(answer->status, 307);
            QCOMPARE(answer->header("location"), away);
        }
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    // The answer to HEAD carries code-server's length, and none when
    // code-server named none (its GET answer would be chunked).
    void headAnswerWithoutLength()
    {
        startProxy();
        m_upstream->route("HEAD", QStringLiteral("/stream"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
            HttpResponse response;
            // The stream is neither written nor finished. As HEAD has no body, the answer must
            // come without waiting for it.
            response.bodyStream = HttpBodyStream::create();
            co_return response;
        });
        const auto answer = exchange("HEAD /project/shop/stream HTTP/1.1\r\nHost: h\r\n\r\n", true);
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QVERIFY(!answer->hasHeader("content-length"));
    }

    // An upload to code-server streams through: its handler has it while the
    // browser still sends, the proxy holds no more of it than its buffers
    // (an upload held whole would make the heap grow by all of it), and
    // every byte arrives.
    void uploadsStreamToCodeServer_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length") << false;
        QTest::newRow("chunked") << true;
    }
    void uploadsStreamToCodeServer()
    {
        QFETCH(bool, chunked);
        // 8 MiB in pieces of 256 KiB make 32 writes, well beyond what the buffers on the way
        // should take in.
        constexpr qint64 total = 8 * 1024 * 1024;
        constexpr qint64 piece = 256 * 1024;
        AnswerGate gate;
        std::shared_ptr<HttpBodyStream> received;
        // Streaming has to be asked for on both servers. Here it lets the upstream's route run
        // when the request's head is there; the front gets the same setting below, so that the
        // proxy can forward before the upload is complete.
        m_upstream->handler().streamsBody = [](const HttpRequest&) { return true; };
        m_upstream->route("PUT", QStringLiteral("/upload"), [&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            // Kept before the route starts to wait, so that the test can see the body's stream
            // fill while nobody reads from it.
            received = request.bodyStream;
            co_await gate.wait();
            const StreamedBodyRead read = co_await readStreamedBody(received);
            co_return HttpResponse::text(
                200, QString::number(read.size) + u' ' + QString::fromLatin1(read.sha256.toHex()));
        });
        startProxy();
        m_frontHandler->streamsBody = [](const HttpRequest&) { return true; };

        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, m_front->serverPort());
        QVERIFY(QTest::qWaitFor([&] { return browser.state() == QAbstractSocket::ConnectedState; }, 5000));
        browser.write("PUT /project/shop/upload HTTP/1.1\r\nHost: h\r\n"
            + (chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                       : "Content-Length: " + QByteArray::number(total) + "\r\n")
            + "\r\n");
        // The browser sends whenever its socket has room.
        QCryptographicHash sent(QCryptographicHash::Sha256);
        qint64 written = 0;
        const qint64 heapAtStart = liveHeapBytes();
        qint64 peak = heapAtStart;
        // Tops up the socket until a full piece or more is waiting in it, so the browser itself
        // holds less than two pieces. Its buffers count in the same heap as the proxy's and the
        // fake upstream's, which is why it must not queue the whole upload.
        const auto send = [&] {
            peak = std::max(peak, liveHeapBytes());
            while (written < total && browser.bytesToWrite() < piece) {
                // The letter changes with each piece and begins again after 26, so a lost or
                // exchanged neighbour changes the digest.
                const QByteArray bytes(piece, char('A' + written / piece % 26));
                sent.addData(bytes);
                // A chunk names its size in hexadecimal: 262144 bytes are announced as 40000.
                // After the last one, the chunk of size 0 ends the body.
                browser.write(chunked ? QByteArray::number(piece, 16) + "\r\n" + bytes + "\r\n" : bytes);
                written += piece;
                if (chunked && written == total)
                    browser.write("0\r\n\r\n");
            }
        };
        connect(&browser, &QTcpSocket::bytesWritten, this, send);
        // bytesWritten comes only after something was written, so the first round has to be
        // started by hand.
        send();
        // code-server has the upload before its end, and takes nothing yet.
        QTRY_VERIFY(received && received->isFull());
        QTest::qWait(100);
        peak = std::max(peak, liveHeapBytes());
        // Half of the upload, 4 MiB, is the limit for what all buffers in this process may have
        // added while code-server took nothing.
        QVERIFY2(peak - heapAtStart < total / 2, QByteArray::number(peak - heapAtStart).constData());

        gate.open();
        QByteArray answer;
        // The upstream answers with the size and the digest of what it read, so an answer that
        // ends with the digest of the bytes sent is complete, and the body arrived as it left.
        QVERIFY(waitUntil(
            [&] {
                answer += browser.readAll();
                return answer.endsWith(sent.result().toHex());
            },
            30s));
        QCOMPARE(written, total);
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        QVERIFY(answer.contains(QByteArray::number(total) + ' ' + sent.result().toHex()));
    }

    // An upload whose browser stops sending mid-body is answered with the
    // server's 408, not with the 502 of a broken upstream request, and
    // code-server's request ends: its body breaks off.
    void aDrippingUploadGets408AndEndsCodeServersRequest()
    {
        std::shared_ptr<HttpBodyStream> received;
        m_upstream->handler().streamsBody = [](const HttpRequest&) { return true; };
        m_upstream->route(
            "PUT", QStringLiteral("/upload"), [&received](HttpRequest request) -> QCoro::Task<HttpResponse> {
                // The stream is kept for the test, which later asks it whether the upload failed.
                // "whole" is the answer to a complete body and must not reach the browser.
                received = request.bodyStream;
                co_await readStreamedBody(received);
                co_return HttpResponse::text(200, QStringLiteral("whole"));
            });
        startProxy();
        m_frontHandler->streamsBody = [](const HttpRequest&) { return true; };
        // At least 100 bytes must come in 300 ms. The browser sends 10 of the 1000 it announced
        // and then stops, so the limit is missed soon after.
        net::HttpServer::Limits limits = Proxy::serverLimits();
        limits.bodyRateWindowMs = 300;
        limits.minBodyBytesPerWindow = 100;
        m_front->setLimits(limits);

        RawHttpClient browser;
        QVERIFY(browser.connectTo(m_front->serverPort()));
        browser.send(
            "PUT /project/shop/upload HTTP/1.1\r\nHost: h\r\nContent-Length: 1000\r\n\r\n" + QByteArray(10, 'u'));
        // Makes sure that code-server had its request before the limit struck; otherwise there
        // would be no upstream request whose end could be checked.
        QTRY_VERIFY(received);
        const auto answer = browser.read(false, conditionWaitMs);
        QVERIFY(answer);
        QCOMPARE(answer->status, 408);
        QVERIFY(browser.waitForClose());
        // Nothing may follow the 408, such as a second answer for the upstream request that broke
        // off.
        QVERIFY(browser.pendingBytes().isEmpty());
        QTRY_VERIFY(received->hasFailed());
    }

    void headAnswersKeepTheirLength()
    {
        startProxy();
        m_upstream->route("HEAD", QStringLiteral("/file"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
            // The answer names 4096 bytes and has none. A proxy that computed the length from the
            // empty body would say 0.
            co_return HttpResponse { 200, { { "Content-Length", "4096" } }, {} };
        });
        const auto answer = exchange("HEAD /project/shop/file HTTP/1.1\r\nHost: h\r\n\r\n", true);
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->header("content-length"), QByteArray("4096"));
    }

    void connectionsToCodeServerAreReused()
    {
        startProxy();
        m_upstream->reply("GET", QStringLiteral("/a"), HttpResponse::text(200, QStringLiteral("a")));
        // Each exchange() is a new connection from the browser. If code-server still sees the same
        // peer port three times, it was the proxy that kept its own connection open.
        for (int i = 0; i < 3; ++i)
            QVERIFY(exchange(httpGet("/project/shop/a")));
        const QList<HttpRequest> seen = m_upstream->requests();
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1).peerPort, seen.at(0).peerPort);
        QCOMPARE(seen.at(2).peerPort, seen.at(0).peerPort);
    }

    void largeAnswersStream_data()
    {
        QTest::addColumn<bool>("lengthKnown");
        QTest::newRow("length") << true;
        QTest::newRow("chunked") << false;
    }

    void largeAnswersStream()
    {
        QFETCH(bool, lengthKnown);
        startProxy();
        constexpr qint64 total = 32 * 1024 * 1024;
        const std::shared_ptr<HttpBodyStream> upstream
            = streamingRoute(QStringLiteral("/big"), lengthKnown ? std::optional<qint64>(total) : std::nullopt);
        qint64 written = 0;
        const QByteArray piece(64 * 1024, 'z');
        // Fills the stream until it reports being full and runs again at each drained signal, so
        // `written` shows how far the proxy has let code-server go.
        const auto produce = [&] {
            while (!upstream->isFull() && written < total) {
                upstream->write(piece);
                written += piece.size();
            }
            if (written >= total)
                upstream->finish();
        };
        connect(upstream.get(), &HttpBodyStream::drained, this, produce);

        QTcpSocket browser;
        // The socket stops taking data at 64 KiB, after which the system's buffers fill and the
        // pressure reaches back through the proxy.
        browser.setReadBufferSize(64 * 1024);
        browser.connectToHost(QHostAddress::LocalHost, m_front->serverPort());
        QVERIFY(browser.waitForConnected(5000));
        browser.write(httpGet("/project/shop/big"));
        QTRY_VERIFY(m_upstream->requestCount() == 1);
        produce();
        // A browser that reads nothing holds code-server back.
        QTest::qWait(300);
        // The limit of 24 of the 32 MiB leaves room for the system's socket buffers on both
        // connections, and still shows that not everything was taken in.
        QVERIFY2(written < 24 * 1024 * 1024, QByteArray::number(written).constData());

        // 0 lifts the limit, and from now on the browser reads as fast as it can.
        browser.setReadBufferSize(0);
        QByteArray head;
        qint64 bodyBytes = 0;
        QEventLoop loop;
        const auto read = [&] {
            QByteArray bytes = browser.readAll();
            if (!head.contains("\r\n\r\n")) {
                head += bytes;
                const qsizetype end = head.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // The read that completes the head may bring the beginning of the body with it.
                // That part is split off and counted.
                bytes = head.mid(end + 4);
                head.truncate(end + 4);
            }
            bodyBytes += bytes.size();
            if (bodyBytes >= total)
                loop.quit();
        };
        connect(&browser, &QTcpSocket::readyRead, this, read);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit); // ends as soon as all is read
        // Data that came before the connection was made would bring no further readyRead by
        // itself, so it is fetched once here.
        read();
        loop.exec();
        QCOMPARE(written, total);
        if (lengthKnown) {
            QVERIFY(head.contains("Content-Length: " + QByteArray::number(total)));
            QCOMPARE(bodyBytes, total);
        } else {
            QVERIFY(head.contains("Transfer-Encoding: chunked"));
            QVERIFY(bodyBytes > total); // with the chunk framing
        }
    }

    void browserLeavingStopsTheUpstream_data()
    {
        QTest::addColumn<bool>("beforeTheHead");
        QTest::newRow("during the body") << false;
        QTest::newRow("before code-server answered") << true;
    }

    void browserLeavingStopsTheUpstream()
    {
        QFETCH(bool, beforeTheHead);
        startProxy();
        AnswerGate gate;
        // With the gate open the route answers at once. Otherwise code-server keeps silent until
        // the browser has left.
        if (!beforeTheHead)
            gate.open();
        const std::shared_ptr<HttpBodyStream> upstream = HttpBodyStream::create(64 * 1024);
        m_upstream->route("GET", QStringLiteral("/big"), [&gate, upstream](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_await gate.wait();
            HttpResponse response;
            response.bodyStream = upstream;
            co_return response;
        });
        {
            // The scope is the browser's life: at its end the client is destroyed and the
            // connection closes, in the middle of the exchange.
            RawHttpClient browser;
            QVERIFY(browser.connectTo(m_front->serverPort()));
            browser.send(httpGet("/project/shop/big"));
            QTRY_COMPARE(m_upstream->requestCount(), 1);
            if (!beforeTheHead) {
                upstream->write("first");
                // Waits until something of the answer is at the browser, so that it leaves during
                // the body and not before the head.
                QTRY_VERIFY(browser.socket().bytesAvailable() > 0);
            }
        }
        if (beforeTheHead) {
            // code-server answers after the browser has gone, with more
            // than the proxy holds.
            QTest::qWait(50);
            gate.open();
            for (int i = 0; i < 16; ++i)
                upstream->write(QByteArray(64 * 1024, 'x'));
        }
        // The proxy drops its request to code-server, which cancels there.
        QTRY_VERIFY(upstream->isCancelled());
    }

    // A browser that leaves while code-server is still sending, by a plain
    // close or by a reset, at several points of the answer: the app goes on
    // (the proxy's write to the gone browser must not pull the answer away
    // beneath itself), code-server's request is cancelled, and the proxy
    // serves the next request. The browser is a process of its own (it
    // leaves while the proxy is at work), and reads slowly, so that the
    // proxy's side is full when it leaves; several rounds each.
    void browserLeavingWhileCodeServerSends_data()
    {
        QTest::addColumn<qint64>("readBefore"); // bytes of the answer, its head included
        QTest::addColumn<QString>("how");
        // Each way of leaving is combined with three points in the answer: after the first byte,
        // after 300 KB, and after 4 MiB.
        for (const char* how : { "close", "reset" }) {
            QTest::addRow("%s after the head", how) << qint64(1) << QString::fromLatin1(how);
            QTest::addRow("%s after 300 KB", how) << qint64(300 * 1000) << QString::fromLatin1(how);
            QTest::addRow("%s after 4 MiB", how) << qint64(4 * 1024 * 1024) << QString::fromLatin1(how);
        }
    }

    void browserLeavingWhileCodeServerSends()
    {
        QFETCH(qint64, readBefore);
        QFETCH(QString, how);
        startProxy();
        m_upstream->reply("GET", QStringLiteral("/small"), HttpResponse::text(200, QStringLiteral("small")));
        for (int round = 0; round < 4; ++round) {
            // A body of its own for each round, because the last one was cancelled; the route is
            // set anew with it.
            const auto upstream = std::make_shared<EndlessBody>();
            m_upstream->route("GET", QStringLiteral("/endless"),
                [upstream](HttpRequest) -> QCoro::Task<HttpResponse> { co_return upstream->answer(); });
            QProcess browser;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PATH"), QDir::homePath() + QStringLiteral("/no-programs"));
            browser.setProcessEnvironment(environment);
            browser.start(QStringLiteral(CORVANE_LEAVING_BROWSER),
                { QString::number(m_front->serverPort()), QStringLiteral("/project/shop/endless"),
                    QString::number(readBefore), how });
            // The front, the proxy and code-server run in this thread. The wait must keep the
            // event loop going, as a blocking waitForFinished() would leave the browser without an
            // answer.
            QVERIFY(waitUntil([&] { return browser.state() == QProcess::NotRunning; }, 120s));
            QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0,
                browser.readAllStandardError().constData());
            // Checked in each round, before the next one replaces the route.
            QTRY_VERIFY(upstream->isCancelled());
        }
        const auto answer = exchange(httpGet("/project/shop/small"));
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
    }

    // A browser that leaves before code-server answered gives its place back
    // at once: code-server's request is cancelled (its connection to the
    // proxy ends) and the next request is served, long before code-server's
    // 120 s are up.
    void browserLeavingBeforeTheAnswerGivesItsPlaceBack()
    {
        startProxy();
        HttpServer::Limits limits = Proxy::serverLimits();
        // A single place, and 100 ms of waiting for it: while the held request has it, any other
        // is answered with 503.
        limits.maxActiveRequests = 1;
        limits.placeWaitMs = 100;
        m_front->setLimits(limits);
        AnswerGate never;
        // Becomes null when the upstream's object for the connection is destroyed, which is how
        // the test sees that the proxy has let go of its request.
        QPointer<QObject> heldConnection;
        m_upstream->route("GET", QStringLiteral("/held"), [&](HttpRequest request) -> QCoro::Task<HttpResponse> {
            heldConnection = request.connection;
            co_await never.wait();
            co_return HttpResponse::text(200, QStringLiteral("late"));
        });
        m_upstream->reply("GET", QStringLiteral("/small"), HttpResponse::text(200, QStringLiteral("small")));
        // 0 stands for no answer at all. The function sends a new request at each call, so
        // QTRY_COMPARE below keeps asking until the place is free.
        const auto statusOfSmall = [this] {
            const auto answer = exchange(httpGet("/project/shop/small"));
            return answer ? answer->status : 0;
        };
        {
            RawHttpClient browser;
            QVERIFY(browser.connectTo(m_front->serverPort()));
            browser.send(httpGet("/project/shop/held"));
            QTRY_COMPARE(never.waiting(), 1);
            QVERIFY(heldConnection);
            // The only place is taken while it waits.
            QCOMPARE(statusOfSmall(), 503);
        }
        QTRY_VERIFY(heldConnection.isNull());
        QTRY_COMPARE(statusOfSmall(), 200);
        // The route still waits on a gate that is a local of this function. It is released and
        // given a moment to end before the locals go.
        never.open();
        QTest::qWait(20);
    }

    void codeServerDownOrHanging_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("not listening") << "down";
        QTest::newRow("no answer") << "hangs";
        QTest::newRow("closes without answer") << "closes";
    }

    void codeServerDownOrHanging()
    {
        QFETCH(QString, situation);
        Proxy::Options options;
        // 300 ms in place of the default, so that the row in which code-server never answers is
        // quick.
        options.upstreamHeadTimeout = 300ms;
        startProxy(options);
        AnswerGate never;
        // Changed after startProxy(), which works because the handler reads the instance at each
        // request. The route below is then not reached.
        if (situation == QLatin1String("down"))
            m_instance.upstreamPort = portWithoutListener();
        m_upstream->route("GET", QStringLiteral("/x"), [&](HttpRequest) -> QCoro::Task<HttpResponse> {
            // The upstream's server is closed from within its own handler, so the proxy sees its
            // request end without an answer.
            if (situation == QLatin1String("closes"))
                m_upstream->server().close();
            co_await never.wait();
            co_return HttpResponse::text(200, QStringLiteral("late"));
        });
        QList<core::QbLogger::Record> logged;
        core::QbLogger::setSinkForTesting([&](const core::QbLogger::Record& record) { logged.append(record); });

        QElapsedTimer clock;
        clock.start();
        const auto answer = exchange(httpGet("/project/shop/x"));
        // Taken away before the first check, because the sink writes to a local list and a failing
        // check returns from the function at once.
        core::QbLogger::setSinkForTesting({});
        QVERIFY(answer);
        QCOMPARE(answer->status, 502);
        QCOMPARE(answer->body, QStringLiteral("Code-Server nicht erreichbar.").toUtf8());
        QVERIFY(clock.elapsed() < 20000); // the default limit is 120 s
        // Besides the message for the browser the failure has to be logged. Only the beginning of
        // the record is compared, as the reason differs between the rows.
        QVERIFY(std::any_of(logged.cbegin(), logged.cend(), [](const core::QbLogger::Record& record) {
            return record.message.startsWith(QLatin1String("[WorkspaceAgentProxy] HTTP proxy failed"));
        }));
        never.open();
        QTest::qWait(20);
    }

    void codeServerBreakingOffMidBody_data()
    {
        QTest::addColumn<bool>("stalls"); // else it fails
        QTest::newRow("fails") << false;
        QTest::newRow("stalls") << true;
    }

    void codeServerBreakingOffMidBody()
    {
        QFETCH(bool, stalls);
        Proxy::Options options;
        options.upstreamBodyIdleTimeout = 300ms;
        startProxy(options);
        // 100000 bytes are announced and only 1000 written, so the body is incomplete in both
        // rows.
        const std::shared_ptr<HttpBodyStream> upstream = streamingRoute(QStringLiteral("/big"), 100000);
        RawHttpClient browser;
        QVERIFY(browser.connectTo(m_front->serverPort()));
        browser.send(httpGet("/project/shop/big"));
        QTRY_COMPARE(m_upstream->requestCount(), 1);
        upstream->write(QByteArray(1000, 'x'));
        // In the other row nothing more happens on code-server's side, and the idle limit of 300
        // ms has to end the answer.
        if (!stalls)
            upstream->fail();
        // The browser sees the connection end before the body did.
        QVERIFY(browser.waitForClose(5000));
        // The status had gone out before the trouble began and cannot be replaced by a 502, so
        // ending the connection early is what tells the browser. No whole answer can be read from
        // it for the same reason.
        QVERIFY(browser.pendingBytes().startsWith("HTTP/1.1 200"));
        QVERIFY(!browser.read(false, 10));
    }

    // WebSockets through the proxy.

    void webSocketsArePiped()
    {
        startProxy();
        const QString front = QStringLiteral("127.0.0.1:%1").arg(m_front->serverPort());
        // The constructor's argument is the Origin that the browser sends. It has to be the
        // front's own address with its port, or the upgrade would be refused.
        QWebSocket browser(QStringLiteral("http://") + front);
        QNetworkRequest request(QUrl(QStringLiteral("ws://%1/project/shop/socket?x=1").arg(front)));
        request.setRawHeader("X-Custom", "c");
        request.setRawHeader("Forwarded", "for=1");
        QWebSocketHandshakeOptions handshake;
        // "a" is offered first, but the echo server knows only "b". The choice must come from
        // code-server and not from the order of the offer.
        handshake.setSubprotocols({ QStringLiteral("a"), QStringLiteral("b") });
        QSignalSpy connected(&browser, &QWebSocket::connected);
        browser.open(request, handshake);
        QVERIFY(connected.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(browser.subprotocol(), QStringLiteral("b"));

        QStringList texts;
        QList<QByteArray> binaries;
        connect(&browser, &QWebSocket::textMessageReceived, this, [&](const QString& text) { texts.append(text); });
        connect(&browser, &QWebSocket::binaryMessageReceived, this,
            [&](const QByteArray& bytes) { binaries.append(bytes); });
        // The binary messages grow from 1 to 9902 bytes. Number 1 has 101 bytes and number 2 has
        // 201, so frames occur with the short length form, up to 125 bytes, and with the 16-bit
        // form.
        for (int i = 0; i < 100; ++i) {
            browser.sendTextMessage(QStringLiteral("text %1").arg(i));
            browser.sendBinaryMessage(QByteArray::number(i) + QByteArray(i * 100, '\0'));
        }
        QTRY_COMPARE(texts.size(), 100);
        QTRY_COMPARE(binaries.size(), 100);
        // Texts and binaries are collected separately, so the order is checked within each kind.
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(texts.at(i), QStringLiteral("text %1").arg(i));
            QCOMPARE(binaries.at(i), QByteArray::number(i) + QByteArray(i * 100, '\0'));
        }

        QCOMPARE(m_upgrades.size(), 1);
        const HttpRequest& upgrade = m_upgrades.first();
        const QByteArray loopback = "127.0.0.1:" + QByteArray::number(m_upstream->port());
        QCOMPARE(upgrade.target, QByteArray("/socket?x=1"));
        QCOMPARE(upgrade.header("host"), loopback);
        QCOMPARE(upgrade.header("origin"), "http://" + loopback);
        QCOMPARE(upgrade.header("x-forwarded-prefix"), QByteArray("/project/shop/"));
        QCOMPARE(upgrade.header("x-forwarded-proto"), QByteArray("http"));
        QCOMPARE(upgrade.header("x-custom"), QByteArray("c"));
        // The browser sent no such header, and the proxy must not add one of its own; the
        // browser's Forwarded header has to be gone.
        QVERIFY(upgrade.header("x-forwarded-host").isEmpty());
        QVERIFY(upgrade.header("forwarded").isEmpty());

        // Either side's end closes the other.
        QSignalSpy closed(&browser, &QWebSocket::disconnected);
        // These are the sockets that init() gave to the echo server as children. Closing the one
        // from that side must close the browser's.
        const QList<QWebSocket*> upstreamSockets = m_echo->findChildren<QWebSocket*>();
        QCOMPARE(upstreamSockets.size(), 1);
        upstreamSockets.first()->close();
        QVERIFY(closed.wait(corvane::testing::conditionWaitMs));
    }

    // A browser that reads slowly holds code-server back: the pipe stops
    // reading code-server's socket while the browser's side is full, so
    // memory stays bounded, and every message arrives in order.
    void slowBrowserHoldsCodeServerBack()
    {
        startProxy();
        // The client takes no more than 64 KiB ahead while it is paused, so the pressure soon
        // reaches the proxy.
        net::WebSocketClient browser(net::WebSocketClient::Limits { .readBufferBytes = 64 * 1024 });
        net::WebSocketClient::Request request;
        request.port = m_front->serverPort();
        request.target = "/project/shop/socket";
        QSignalSpy connected(&browser, &net::WebSocketClient::connected);
        browser.open(request);
        QVERIFY(connected.wait());
        browser.pause();
        // The browser's side being connected does not promise that the echo server has already
        // handed out its socket, so the test waits for it.
        QTRY_COMPARE(m_echo->findChildren<QWebSocket*>().size(), 1);
        QWebSocket* codeServer = m_echo->findChildren<QWebSocket*>().first();

        // code-server sends whenever its socket has room.
        constexpr int count = 256;
        const QByteArray piece(64 * 1024, 'c');
        int sent = 0;
        const qint64 heapAtStart = liveHeapBytes();
        qint64 peak = heapAtStart;
        const auto produce = [&] {
            peak = std::max(peak, liveHeapBytes());
            // Sends more only while less than 512 KiB is waiting, so the sender's own buffer stays
            // small beside the limit that the peak is compared with.
            while (sent < count && codeServer->bytesToWrite() < 512 * 1024) {
                // The number is padded to a fixed width, 12 becoming "12" and six spaces, so that
                // the receiver can cut it off after 8 bytes.
                codeServer->sendBinaryMessage(QByteArray::number(sent).leftJustified(8, ' ') + piece);
                ++sent;
            }
        };
        // The producer uses this frame's locals: it must not outlive the
        // test, whichever way the test ends (code-server's socket may still
        // report written bytes while it goes at the clean-up).
        const QMetaObject::Connection producer = connect(codeServer, &QWebSocket::bytesWritten, this, produce);
        const auto stopProducing = qScopeGuard([producer] { disconnect(producer); });
        produce();
        // Held back long before all is sent.
        QTRY_VERIFY(codeServer->bytesToWrite() >= 512 * 1024);
        QTest::qWait(100);
        QVERIFY2(sent < count, QByteArray::number(sent).constData());

        QList<int> order;
        // Notes the number only and not the message, since collecting 16 MiB here would itself
        // raise the heap.
        connect(&browser, &net::WebSocketClient::binaryMessageReceived, this, [&](const QByteArray& message) {
            order.append(message.left(8).trimmed().toInt());
            peak = std::max(peak, liveHeapBytes());
        });
        browser.resume();
        QVERIFY(waitUntil([&] { return order.size() >= count; }, 120s));
        QCOMPARE(order.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(order.at(i), i);
        // 16 MiB went through; less than half of it was ever held.
        QVERIFY2(peak - heapAtStart < 8 * 1024 * 1024, QByteArray::number(peak - heapAtStart).constData());
    }

    // The browser's frames are masked, each with its own key, and a large
    // message comes in frames of any size: what code-server gets (and
    // echoes) is the message as sent, however its frames, the proxy's
    // pieces and the socket's reads fall. The browser's pings are answered.
    void largeMessagesArePipedWhole_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("frameBytes");
        // The message of 1048583 bytes fits into one frame of 4 MiB. In frames of 100003 bytes it
        // needs eleven, the last of them shorter.
        QTest::newRow("bytes, one frame") << false << 4 * 1024 * 1024;
        QTest::newRow("bytes, frames of an odd size") << false << 100'003;
        // 65537 leaves a remainder of 2 when divided by 3, so the three-byte characters are cut at
        // frame borders. Decoding frame by frame instead of the whole message would damage them.
        QTest::newRow("text, frames of an odd size") << true << 65'537;
    }
    void largeMessagesArePipedWhole()
    {
        QFETCH(bool, text);
        QFETCH(int, frameBytes);
        startProxy();
        const QString front = QStringLiteral("127.0.0.1:%1").arg(m_front->serverPort());
        QWebSocket browser(QStringLiteral("http://") + front);
        // Has to be set before the message is sent, as the socket splits what it sends by this
        // size.
        browser.setOutgoingFrameSize(quint64(frameBytes));
        QSignalSpy connected(&browser, &QWebSocket::connected);
        browser.open(QUrl(QStringLiteral("ws://%1/project/shop/socket").arg(front)));
        QVERIFY(connected.wait(corvane::testing::conditionWaitMs));
        QSignalSpy pong(&browser, &QWebSocket::pong);
        browser.ping("are you there");
        QVERIFY(pong.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(pong.first().at(1).toByteArray(), QByteArray("are you there"));

        // The length is no multiple of four, so the mask key, which repeats every four bytes, does
        // not come out even at the end. The generator has a fixed seed and gives the same bytes in
        // each run.
        QByteArray bytes(1024 * 1024 + 7, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        // Three bytes a character in UTF-8: characters fall across frames.
        const QString words = QString(300'001, QChar(0x20AC)) + QStringLiteral("end");
        QStringList texts;
        QList<QByteArray> binaries;
        connect(&browser, &QWebSocket::textMessageReceived, this, [&](const QString& echo) { texts.append(echo); });
        connect(
            &browser, &QWebSocket::binaryMessageReceived, this, [&](const QByteArray& echo) { binaries.append(echo); });
        if (text)
            browser.sendTextMessage(words);
        else
            browser.sendBinaryMessage(bytes);
        // A small message behind the large one shows that both sides are still in step: a byte too
        // many or too few would make its frame unreadable.
        browser.sendBinaryMessage("after");
        QVERIFY(waitUntil([&] { return texts.size() + binaries.size() == 2; }, 60s));
        // value(0) gives an empty value if the echo came back as the other kind of message, where
        // at(0) would break an assertion.
        if (text)
            QVERIFY(texts.value(0) == words);
        else
            QVERIFY(binaries.value(0) == bytes);
        QCOMPARE(binaries.last(), QByteArray("after"));
    }

    // A browser that sends its first frames right behind its upgrade
    // request, while code-server has yet to accept its side: the agent reads
    // little of them ahead (the system holds the rest, and TCP the browser),
    // and once code-server accepts, every one of them is piped, in order.
    void framesBeforeCodeServerAccepts()
    {
        QList<QPointer<QTcpSocket>> held;
        // Keeps the socket and says nothing, which leaves the upgrade unanswered until the test
        // passes the socket to the echo server. The pointers are guarded, as the proxy's leaving
        // could delete a socket meanwhile.
        m_upstream->handler().upgrade = [&held](const HttpRequest&, QTcpSocket* socket) { held.append(socket); };
        startProxy();
        QTcpSocket browser;
        QByteArray received;
        connect(&browser, &QTcpSocket::readyRead, this, [&] { received += browser.readAll(); });
        browser.connectToHost(QHostAddress::LocalHost, m_front->serverPort());
        const QByteArray large(8 * 1024 * 1024, 'm');
        // Upgrade, 8 MiB of binary data and a short text go out in one write, so the frames are on
        // their way before any answer. The last argument asks for masked frames, as a client has
        // to send them.
        browser.write(webSocketUpgrade("/project/shop/socket", {})
            + net::WebSocketFrames::encode(net::WebSocketFrames::binary, large, true)
            + net::WebSocketFrames::encode(net::WebSocketFrames::text, "after", true));
        QTRY_COMPARE(held.size(), 1);

        // The socket the server handed over, until the browser's side opens.
        const auto readAhead = [this] {
            // Adds up what the front's direct child sockets have read but nobody has taken. There
            // is one browser, so the sum is its read-ahead.
            qint64 bytes = 0;
            for (const QTcpSocket* socket : m_front->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
                bytes += socket->bytesAvailable();
            return bytes;
        };
        // Passes when the wait fails: for a full second the amount must not rise above 256 KiB,
        // while 8 MiB are waiting to come in.
        QVERIFY2(!waitUntil([&] { return readAhead() > 256 * 1024; }, 1s), QByteArray::number(readAhead()).constData());
        QVERIFY(received.isEmpty());

        QVERIFY(held.first());
        // Only now does code-server's side do its handshake, which lets the proxy answer the
        // browser and pass on what it held.
        m_echo->handleConnection(held.first());
        QList<net::WebSocketFrames::Frame> frames;
        QVERIFY(waitUntil(
            [&] {
                if (!received.startsWith("HTTP/1.1 101 ") || !received.contains("\r\n\r\n"))
                    return false;
                // The head of the 101 stays at the front of the buffer, and each complete frame
                // behind it is cut out once noted. One frame is taken per pass, so the condition
                // holds at the earliest on the second one.
                const qsizetype headEnd = received.indexOf("\r\n\r\n") + 4;
                net::WebSocketFrames::Frame frame;
                QString error;
                const qsizetype used = net::WebSocketFrames::read(
                    QByteArrayView(received).sliced(headEnd), false, 64 * 1024 * 1024, &frame, &error);
                if (used > 0) {
                    frames.append(frame);
                    received.remove(headEnd, used);
                }
                return frames.size() == 2;
            },
            60s));
        QCOMPARE(frames.first().opcode, net::WebSocketFrames::binary);
        QVERIFY(frames.first().payload == large);
        QCOMPARE(frames.last().opcode, net::WebSocketFrames::text);
        QCOMPARE(frames.last().payload, QByteArray("after"));
    }

    // The proxy goes (the agent stops) while browsers' WebSockets are under
    // way: an open one gets a close frame that says the agent goes away
    // (1001), one whose upgrade code-server has yet to accept an answer;
    // then the connection ends.
    void proxyGoingAwayTellsTheBrowser_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("open") << true;
        QTest::newRow("code-server yet to accept") << false;
    }
    void proxyGoingAwayTellsTheBrowser()
    {
        QFETCH(bool, accepted);
        QList<QPointer<QTcpSocket>> held;
        // Without an answer to the upgrade the proxy is still between its two sides when it goes.
        if (!accepted)
            m_upstream->handler().upgrade = [&held](const HttpRequest&, QTcpSocket* socket) { held.append(socket); };
        startProxy();
        QTcpSocket browser;
        QByteArray received;
        connect(&browser, &QTcpSocket::readyRead, this, [&] { received += browser.readAll(); });
        QSignalSpy ended(&browser, &QTcpSocket::disconnected);
        browser.connectToHost(QHostAddress::LocalHost, m_front->serverPort());
        browser.write(webSocketUpgrade("/project/shop/socket", {}));
        if (accepted)
            QTRY_VERIFY(received.startsWith("HTTP/1.1 101 ") && received.endsWith("\r\n\r\n"));
        else
            QTRY_COMPARE(held.size(), 1);
        // Drops the answer to the upgrade, so that what is checked below came after the proxy
        // began to go.
        received.clear();

        // The front stays alive, so it is the proxy itself that has to end its WebSockets.
        m_proxy.reset();
        QVERIFY(ended.wait(corvane::testing::conditionWaitMs));
        if (accepted) {
            net::WebSocketFrames::Frame frame;
            QString error;
            QVERIFY2(net::WebSocketFrames::read(received, false, 125, &frame, &error) > 0, received.toHex().constData());
            QCOMPARE(frame.opcode, net::WebSocketFrames::close);
            // The first two bytes of a close frame are its code, the high byte first: 0x03e9 is 3
            // * 256 + 233 = 1001.
            QCOMPARE(frame.payload.left(2), QByteArray::fromHex("03e9"));
        } else {
            QVERIFY2(received.startsWith("HTTP/1.1 503 "), received.constData());
        }
    }

    // The counterpart of the last step of webSocketsArePiped: here the browser closes and
    // code-server's socket has to follow.
    void browserClosingClosesCodeServer()
    {
        startProxy();
        const QString front = QStringLiteral("127.0.0.1:%1").arg(m_front->serverPort());
        QWebSocket browser(QStringLiteral("http://") + front);
        QSignalSpy connected(&browser, &QWebSocket::connected);
        browser.open(QUrl(QStringLiteral("ws://%1/project/shop/socket").arg(front)));
        QVERIFY(connected.wait(corvane::testing::conditionWaitMs));
        QTRY_COMPARE(m_echo->findChildren<QWebSocket*>().size(), 1);
        QWebSocket* upstream = m_echo->findChildren<QWebSocket*>().first();
        // Set up before the browser closes, as a signal that came earlier would be missed.
        QSignalSpy closed(upstream, &QWebSocket::disconnected);
        browser.close();
        QVERIFY(closed.wait(corvane::testing::conditionWaitMs));
    }

    // What browsers' WebSockets gather of messages not yet whole is bounded
    // over all pipes together: a message beyond the budget closes its
    // socket with 1009, and other traffic goes on. The agent runs in a
    // process of its own, whose resident memory stays within the budget and
    // what each socket may hold outside it, however many sockets do it, and
    // comes back near its start once the sockets are gone.
    void unfinishedMessagesAreBoundedTogether_data()
    {
        QTest::addColumn<int>("sockets");
        QTest::addColumn<bool>("fragmented");
        QTest::newRow("10 sockets, fragments") << 10 << true;
        QTest::newRow("100 sockets, fragments") << 100 << true;
        QTest::newRow("10 sockets, one endless frame each") << 10 << false;
        QTest::newRow("100 sockets, one endless frame each") << 100 << false;
    }
    void unfinishedMessagesAreBoundedTogether()
    {
        QFETCH(int, sockets);
        QFETCH(bool, fragmented);
        // A quarter of the agent's own budget keeps the test quick; two
        // messages fit.
        constexpr qint64 budget = 32 * 1024 * 1024;
        constexpr qint64 messageBytes = 15 * 1024 * 1024;
        // Read from the default options, so that the bound below follows when the proxy's own
        // allowance changes.
        const qint64 outsideBudget = Proxy::Options {}.webSocketBytesOutsideTheBudget;
        QProcess agent;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), QDir::homePath() + QStringLiteral("/no-programs"));
        // The sanitizer holds freed memory back for a while, and gives
        // unused memory to the system only now and then: both kept short.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS"))
                + QStringLiteral(":quarantine_size_mb=1:thread_local_quarantine_size_kb=64"
                                 ":allocator_release_to_os_interval_ms=100"));
        agent.setProcessEnvironment(environment);
        // The agent's log goes with the test's output.
        agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is told the upstream's port in this process, so the routes and the echo server
        // of init() serve it too. That takes this thread's event loop, which the waits below keep
        // running.
        agent.start(QStringLiteral(CORVANE_WEB_SOCKET_PROXY_CHILD),
            { QString::number(m_upstream->port()), QString::number(budget), QString::number(2 * messageBytes) });
        // The child prints a line with its port once it listens. An early end also stops the wait,
        // and the check of the line then fails with what was printed.
        QVERIFY(waitUntil([&] { return agent.canReadLine() || agent.state() == QProcess::NotRunning; }, 60s));
        const QByteArray listening = agent.readLine().trimmed();
        QVERIFY2(listening.startsWith("port "), listening.constData());
        // The number begins behind the five characters of "port ".
        const auto port = quint16(listening.mid(5).toUInt());
        // The names are those of Linux's process status: VmRSS is the resident memory now, VmHWM
        // the most it has been.
        const auto agentMemory = [&agent](const char* field) { return residentBytes(agent.processId(), field); };

        // A WebSocket of ordinary traffic, open before.
        const QString front = QStringLiteral("127.0.0.1:%1").arg(port);
        QWebSocket steady(QStringLiteral("http://") + front);
        QSignalSpy connected(&steady, &QWebSocket::connected);
        steady.open(QUrl(QStringLiteral("ws://%1/project/shop/socket").arg(front)));
        QVERIFY(connected.wait(corvane::testing::conditionWaitMs));
        QList<QByteArray> echoes;
        connect(
            &steady, &QWebSocket::binaryMessageReceived, this, [&](const QByteArray& echo) { echoes.append(echo); });
        const QByteArray message(16 * 1024, 's');
        steady.sendBinaryMessage(message);
        QTRY_COMPARE(echoes, QList<QByteArray> { message });
        // Measured after a first round trip, so that what the agent sets up for its first
        // connection is not counted as growth.
        const qint64 atStart = agentMemory("VmRSS");

        std::vector<std::unique_ptr<UnfinishedMessage>> senders;
        for (int i = 0; i < sockets; ++i)
            senders.push_back(std::make_unique<UnfinishedMessage>(port, fragmented, messageBytes));
        // Every sender is done (all taken by the agent's system, or closed),
        // and the agent has read what its sockets were sent.
        QVERIFY(waitUntil(
            [&] {
                // Both halves are needed: isDone() tells that the bytes have reached the agent's
                // system or the connection is over, and only the second condition tells that the
                // agent has taken them from there.
                return std::all_of(senders.cbegin(), senders.cend(), [](const auto& sender) {
                    return sender->isDone();
                }) && unreadBytesAt(port) == 0;
            },
            120s));
        // The high-water mark also catches a peak between two looks, so the test need not sample
        // while the senders run.
        const qint64 grown = agentMemory("VmHWM") - atStart;
        qInfo("the agent's resident memory grew by %.1f MiB at most", double(grown) / 1024 / 1024);

        // The budget and each socket's part outside it, its read-ahead (64
        // KiB in the socket, 16 KiB taken for frame heads) and the socket
        // itself; the sanitizer's shadow of the budget (an eighth) and a
        // margin for the allocators.
        const qint64 perSocket = outsideBudget + 192 * 1024;
        const qint64 bound = budget + sockets * perSocket + budget / 8 + 16 * 1024 * 1024;
        QVERIFY2(grown < bound,
            qPrintable(QStringLiteral("%1 MiB, bound %2 MiB").arg(grown / 1024 / 1024).arg(bound / 1024 / 1024)));
        int tooBig = 0;
        for (const auto& sender : senders) {
            // A sender may have kept its place in the budget or been closed for its size; any
            // other end, such as a reset or a refusal, is a failure.
            QVERIFY2(sender->isOpen() || sender->closeCode() == 1009, sender->outcome().constData());
            tooBig += sender->closeCode() == 1009 ? 1 : 0;
        }
        // 32 MiB divided by 15 MiB is 2 in whole numbers, so at least 8 of 10 sockets, or 98 of
        // 100, have to be closed. More is allowed, because messages that are closed later may have
        // used the budget at the same time.
        QVERIFY2(tooBig >= sockets - int(budget / messageBytes), QByteArray::number(tooBig).constData());

        // The budget is under pressure now, with unfinished messages possibly still open, and yet
        // the older WebSocket and a new HTTP request have to be served.
        steady.sendBinaryMessage(message);
        QTRY_COMPARE(echoes, (QList<QByteArray> { message, message }));
        m_upstream->reply("GET", QStringLiteral("/a"), HttpResponse::text(200, QStringLiteral("a")));
        RawHttpClient client;
        QVERIFY(client.connectTo(port));
        client.send(httpGet("/project/shop/a"));
        const auto answer = client.read();
        QVERIFY(answer);
        QCOMPARE(answer->body, QByteArray("a"));

        // Once the sockets are gone, their memory is given back, but for
        // what the sanitizer keeps (its shadow and its allocator's caches:
        // about 15 MiB here, 1 to 2 MiB in a Release build).
        senders.clear();
        const qint64 left = 24 * 1024 * 1024;
        const bool givenBack = waitUntil([&] { return agentMemory("VmRSS") - atStart < left; }, 30s);
        qInfo("%.1f MiB left", double(agentMemory("VmRSS") - atStart) / 1024 / 1024);
        QVERIFY2(givenBack, qPrintable(QStringLiteral("%1 MiB").arg((agentMemory("VmRSS") - atStart) / 1024 / 1024)));
    }

    void webSocketOrigins_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        // The Host of the request has no port and the front speaks plain http, so this Origin is
        // the same in scheme, host and port.
        QTest::newRow("own host") << QByteArray("Origin: http://127.0.0.1\r\n") << 101;
        // A client other than a browser may send no Origin, and its upgrade is accepted.
        QTest::newRow("no origin") << QByteArray() << 101;
        // A header the client sets names no trusted origin.
        QTest::newRow("forwarded host") << QByteArray("X-Forwarded-Host: ws.example.test\r\n"
                                                      "Origin: https://WS.example.test\r\n")
                                        << 403;
        // The scheme belongs to an origin: the same host over https is another one. The row with
        // port 8080 further down does the same for the port.
        QTest::newRow("own host, other scheme") << QByteArray("Origin: https://127.0.0.1\r\n") << 403;
        QTest::newRow("the overview URL's host, other scheme")
            << QByteArray("Origin: http://ws-1.gateway.example.test\r\n") << 403;
        QTest::newRow("the overview URL's host") << QByteArray("Origin: https://ws-1.gateway.example.test\r\n") << 101;
        QTest::newRow("foreign") << QByteArray("Origin: http://evil.test\r\n") << 403;
        QTest::newRow("own host, other port") << QByteArray("Origin: http://127.0.0.1:8080\r\n") << 403;
        QTest::newRow("rebound name") << QByteArray("Origin: http://rebound.evil.test\r\n") << 403;
        // Browsers send the word "null" for a page without an origin of its own, such as one in a
        // sandbox. It is not the same as a missing header and is refused.
        QTest::newRow("null") << QByteArray("Origin: null\r\n") << 403;
    }

    void webSocketOrigins()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        startProxy();
        RawHttpClient browser;
        QVERIFY(browser.connectTo(m_front->serverPort()));
        browser.send(webSocketUpgrade("/project/shop/socket", headers));
        // Read like an answer to HEAD, since a 101 has no body; what follows it belongs to the
        // WebSocket.
        const auto answer = browser.read(true);
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        // A refused upgrade reaches nothing of code-server.
        QCOMPARE(m_upgrades.size(), status == 101 ? 1 : 0);
        if (status == 403)
            QVERIFY(browser.waitForClose());
    }

    // An upgrade request that the WebSocket protocol does not accept (no
    // key of 16 bytes, another version) gets 400, and code-server's socket
    // is let go of.
    void invalidWebSocketUpgrades_data()
    {
        QTest::addColumn<QByteArray>("request");
        // Ends after a complete header line, so that each row can add its own headers and the
        // blank line.
        const QByteArray head = "GET /project/shop/socket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\n";
        QTest::newRow("no key") << head + "Sec-WebSocket-Version: 13\r\n\r\n";
        QTest::newRow("a key of 8 bytes")
            << head + "Sec-WebSocket-Key: AAAAAAAAAAA=\r\nSec-WebSocket-Version: 13\r\n\r\n";
        QTest::newRow("version 8") << head
                + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n";
    }
    void invalidWebSocketUpgrades()
    {
        QFETCH(QByteArray, request);
        startProxy();
        RawHttpClient browser;
        QVERIFY(browser.connectTo(m_front->serverPort()));
        browser.send(request);
        const auto answer = browser.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 400);
        QVERIFY(browser.waitForClose());
        // Either code-server was never asked or its socket must have left the connected state.
        // Both count as let go of.
        QTRY_VERIFY(m_echo->findChildren<QWebSocket*>().isEmpty()
            || m_echo->findChildren<QWebSocket*>().first()->state() != QAbstractSocket::ConnectedState);
    }

    void webSocketToCodeServerThatIsDown()
    {
        startProxy();
        // The port is exchanged after the start and read when the upgrade comes. Unlike a refused
        // Origin, this failure shows only when the proxy tries to connect, and gets 502.
        m_instance.upstreamPort = portWithoutListener();
        RawHttpClient browser;
        QVERIFY(browser.connectTo(m_front->serverPort()));
        browser.send(webSocketUpgrade("/project/shop/socket", {}));
        const auto answer = browser.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 502);
        QCOMPARE(answer->body, QStringLiteral("Code-Server nicht erreichbar.").toUtf8());
        QVERIFY(browser.waitForClose());
    }

    // code-server that takes no connection (its listen queue is full) or
    // takes it and leaves the upgrade unanswered: the browser gets 502 once
    // the time to connect is up, and the log tells which it was.
    void webSocketToSilentCodeServer_data()
    {
        QTest::addColumn<bool>("queueFull");
        QTest::addColumn<QString>("why");
        QTest::newRow("listen queue full") << true << QStringLiteral("(no connection)");
        QTest::newRow("upgrade unanswered") << false << QStringLiteral("(no answer to the upgrade)");
    }
    void webSocketToSilentCodeServer()
    {
        QFETCH(bool, queueFull);
        QFETCH(QString, why);
        // A listener that never accepts; with a queue of one, one
        // connection fills it, and the system drops the next one's SYN.
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Closes both descriptors on every way out, also when one of the checks below fails and
        // returns.
        const auto closeSockets = qScopeGuard([&] {
            ::close(filler);
            ::close(listener);
        });
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding with port 0 lets the system choose. getsockname() then writes the chosen port
        // into the address, in network byte order, which is why ntohs() is applied to it below.
        socklen_t length = sizeof address;
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, queueFull ? 0 : 16), 0);
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        // Succeeds although nobody accepts: the system completes the handshake itself and keeps
        // the connection in the listener's queue.
        if (queueFull)
            QCOMPARE(::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        Proxy::Options options;
        // The one limit covers both rows, the missing connection and the missing answer to the
        // upgrade.
        options.webSocketConnectTimeout = 300ms;
        startProxy(options);
        m_instance.upstreamPort = ntohs(address.sin_port);
        QStringList failures;
        // Other records are ignored, so the comparison at the end concerns only this kind of
        // failure.
        core::QbLogger::setSinkForTesting([&](const core::QbLogger::Record& record) {
            if (record.message.startsWith(QLatin1String("[WorkspaceAgentProxy] WebSocket proxy failed")))
                failures.append(record.message);
        });
        // The sink writes to a local list. The guard was declared after the list and therefore
        // removes the sink before the list is destroyed, also after a failed check.
        const auto noSink = qScopeGuard([] { core::QbLogger::setSinkForTesting({}); });

        RawHttpClient browser;
        QVERIFY(browser.connectTo(m_front->serverPort()));
        browser.send(webSocketUpgrade("/project/shop/socket", {}));
        const auto answer = browser.read();
        QVERIFY(answer);
        QCOMPARE(answer->status, 502);
        QVERIFY(browser.waitForClose());
        // Comparing the whole list also asks that the failure be logged exactly once, with the
        // reason that fits the row.
        QCOMPARE(failures,
            QStringList {
                QStringLiteral("[WorkspaceAgentProxy] WebSocket proxy failed: code-server did not accept the WebSocket "
                               "in time %1.")
                    .arg(why) });
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated .moc file has to be
// included here, behind the class, for its slots to be known to QTest.
CORVANE_TEST_MAIN(TestWorkspaceAgentCodeServerProxy)
#include "tst_workspace_agent_code_server_proxy.moc"
