/*
 * Pairs each gateway message id with a local WebSocket and moves frames both ways between them.
 * connectLocal() checks the request and records the socket, onLocalConnected() announces it and
 * sends the frames queued so far, and forwardFrame() then delivers directly. Whatever ends a
 * socket takes its entry out of m_locals before discard(), so a late signal fails isCurrent() and
 * is ignored. Two byte counts must stay in step with the maps: m_queuedBytes with m_queues, and
 * m_unsentBytes with the unsent value of each entry.
 */
#include "tunnel_web_socket_bridge.h"

#include "tunnel_back_pressure.h"
#include "web_socket_close.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "net/header_validation.h"
#include "net/web_socket_client.h"

#include <QTimer>

namespace corvane::remote {

using core::QbLogger;

TunnelWebSocketBridge::TunnelWebSocketBridge(Limits limits, Send send, TunnelBackPressure* pressure, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
    , m_send(std::move(send))
    , m_pressure(pressure)
{
    // Back-pressure from the tunnel stops reading from the local sockets; the opposite direction
    // is governed by setUnsent().
    connect(m_pressure, &TunnelBackPressure::holding, this, [this] { pauseAll(true); });
    connect(m_pressure, &TunnelBackPressure::released, this, [this] { pauseAll(false); });
}

void TunnelWebSocketBridge::pauseAll(bool paused)
{
    for (const Local& local : std::as_const(m_locals)) {
        // A socket still connecting is skipped here, so onLocalConnected() has to pause it itself
        // if the hold is still on by then.
        if (!local.open)
            continue;
        if (paused)
            local.socket->pause();
        else
            local.socket->resume();
    }
}

TunnelWebSocketBridge::~TunnelWebSocketBridge()
{
    // Lets go of the sockets while the maps still exist. closeAll() sends no message, so m_send is
    // not called during destruction.
    closeAll();
}

int TunnelWebSocketBridge::openCount() const
{
    int count = 0;
    for (const Local& local : m_locals)
        count += local.open ? 1 : 0;
    return count;
}

void TunnelWebSocketBridge::connectLocal(
    const QString& id, const QString& path, const TunnelMessages::HeaderList& headers)
{
    // A repeated id replaces its socket without a "ws_close", which the gateway would take for the
    // end of the new one. The queue stays, because its frames may have come ahead of this connect.
    if (m_locals.contains(id))
        discard(m_locals.take(id));

    const std::optional<QByteArray> target = TunnelMessages::localTarget(path);
    if (!target) {
        dropQueue(id);
        m_send(TunnelMessages::webSocketClose(id, QStringLiteral("The path must begin with \"/\".")));
        return;
    }
    net::WebSocketClient::Request request;
    request.port = m_limits.localPort;
    request.target = *target;
    for (const auto& [name, value] : headers) {
        const QByteArray encodedName = name.toUtf8();
        const QByteArray encodedValue = value.toUtf8();
        // One bad header refuses the whole connection. The check runs before a socket exists, so
        // there is only the queue to drop.
        if (!net::isHttpToken(encodedName) || !net::isValidHeaderValue(encodedValue)) {
            dropQueue(id);
            m_send(TunnelMessages::webSocketClose(id, QStringLiteral("Invalid request header.")));
            return;
        }
        request.headers.append({ encodedName, encodedValue });
    }

    auto* socket = new net::WebSocketClient(
        net::WebSocketClient::Limits { .maxMessageBytes = qint64(m_limits.maxMessageBytes) }, this);
    // As a child of the socket the timer is deleted with it.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id, socket] {
        // The duration is turned into seconds as a double, so 25000 ms reads "25" and 1500 ms
        // reads "1.5".
        onLocalEnded(id, socket,
            QStringLiteral("No answer within %1 s.")
                .arg(std::chrono::duration<double>(m_limits.connectTimeout).count()));
    });
    connect(socket, &net::WebSocketClient::connected, this, [this, id, socket] { onLocalConnected(id, socket); });
    connect(socket, &net::WebSocketClient::closed, this, [this, id, socket] {
        // Read before onLocalEnded() removes the entry. A socket that had opened ends without a
        // reason; one that never opened reports its error text.
        const bool open = m_locals.value(id).open;
        onLocalEnded(id, socket, open ? std::nullopt : std::optional(socket->errorString()));
    });
    // The receiver is a plain callback without a context object, so disconnecting the socket's
    // signals does not remove it. The QPointer covers a bridge that is gone, isCurrent() a socket
    // that was replaced.
    socket->setTextReceiver([self = QPointer(this), id, socket](QByteArray text) {
        if (self && self->isCurrent(id, socket))
            self->m_send(TunnelMessages::webSocketFrame(id, true, text));
    });
    connect(socket, &net::WebSocketClient::binaryMessageReceived, this, [this, id, socket](const QByteArray& bytes) {
        if (isCurrent(id, socket))
            m_send(TunnelMessages::webSocketFrame(id, false, bytes));
    });
    connect(socket, &net::WebSocketClient::bytesWritten, this, [this, id, socket] {
        if (isCurrent(id, socket))
            noteUnsent(id);
    });
    // Recorded before open(), since a signal raised during that call would otherwise fail
    // isCurrent() and be lost.
    m_locals.insert(id, Local { socket, timer, false });
    timer->start(m_limits.connectTimeout);
    socket->open(request);
}

void TunnelWebSocketBridge::onLocalConnected(const QString& id, net::WebSocketClient* socket)
{
    if (!isCurrent(id, socket))
        return;
    m_locals[id].connectTimer->stop();
    // A failed send may have closed every local socket already.
    const bool announced = m_send(TunnelMessages::webSocketOpen(id));
    if (!isCurrent(id, socket))
        return;
    // The tunnel did not take "ws_open", so the socket goes without a "ws_close" being tried.
    if (!announced) {
        dropQueue(id);
        discard(m_locals.take(id));
        return;
    }
    // Set after "ws_open" was sent: until then forwardFrame() keeps queueing, so no frame
    // overtakes the ones already waiting.
    m_locals[id].open = true;
    if (m_pressure->isHolding())
        socket->pause();
    // Frames that came before the socket opened go first, in their order.
    const QList<Frame> queued = m_queues.value(id);
    // The copy above keeps the frames alive while their bytes leave the count.
    dropQueue(id);
    for (const Frame& frame : queued) {
        if (!isCurrent(id, socket))
            return;
        // Caught for each frame, so one with bad Base64 or bad UTF-8 is logged and the rest still
        // go out. In forwardFrame() the same error reaches the caller.
        try {
            deliver(socket, frame);
        } catch (...) {
            QbLogger::error(TunnelMessages::handlingFailedLog, std::current_exception(), core::currentStackTrace());
        }
    }
    if (isCurrent(id, socket))
        noteUnsent(id);
}

void TunnelWebSocketBridge::onLocalEnded(
    const QString& id, net::WebSocketClient* socket, const std::optional<QString>& reason)
{
    // Timeout and close can both report the same socket; the first one removes the entry and the
    // second stops here.
    if (!isCurrent(id, socket))
        return;
    dropQueue(id);
    discard(m_locals.take(id));
    m_send(TunnelMessages::webSocketClose(id, reason));
}

void TunnelWebSocketBridge::forwardFrame(const QJsonObject& message, QByteArray payload)
{
    const QString id = core::JsonReader(message).string(QStringLiteral("id"));
    if (id.isEmpty())
        return;
    // Any opcode other than "text", a missing one included, is handled as binary.
    Frame frame { message.value(QStringLiteral("opcode")).toString() == QLatin1String("text"), std::move(payload) };
    const auto found = m_locals.constFind(id);
    // An id without an entry is queued too, as its "ws_connect" may still follow.
    if (found == m_locals.constEnd() || !found->open) {
        enqueue(id, std::move(frame));
        return;
    }
    deliver(found->socket, std::move(frame));
    // Looks the id up again instead of using the iterator from before the delivery.
    noteUnsent(id);
}

void TunnelWebSocketBridge::deliver(net::WebSocketClient* socket, Frame frame)
{
    if (frame.payload.isEmpty())
        return;
    const QByteArray bytes = TunnelMessages::decodeBase64(std::move(frame.payload));
    if (!frame.text)
        socket->sendBinary(bytes);
    else if (bytes.isValidUtf8())
        socket->sendTextUtf8(bytes);
    else
        throw core::JsonFormatError(QStringLiteral("The text payload is not UTF-8."));
}

void TunnelWebSocketBridge::enqueue(const QString& id, Frame frame)
{
    const qsizetype size = frame.payload.size();
    // Counts the Base64 text as it is held, over all ids. With a limit of 16 MiB and 10 MiB
    // waiting, a frame of 6 MiB still fits and one of 7 MiB closes its own id, even if other ids
    // hold most of the bytes.
    if (m_queuedBytes + size > m_limits.maxQueuedBytes) {
        QbLogger::error(QStringLiteral("[RemoteDevTunnel] too many frames wait for a local WebSocket; closing it"));
        dropQueue(id);
        if (m_locals.contains(id))
            discard(m_locals.take(id));
        m_send(TunnelMessages::webSocketClose(id, QStringLiteral("Too many frames wait for the local WebSocket.")));
        return;
    }
    m_queues[id].append(std::move(frame));
    m_queuedBytes += size;
}

void TunnelWebSocketBridge::closeOne(const QString& id)
{
    dropQueue(id);
    if (!m_locals.contains(id))
        return;
    discard(m_locals.take(id));
    // Sent now rather than at the socket's end, so that it cannot reach the
    // gateway after a new socket of the same id has opened.
    m_send(TunnelMessages::webSocketClose(id));
}

void TunnelWebSocketBridge::closeAll()
{
    // The map is emptied first, so a slot that runs on gatewayHoldChanged() during the loop finds
    // no entry of a socket being closed.
    const QHash<QString, Local> locals = std::exchange(m_locals, {});
    m_queues.clear();
    m_queuedBytes = 0;
    for (const Local& local : locals)
        discard(local);
}

void TunnelWebSocketBridge::noteUnsent(const QString& id)
{
    const auto found = m_locals.find(id);
    if (found != m_locals.end())
        setUnsent(*found, found->socket->bytesToWrite());
}

// The gateway is held back above the high-water mark and read again at or
// below the low-water mark, so that reading does not stop and go for every
// frame.
void TunnelWebSocketBridge::setUnsent(Local& local, qint64 unsent)
{
    // Adds just the difference to this socket's last count. With marks of 4 and 1 MiB, sockets at
    // 3 and 2 MiB make 5 and start the hold; at 3 in total it stays, and at 1 it ends.
    m_unsentBytes += unsent - local.unsent;
    local.unsent = unsent;
    const bool was = m_holdingGateway;
    if (!m_holdingGateway && m_unsentBytes > m_limits.unsentHighWaterBytes)
        m_holdingGateway = true;
    else if (m_holdingGateway && m_unsentBytes <= m_limits.unsentLowWaterBytes)
        m_holdingGateway = false;
    // Emitted last: `local` may refer into m_locals, which a slot could change.
    if (m_holdingGateway != was)
        Q_EMIT gatewayHoldChanged();
}

void TunnelWebSocketBridge::dropQueue(const QString& id)
{
    const QList<Frame> dropped = m_queues.take(id);
    for (const Frame& frame : dropped)
        m_queuedBytes -= frame.payload.size();
}

void TunnelWebSocketBridge::discard(Local local)
{
    // What waited for it is no longer held (its socket goes).
    setUnsent(local, 0);
    if (!local.socket)
        return;
    // The timer has its own connection to the bridge, which disconnecting the socket leaves in
    // place, and an open socket lives on through its closing handshake.
    local.connectTimer->stop();
    closeWebSocketGracefully(local.socket, this);
}

bool TunnelWebSocketBridge::isCurrent(const QString& id, const net::WebSocketClient* socket) const
{
    // Comparing the pointer as well as the id tells a replaced socket from its successor under the
    // same id.
    const auto found = m_locals.constFind(id);
    return found != m_locals.constEnd() && found->socket == socket;
}

} // namespace corvane::remote

#include "moc_tunnel_web_socket_bridge.cpp"
