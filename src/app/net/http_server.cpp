#include "http_server.h"

#include "http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::net {

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_listener(new QTcpServer(this))
    , m_handler(std::move(handler))
{
    connect(m_listener, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer()
{
    close();
}

void HttpServer::setLimits(const Limits& limits)
{
    m_limits = limits;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    m_listener->setListenBacklogSize(m_limits.listenBacklog);
    if (m_listener->listen(address, port)) {
        m_errorString.clear();
        return true;
    }
    m_errorString = m_listener->errorString();
    return false;
}

QString HttpServer::errorString() const
{
    return m_errorString;
}

quint16 HttpServer::serverPort() const
{
    return m_listener->serverPort();
}

bool HttpServer::isListening() const
{
    return m_listener->isListening();
}

void HttpServer::close()
{
    // Connections the listener took but nobody accepted yet.
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        socket->abort();
        socket->deleteLater();
    }
    m_listener->close();
    const QList<HttpConnection*> connections = findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly);
    for (HttpConnection* connection : connections)
        connection->abort();
    const QList<QPointer<QTcpSocket>> handedOver = std::exchange(m_handedOver, {});
    for (const QPointer<QTcpSocket>& socket : handedOver) {
        if (socket)
            socket->abort();
    }
}

void HttpServer::setUpgradeHandler(UpgradeHandler handler)
{
    m_upgradeHandler = std::move(handler);
}

void HttpServer::respondAndClose(QTcpSocket* socket, const HttpResponse& response)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(response.encode(false, HttpResponse::ConnectionHeader::close));
    socket->disconnectFromHost();
}

int HttpServer::openConnections()
{
    m_handedOver.removeIf([](const QPointer<QTcpSocket>& known) { return known.isNull(); });
    return int(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly).size() + m_handedOver.size());
}

void HttpServer::acceptConnections()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        if (openConnections() >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        HttpConnection::Settings settings { m_handler, {}, m_limits, m_activeRequests };
        if (m_upgradeHandler)
            settings.handOver
                = [this](const HttpRequest& request, QTcpSocket* upgraded) { handOver(request, upgraded); };
        new HttpConnection(socket, std::move(settings), this);
    }
}

void HttpServer::handOver(const HttpRequest& request, QTcpSocket* socket)
{
    socket->setParent(this);
    // A client that leaves before anyone took the socket over leaves no dead
    // socket behind (a QWebSocket made from it tolerates this too).
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    m_handedOver.removeIf([](const QPointer<QTcpSocket>& known) { return known.isNull(); });
    m_handedOver.append(socket);

    // From the event loop, so the handler may close or delete this server.
    QMetaObject::invokeMethod(
        this,
        [this, request, guarded = QPointer<QTcpSocket>(socket)] {
            if (!guarded)
                return;
            const UpgradeHandler handler = m_upgradeHandler;
            if (!handler || guarded->state() != QAbstractSocket::ConnectedState) {
                guarded->abort();
                guarded->deleteLater();
                return;
            }
            handler(request, guarded);
        },
        Qt::QueuedConnection);
}

} // namespace corvane::net
