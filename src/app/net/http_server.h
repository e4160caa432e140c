#pragma once

#include "http_request.h"
#include "http_response.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace corvane::net {

// A small HTTP/1.1 server on the event loop. Every request goes to one
// handler coroutine; its answer may come later, while other requests (on
// this or other connections) go on. Pipelined requests on one connection
// are answered in the order they came; keep-alive follows HTTP/1.1
// ("Connection: close" is honoured, HTTP/1.0 closes unless it asks for
// keep-alive). Over-long heads get 431, over-long bodies 413, malformed
// requests 400, and the connection closes after that answer; a handler that
// throws gets 500 (and a log entry). Chunked request bodies are decoded;
// every answer carries Content-Length. A request head that has not arrived
// whole within its deadline gets 408 and the connection closes (a client
// sending one byte at a time is dropped). Beyond the connection cap a new
// connection is closed at once; beyond the cap of requests being handled at
// once, a request gets 503 without reaching the handler.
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
        int headTimeoutMs = 10000; // from the first byte of a head to its end
        int maxConnections = 512; // open connections, handed-over sockets included
        int maxActiveRequests = 256; // handlers running at once
        // Connections the system queues before they are accepted; beyond it
        // a client's connect is held back (listen() takes it).
        int listenBacklog = 50;
    };

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;
    Q_DISABLE_COPY_MOVE(HttpServer)

    // Limits and the upgrade handler apply to connections accepted afterwards.
    void setLimits(const Limits& limits);
    Limits limits() const { return m_limits; }

    // Port 0: a port the system assigns. False (see errorString()) when the
    // address cannot be bound.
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

    // Writes one answer on a socket outside the request cycle (a refused
    // upgrade) and closes the connection once it is sent.
    static void respondAndClose(QTcpSocket* socket, const HttpResponse& response);

private:
    void acceptConnections();
    void handOver(const HttpRequest& request, QTcpSocket* socket);
    int openConnections();

    QTcpServer* m_listener;
    Handler m_handler;
    UpgradeHandler m_upgradeHandler;
    Limits m_limits;
    QString m_errorString;
    QList<QPointer<QTcpSocket>> m_handedOver;
    // Handlers running on all connections; shared with them, since a handler
    // may end after its connection and this server.
    std::shared_ptr<int> m_activeRequests = std::make_shared<int>(0);
};

} // namespace corvane::net
