#include "http_server.h"

#include "http_connection.h"
#include "waiting_connection.h"

#include "core/qb_logger.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace corvane::net {

HttpServer::HttpServer(HttpRequestHandler& handler, QObject* parent)
    : QObject(parent)
    , m_listener(new QTcpServer(this))
    , m_handler(handler)
    , m_acceptRetry(new QTimer(this))
{
    m_acceptRetry->setSingleShot(true);
    connect(m_acceptRetry, &QTimer::timeout, this, &HttpServer::resumeAccepting);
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
    if (m_limits.maxConnections < 1) {
        m_errorString = QStringLiteral("No connection can be served (connection cap %1): the open-file limit leaves "
                                       "no descriptor for connections")
                            .arg(m_limits.maxConnections);
        return false;
    }
    m_listener->setListenBacklogSize(m_limits.listenBacklog);
    if (m_listener->listen(address, port)) {
        m_errorString.clear();
        // The listener only listens; connections are taken here.
        m_listener->pauseAccepting();
        delete m_acceptNotifier;
        m_acceptNotifier = new QSocketNotifier(m_listener->socketDescriptor(), QSocketNotifier::Read, this);
        connect(m_acceptNotifier, &QSocketNotifier::activated, this, &HttpServer::acceptConnections);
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
    m_acceptRetry->stop();
    m_acceptRetryMs = 0;
    m_waitingForRoom = false;
    delete std::exchange(m_acceptNotifier, nullptr);
    m_listener->close();
    const QList<HttpConnection*> connections = findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly);
    for (HttpConnection* connection : connections)
        connection->abort();
    const QList<QPointer<QTcpSocket>> handedOver = std::exchange(m_handedOver, {});
    m_handedOverAfterPrune = 0;
    for (const QPointer<QTcpSocket>& socket : handedOver) {
        if (socket)
            socket->abort();
    }
}

void HttpServer::respondAndClose(QTcpSocket* socket, const HttpResponse& response)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(response.encode(false, HttpResponse::ConnectionHeader::close));
    socket->disconnectFromHost();
}

void HttpServer::acceptConnections()
{
    while (m_acceptNotifier) {
        // At the cap, room is made only for a newcomer that is there.
        Room room { true, {} };
        if (openConnections() >= m_limits.maxConnections) {
            if (!WaitingConnection::isWaiting(m_listener->socketDescriptor()))
                return;
            room = makeRoom();
            if (room.waitMs) {
                // The newcomers wait in the system's queue, in their order.
                m_waitingForRoom = true;
                m_acceptNotifier->setEnabled(false);
                m_acceptRetry->start(int(std::max<qint64>(*room.waitMs, 1)));
                return;
            }
        }
        const WaitingConnection waiting = WaitingConnection::take(m_listener->socketDescriptor());
        if (waiting.outcome == WaitingConnection::Outcome::noneWaiting)
            return;
        if (waiting.outcome == WaitingConnection::Outcome::failed) {
            onAcceptFailed(waiting.error);
            return;
        }
        // A connection came through: a burst of failed accepts is over.
        m_acceptRetryMs = 0;
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(waiting.descriptor)) {
            ::close(int(waiting.descriptor));
            delete socket;
            continue;
        }
        if (!room.made) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        HttpConnection::Settings settings { &m_handler,
            [this](const HttpRequest& request, QTcpSocket* upgraded, std::shared_ptr<HttpRequestHandler::Route> route) {
                handOver(request, upgraded, std::move(route));
            },
            m_limits, m_activeRequests, m_bufferedBodyBytes, m_idleConnections, m_receivingConnections };
        auto* connection = new HttpConnection(socket, std::move(settings), this);
        ++m_servedConnections;
        connect(connection, &QObject::destroyed, this, [this] {
            --m_servedConnections;
            onConnectionClosed();
        });
    }
}

HttpServer::Room HttpServer::makeRoom()
{
    const qint64 graceMs = std::max(m_limits.receiveGraceMs, 0);
    std::optional<qint64> waitMs;
    // A connection whose request has arrived but is not read yet is at
    // work already, and one silent since its accept may have its request on
    // the way, until its grace is over; a few are looked at, from the one
    // idle longest.
    constexpr int looks = 16;
    HttpConnection* const idle = m_idleConnections->oldest(
        [&](HttpConnection* connection) {
            if (!connection->waitsForRequest())
                return false;
            const qint64 silentMs = connection->receivingForMs();
            if (connection->isNewcomer() && silentMs < graceMs) {
                waitMs = std::min(waitMs.value_or(graceMs), graceMs - silentMs);
                return false;
            }
            return true;
        },
        looks);
    if (idle) {
        idle->closeWhileIdle();
        // Its place is free at once (destroyed() counts it out).
        delete idle;
        return { true, {} };
    }
    Room room = cutSlowestRequest();
    if (!room.made && waitMs)
        room.waitMs = std::min(room.waitMs.value_or(*waitMs), *waitMs);
    return room;
}

// The request that makes the least progress makes room: the fewest bytes
// since its first byte, per second, once its grace is over, whatever its rate
// (a client just above any minimum rate would hold its place for ever). Only
// one that comes in fast keeps its place. Looked at from the request that
// began first; one that comes in fast goes to the back, so that the next look
// finds the others.
HttpServer::Room HttpServer::cutSlowestRequest()
{
    const qint64 keptRate = m_limits.keptReceiveBytesPerSecond;
    if (keptRate <= 0)
        return {};
    const qint64 graceMs = std::max(m_limits.receiveGraceMs, 0);
    constexpr int looks = 64;
    HttpConnection* slowest = nullptr;
    qint64 slowestRate = keptRate;
    std::optional<qint64> waitMs;
    m_receivingConnections->visit(
        [&](HttpConnection* connection) {
            const qint64 forMs = connection->receivingForMs();
            const qint64 bytes = connection->receivedBytes();
            if (forMs < graceMs) {
                // Not fast so far: it may make room once its grace is over.
                if (bytes * 1000 < keptRate * graceMs)
                    waitMs = std::min(waitMs.value_or(graceMs), graceMs - forMs);
                return ConnectionList::Visit::stay;
            }
            const qint64 rate = bytes * 1000 / std::max<qint64>(forMs, 1);
            if (rate >= keptRate)
                return ConnectionList::Visit::toBack;
            if (rate < slowestRate) {
                slowest = connection;
                slowestRate = rate;
            }
            return ConnectionList::Visit::stay;
        },
        looks);
    if (!slowest)
        return { false, waitMs };
    slowest->abort();
    // Its place is free at once: counted out now, not when it is deleted.
    disconnect(slowest, &QObject::destroyed, this, nullptr);
    --m_servedConnections;
    return { true, {} };
}

// No connection could be taken (typically: no descriptor left). Accepting
// pauses and resumes after a back-off, and at once when a connection closes
// and gives a descriptor back; the burst is logged once.
void HttpServer::onAcceptFailed(const QString& error)
{
    const bool burstStarts = m_acceptRetryMs == 0;
    if (burstStarts)
        core::QbLogger::error(QStringLiteral("[HttpServer] Accepting a connection failed (%1); retrying").arg(error));
    m_acceptRetryMs = burstStarts ? std::max(m_limits.acceptRetryMinMs, 1)
                                  : std::min(m_acceptRetryMs * 2, std::max(m_limits.acceptRetryMaxMs, 1));
    m_acceptNotifier->setEnabled(false);
    m_acceptRetry->start(m_acceptRetryMs);
}

void HttpServer::resumeAccepting()
{
    if (!m_acceptNotifier)
        return;
    m_acceptRetry->stop();
    m_waitingForRoom = false;
    m_acceptNotifier->setEnabled(true);
    // Whatever waits already gives no new notification.
    acceptConnections();
}

int HttpServer::openConnections()
{
    if (m_servedConnections + m_handedOver.size() >= m_limits.maxConnections)
        pruneHandedOver();
    return int(m_servedConnections + m_handedOver.size());
}

void HttpServer::pruneHandedOver()
{
    m_handedOver.removeIf([](const QPointer<QTcpSocket>& known) { return known.isNull(); });
    m_handedOverAfterPrune = m_handedOver.size();
}

void HttpServer::onConnectionClosed()
{
    if (m_acceptRetryMs > 0 || m_waitingForRoom)
        QMetaObject::invokeMethod(this, &HttpServer::resumeAccepting, Qt::QueuedConnection);
}

void HttpServer::handOver(
    const HttpRequest& request, QTcpSocket* socket, std::shared_ptr<HttpRequestHandler::Route> route)
{
    socket->setParent(this);
    // A client that leaves before anyone took the socket over leaves no dead
    // socket behind (a QWebSocket made from it tolerates this too).
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, &HttpServer::onConnectionClosed);
    if (m_handedOver.size() >= 2 * m_handedOverAfterPrune + 16)
        pruneHandedOver();
    m_handedOver.append(socket);

    // From the event loop, so the route may close or delete this server.
    QMetaObject::invokeMethod(
        this,
        [request, route = std::move(route), guarded = QPointer<QTcpSocket>(socket)] {
            if (!guarded)
                return;
            if (guarded->state() != QAbstractSocket::ConnectedState) {
                guarded->abort();
                guarded->deleteLater();
                return;
            }
            route->upgrade(request, guarded);
        },
        Qt::QueuedConnection);
}

} // namespace corvane::net

#include "moc_http_server.cpp"
