#pragma once

#include "http_request.h"
#include "http_response.h"
#include "idle_connections.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace corvane::net {

// A small HTTP/1.1 server on the event loop. Every request goes to one
// handler coroutine; its answer may come later, while other requests (on
// this or other connections) go on. Pipelined requests on one connection
// are answered in the order they came; keep-alive follows HTTP/1.1
// ("Connection: close" is honoured, HTTP/1.0 closes unless it asks for
// keep-alive). Over-long heads get 431, over-long bodies 413, malformed
// requests 400 (a Content-Length beyond what 63 bits hold among them), a
// transfer coding other than chunked 501, and the connection closes after
// that answer; a handler that throws gets 500 (and a log entry). Chunked
// request bodies are decoded; every answer carries Content-Length.
//
// A request head that has not arrived whole within its deadline gets 408
// and the connection closes (a client sending one byte at a time, or nothing
// at all, is dropped); a body must keep up a minimum rate (after its first
// window, at least minBodyBytesPerWindow in every window), else 408 and the
// connection closes; a streamed body's handler runs already then, and its
// answer is dropped for the 408. The body bytes received and held in memory,
// of all connections together, stay below maxBufferedBodyBytes: a body that
// would go beyond gets 503 (what a head declares counts only once it has
// arrived). Bodies the stream decision picks (setBodyStreaming()) reach the
// handler at once as a body stream that the client fills as the handler
// reads it.
//
// At the connection cap a newcomer takes the place of the connection that
// has waited longest for a request (kept alive after its answers, or silent
// since its accept), which is closed; where every connection is at work, the
// newcomer is closed at once (with a cap below one the server does not
// listen at all). Beyond the cap of requests being handled at once, a
// request gets 503 without reaching the handler; proxied requests (the
// proxied decision, setProxiedRequests()) leave a reserve of those places to
// the others, since they may wait long on another server. One connection's
// pipelined requests are handled a few at a time: the next is read once one
// of them is answered.
//
// When accepting fails (no descriptor left), the failure is logged once per
// burst and accepting resumes after a back-off (acceptRetryMinMs, doubling
// up to acceptRetryMaxMs) or as soon as a connection closes.
//
// close() cuts every open connection at once; a handler still running
// finishes, and its answer goes nowhere. Answers already given are sent on
// a best-effort basis before the cut.
class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;
    // Receives a WebSocket upgrade request and its socket, positioned at the
    // first byte of that request (ready for QWebSocketServer::handleConnection,
    // or for a refusal through respondAndClose). The socket stays a child of
    // the server, which aborts it in close(); it deletes itself once its
    // connection ends (keep it in a QPointer), and a QWebSocket made from it
    // deletes it together with itself.
    using UpgradeHandler = std::function<void(const HttpRequest&, QTcpSocket* socket)>;

    struct Limits {
        qsizetype maxHeaderBytes = 64 * 1024;
        qsizetype maxBodyBytes = 8 * 1024 * 1024;
        int idleTimeoutMs = 60000; // 0 or less: no time-out
        // From the accept to the end of the first head; for a later request
        // on the connection from the first byte of its head.
        int headTimeoutMs = 10000;
        int maxConnections = 512; // open connections, handed-over sockets included
        int maxActiveRequests = 256; // handlers running at once
        // Of those places, the ones proxied requests cannot take.
        int reservedActiveRequests = 0;
        // Handlers running at once for the requests of one connection.
        int maxActiveRequestsPerConnection = 4;
        // Connections the system queues before they are accepted; beyond it
        // a client's connect is held back (listen() takes it).
        int listenBacklog = 50;
        // Request bodies held in memory, all connections together.
        qint64 maxBufferedBodyBytes = 256 * 1024 * 1024;
        // A body's minimum rate: at least this many bytes in every window
        // (0 or less: no minimum).
        int bodyRateWindowMs = 10000;
        qsizetype minBodyBytesPerWindow = 16 * 1024;
        // Bytes of a streamed request body held for a handler that reads
        // slower than its client sends.
        qsizetype streamedBodyBufferBytes = 256 * 1024;
        // The back-off after a failed accept.
        int acceptRetryMinMs = 50;
        int acceptRetryMaxMs = 1000;
    };
    // Decides for a request head whether its body streams to the handler.
    using StreamDecision = std::function<bool(const HttpRequest& head)>;
    // Decides for a request whether it is proxied to another server.
    using ProxiedDecision = std::function<bool(const HttpRequest& request)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;
    Q_DISABLE_COPY_MOVE(HttpServer)

    // Limits and the upgrade handler apply to connections accepted afterwards.
    void setLimits(const Limits& limits);
    Limits limits() const { return m_limits; }

    // Port 0: a port the system assigns. False (see errorString()) when the
    // address cannot be bound, or the connection cap is below one.
    bool listen(const QHostAddress& address, quint16 port = 0);
    QString errorString() const;
    quint16 serverPort() const;
    bool isListening() const;
    // Stops listening and aborts every open connection, handed-over upgrade
    // sockets too.
    void close();

    // When set, a WebSocket upgrade request ("Upgrade: websocket") does not
    // reach the handler: its socket is handed over instead (after the answers
    // to earlier requests on that connection).
    void setUpgradeHandler(UpgradeHandler handler);
    // Applies to connections accepted afterwards; without one every body is
    // buffered.
    void setBodyStreaming(StreamDecision decision);
    // Applies to connections accepted afterwards; without one no request
    // counts as proxied.
    void setProxiedRequests(ProxiedDecision decision);

    // Writes one answer on a socket outside the request cycle (a refused
    // upgrade) and closes the connection once it is sent.
    static void respondAndClose(QTcpSocket* socket, const HttpResponse& response);

private:
    void acceptConnections();
    // At the cap: closes the connection that has waited longest for a
    // request, when one does; false when every connection is at work.
    bool makeRoom();
    void onAcceptFailed(const QString& error);
    void resumeAccepting();
    // A connection served here, or a socket handed over, went away.
    void onConnectionClosed();
    void handOver(const HttpRequest& request, QTcpSocket* socket);
    // Connections open now, handed-over sockets included. The sockets gone
    // are dropped from their list only here (and when it has doubled): no
    // search for every connection, which a burst of connections would pay
    // with the square of its size.
    int openConnections();
    void pruneHandedOver();

    QTcpServer* m_listener;
    Handler m_handler;
    UpgradeHandler m_upgradeHandler;
    StreamDecision m_streamDecision;
    ProxiedDecision m_proxiedDecision;
    Limits m_limits;
    QSocketNotifier* m_acceptNotifier = nullptr; // while listening
    QTimer* m_acceptRetry;
    int m_acceptRetryMs = 0; // 0: accepting works
    QString m_errorString;
    int m_servedConnections = 0; // counted as they come and go
    // The handed-over sockets (their new owner may drop any signal
    // connection, so they are watched by guarded pointers).
    QList<QPointer<QTcpSocket>> m_handedOver;
    qsizetype m_handedOverAfterPrune = 0;
    // Handlers running on all connections; shared with them, since a handler
    // may end after its connection and this server.
    std::shared_ptr<int> m_activeRequests = std::make_shared<int>(0);
    // Bytes of request bodies held, on all connections; shared like the
    // handlers' count.
    std::shared_ptr<qint64> m_bufferedBodyBytes = std::make_shared<qint64>(0);
    // The connections waiting for a request; shared with them, since they
    // leave it as they go, after this server too.
    std::shared_ptr<IdleConnections> m_idleConnections = std::make_shared<IdleConnections>();
};

} // namespace corvane::net
