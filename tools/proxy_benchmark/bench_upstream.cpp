/*
 * Serves the benchmark's fixed answers and echoes WebSockets. One route passes plain requests to
 * the coroutine answer(), which chooses by path, and upgrades to a QWebSocketServer that never
 * listens itself but takes over sockets the HTTP server accepted. Large bodies are written by a
 * BigBody that follows the stream's signals after answer() has returned.
 */
#include "bench_upstream.h"

#include "net/http_body_stream.h"
#include "net/http_request_handler.h"
#include "net/http_server.h"

#include <QCoroTimer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace corvane::benchmark {

namespace {

// Writes a streamed body of a given size while the stream has room.
class BigBody final : public QObject {
public:
    // The object has no parent and owns itself: it goes away once the whole body is written or the
    // stream is cancelled.
    BigBody(std::shared_ptr<net::HttpBodyStream> stream, qint64 bytes)
        : m_stream(std::move(stream))
        , m_left(bytes)
        , m_piece(64 * 1024, 'b')
    {
        connect(m_stream.get(), &net::HttpBodyStream::drained, this, &BigBody::produce);
        connect(m_stream.get(), &net::HttpBodyStream::cancelled, this, &QObject::deleteLater);
        // Queued, so that writing starts from the event loop, after answer() has returned the
        // response.
        QMetaObject::invokeMethod(this, &BigBody::produce, Qt::QueuedConnection);
    }

private:
    void produce()
    {
        // Stops when the stream is full; drained calls produce() again and m_left carries on from
        // there.
        while (m_left > 0 && !m_stream->isFull()) {
            const qint64 size = std::min<qint64>(m_left, m_piece.size());
            // Whole pieces share one buffer, and only a shorter last one is copied: 100000 bytes
            // go out as 65536 and 34464.
            m_stream->write(size == m_piece.size() ? m_piece : m_piece.left(size));
            m_left -= size;
        }
        if (m_left == 0) {
            m_stream->finish();
            // deleteLater() takes effect only later; a drained signal before then would find
            // m_left at 0 and finish the stream twice.
            m_stream->disconnect(this);
            deleteLater();
        }
    }

    std::shared_ptr<net::HttpBodyStream> m_stream;
    qint64 m_left;
    QByteArray m_piece;
};

QCoro::Task<net::HttpResponse> answer(net::HttpRequest request)
{
    // Paths come without /project/bench: the driver asks for /1k here and for /project/bench/1k
    // through a proxy.
    if (request.path == QLatin1String("/hold")) {
        // Suspends only this coroutine, so the driver's 1,000 held requests wait side by side; in
        // turn they would take 200 s.
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        co_return net::HttpResponse::text(200, QStringLiteral("held"));
    }
    if (request.path == QLatin1String("/big")) {
        // A missing or unreadable number gives 0, and the body then finishes empty.
        const qint64 bytes = request.query.queryItemValue(QStringLiteral("bytes")).toLongLong();
        net::HttpResponse response;
        response.headers.append({ QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream") });
        response.bodyStream = net::HttpBodyStream::create(256 * 1024);
        response.bodyLength = bytes;
        new BigBody(response.bodyStream, bytes);
        co_return response;
    }
    if (request.path == QLatin1String("/1k")) {
        static const QByteArray kilobyte(1024, 'k');
        co_return net::HttpResponse { 200, { { "Content-Type", "text/plain" } }, kilobyte };
    }
    co_return net::HttpResponse::text(404, QStringLiteral("not here"));
}

// Every request is answered by answer(), every WebSocket echoed.
class UpstreamRoute final : public net::HttpRequestHandler::Route {
public:
    explicit UpstreamRoute(QWebSocketServer& echo)
        : m_echo(echo)
    {
    }

    bool takesUpgrade() const override { return true; }
    QCoro::Task<net::HttpResponse> handle(net::HttpRequest request) override { return answer(std::move(request)); }
    void upgrade(const net::HttpRequest&, QTcpSocket* socket) override { m_echo.handleConnection(socket); }

private:
    QWebSocketServer& m_echo;
};

} // namespace

// One route for everything.
class UpstreamHandler final : public net::HttpRequestHandler {
public:
    explicit UpstreamHandler(QWebSocketServer& echo)
        : m_route(std::make_shared<UpstreamRoute>(echo))
    {
    }

    std::shared_ptr<Route> route(const net::HttpRequest&) override { return m_route; }

private:
    std::shared_ptr<Route> m_route;
};

// The echo server is a child of this object, so it is deleted after the handler and server
// members, whose route refers to it.
BenchUpstream::BenchUpstream()
    : m_echo(new QWebSocketServer(QStringLiteral("echo"), QWebSocketServer::NonSecureMode, this))
    , m_handler(std::make_unique<UpstreamHandler>(*m_echo))
    , m_server(std::make_unique<net::HttpServer>(*m_handler))
{
    net::HttpServer::Limits limits;
    // Both limits lie well above the driver's 1,000 requests at once and 500 WebSockets.
    limits.maxConnections = 16384;
    limits.maxActiveRequests = 16384;
    limits.listenBacklog = 511; // as Node's HTTP server (code-server)
    m_server->setLimits(limits);
    connect(m_echo, &QWebSocketServer::newConnection, this, [this] {
        // A null pointer means that no connection is pending and ends the loop.
        while (QWebSocket* socket = m_echo->nextPendingConnection()) {
            socket->setParent(this);
            // Text and binary are echoed separately to keep each message's type, and in order of
            // arrival, which the driver's check for reordering relies on.
            connect(socket, &QWebSocket::textMessageReceived, socket,
                [socket](const QString& message) { socket->sendTextMessage(message); });
            connect(socket, &QWebSocket::binaryMessageReceived, socket,
                [socket](const QByteArray& message) { socket->sendBinaryMessage(message); });
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

BenchUpstream::~BenchUpstream() = default;

quint16 BenchUpstream::listen()
{
    return m_server->listen(QHostAddress::LocalHost) ? m_server->serverPort() : 0;
}

} // namespace corvane::benchmark

#include "moc_bench_upstream.cpp"
