/*
 * Keeps a WebSocket to the gateway open and serves what arrives on it from a local server.
 * startTunnel stores the target and connectTunnel opens a socket; a failure or an end goes through
 * scheduleReconnect, whose timer leads back to connectTunnel. Incoming text passes through
 * handleMessage, which queues HTTP requests for answerHttp and hands WebSocket traffic to the
 * bridge; replies leave through send. m_socket and m_generation together tell a current callback
 * from one of an attempt already given up. Beside this run two flow controls: notePressure for the
 * local side and noteGatewayReading for the gateway.
 */
#include "remote_development_tunnel_service.h"

#include "tunnel_http_response_text.h"
#include "tunnel_inbound_message.h"
#include "web_socket_close.h"

#include "remote/computer/developer_computer_registration.h"

#include "core/async.h"
#include "core/freed_memory.h"
#include "core/json_reader.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "net/web_socket_client.h"

#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace corvane::remote {

using core::QbLogger;
using State = RemoteDevelopmentTunnelConnectionState;

namespace {

constexpr qint64 kFirstBackoffMs = 1000;
constexpr qint64 kLongestBackoffMs = 30000;
constexpr qint64 kReplacedDelayMs = 15000;
constexpr int kReplacedCloseCode = 4000;
// A released body at least this large has the freed memory given back.
constexpr qint64 kLargeBodyBytes = 1024 * 1024;

QString tunnelBaseUrl(const QString& backendUrl)
{
    // The scheme is matched in any case and swapped by prefix length (8 and 7 characters). Any
    // other scheme passes through unchanged, and connectTunnel decides whether it can be opened.
    QString url = backendUrl;
    if (url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        url = QStringLiteral("wss://") + url.mid(8);
    if (url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        url = QStringLiteral("ws://") + url.mid(7);
    return url;
}

QString percentEncoded(const QString& text)
{
    // Keeps an id from altering the query it is put into: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

RemoteDevelopmentTunnelService::RemoteDevelopmentTunnelService(QObject* parent)
    : RemoteDevelopmentTunnelService(Settings {}, parent)
{
}

// The bridge is handed the address of m_pressure, so m_pressure must stay declared before
// m_bridge: members are built in the order of their declaration and destroyed in reverse.
RemoteDevelopmentTunnelService::RemoteDevelopmentTunnelService(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_pressure(settings.highWaterBytes, settings.lowWaterBytes)
    , m_bridge(
          TunnelWebSocketBridge::Limits { settings.localPort, settings.localConnectTimeout,
              settings.maxQueuedFrameBytes, settings.maxMessageBytes, settings.highWaterBytes, settings.lowWaterBytes },
          [this](const core::OrderedJsonObject& message) { return send(message); }, &m_pressure)
{
    connect(&m_bridge, &TunnelWebSocketBridge::gatewayHoldChanged, this,
        &RemoteDevelopmentTunnelService::noteGatewayReading);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &RemoteDevelopmentTunnelService::connectTunnel);
    m_returnFreedMemory.setSingleShot(true);
    m_returnFreedMemory.setInterval(std::chrono::seconds(1));
    connect(&m_returnFreedMemory, &QTimer::timeout, this, &core::returnFreedMemory);
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // A timeout that fires after the socket has opened or gone does nothing. Otherwise it
        // takes the same path as a connect that failed by itself, with its own error text.
        if (m_socket && !m_socketOpen)
            onTunnelEnded(m_socket, m_generation,
                QStringLiteral("No connection within %1 s.")
                    .arg(std::chrono::duration<double>(m_settings.connectTimeout).count()));
    });
}

RemoteDevelopmentTunnelService::~RemoteDevelopmentTunnelService()
{
    // Cleared first, so that a send that fails while the bridge closes its sockets cannot schedule
    // a reconnect. The bridge's signals are cut off before closeAll() for the same reason: nothing
    // should react to them during teardown.
    m_running = false;
    m_bridge.disconnect(this);
    m_bridge.closeAll();
    dropTunnelSocket();
}

QCoro::Task<> RemoteDevelopmentTunnelService::start(QString backendBaseUrl, DeveloperComputerRegistration registration)
{
    // Only begins the connect: the task ends without waiting for it, and the outcome shows in the
    // connection state.
    startTunnel(Kind::computer, registration.id, registration.agentToken, backendBaseUrl);
    co_return;
}

QCoro::Task<> RemoteDevelopmentTunnelService::startForWorkspace(
    QString agentToken, QString backendBaseUrl, QString workspaceId)
{
    startTunnel(Kind::workspace, workspaceId, agentToken, backendBaseUrl);
    co_return;
}

void RemoteDevelopmentTunnelService::startTunnel(
    Kind kind, const QString& id, const QString& token, const QString& backendUrl)
{
    const QString trimmedUrl = backendUrl.trimmed();
    const QString trimmedId = id.trimmed();
    const QString trimmedToken = token.trimmed();
    const bool runningForId
        = kind == Kind::computer ? isRunningForComputer(trimmedId) : isRunningForWorkspace(trimmedId);
    // Starting again with the same id, address and token keeps the live connection or the pending
    // retry. Any difference, such as a renewed token, falls through and replaces the socket.
    if (m_running && runningForId && trimmedUrl == m_backendUrl && trimmedToken == m_agentToken)
        return;
    m_backendUrl = trimmedUrl;
    // One of the two ids is always emptied, since connectTunnel chooses the query parameter and
    // the token header by which one is set.
    m_computerId = kind == Kind::computer ? trimmedId : QString();
    m_workspaceId = kind == Kind::workspace ? trimmedId : QString();
    m_agentToken = trimmedToken;
    m_running = true;
    connectTunnel();
}

QCoro::Task<> RemoteDevelopmentTunnelService::stop()
{
    // Cleared before anything is closed, so that no failed send on the way starts a reconnect. The
    // new generation makes callbacks of the old attempt stale. Waiting replays give back their
    // byte count here because releaseBody is not going to run for them.
    m_running = false;
    ++m_generation;
    m_reconnectTimer.stop();
    // Replays under way go on (their answers find no tunnel); those that
    // wait have nothing to answer to any more.
    for (const TunnelHttpReplay::Request& request : std::exchange(m_waitingReplays, {}))
        m_heldBodyBytes -= request.heldBodyBytes();
    m_bridge.closeAll();
    dropTunnelSocket();
    setState(State::disconnected);
    co_return;
}

bool RemoteDevelopmentTunnelService::isRunningForComputer(const QString& computerId) const
{
    return isRunningFor(m_computerId, computerId);
}

bool RemoteDevelopmentTunnelService::isRunningForWorkspace(const QString& workspaceId) const
{
    return isRunningFor(m_workspaceId, workspaceId);
}

bool RemoteDevelopmentTunnelService::isRunningFor(const QString& storedId, const QString& id) const
{
    const QString trimmed = id.trimmed();
    // The empty check matters because the id of the other kind is stored empty and would match an
    // empty question. The state check covers a start that lacked an address or a token: m_running
    // is set, but no connect was begun.
    return !trimmed.isEmpty() && m_running && storedId == trimmed && m_state != State::disconnected;
}

void RemoteDevelopmentTunnelService::connectTunnel()
{
    if (!m_running || m_backendUrl.isEmpty() || m_agentToken.isEmpty())
        return;
    m_reconnectTimer.stop();
    // The condition covers both comparisons: from disconnected or connecting the state is
    // connecting, from connected or reconnecting it is reconnecting. Retries after a failure thus
    // stay in reconnecting until one succeeds.
    setState(m_state == State::disconnected || m_state == State::connecting ? State::connecting : State::reconnecting);

    // The token travels only in the header, never in the URL.
    QString url = tunnelBaseUrl(m_backendUrl) + QStringLiteral("/remote-development-tunnel?");
    QByteArray tokenHeader;
    if (!m_workspaceId.isEmpty()) {
        url += QStringLiteral("workspaceId=") + percentEncoded(m_workspaceId);
        tokenHeader = QByteArrayLiteral("X-Workspace-Agent-Token");
    } else if (!m_computerId.isEmpty()) {
        url += QStringLiteral("computerId=") + percentEncoded(m_computerId);
        tokenHeader = QByteArrayLiteral("X-Computer-Agent-Token");
    } else {
        return;
    }

    const QUrl address(url);
    net::WebSocketClient::Request request;
    request.tls = address.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0;
    request.host = address.host();
    // Without a port in the address, the scheme's usual one is used: 443 with TLS, 80 without.
    request.port = quint16(address.port(request.tls ? 443 : 80));
    request.target = address.path(QUrl::FullyEncoded).toLatin1() + '?' + address.query(QUrl::FullyEncoded).toLatin1();
    request.headers.append({ tokenHeader, m_agentToken.toUtf8() });

    // Each attempt gets its own number, which its callbacks carry along. A callback whose number
    // or socket is no longer the current one must not touch the state of the newer attempt.
    const quint64 generation = ++m_generation;
    // Also stops the connect timer, so this has to come before the timer is started for the new
    // socket.
    dropTunnelSocket();
    auto* socket = new net::WebSocketClient(
        net::WebSocketClient::Limits { .maxMessageBytes = qint64(m_settings.maxMessageBytes) }, this);
    m_socket = socket;
    m_socketOpen = false;
    connect(socket, &net::WebSocketClient::connected, this,
        [this, socket, generation] { onTunnelConnected(socket, generation); });
    connect(
        socket, &net::WebSocketClient::closed, this, [this, socket, generation] { onTunnelEnded(socket, generation); });
    // Messages come as their UTF-8 bytes, which the JSON is read from.
    socket->setTextReceiver([self = QPointer(this), socket](QByteArray text) {
        // Qt does not undo this plain callback when the service is destroyed, as it does the
        // signal connections, hence the guarded pointer. Text from a replaced socket, or from one
        // not yet reported open, is dropped.
        if (self && socket == self->m_socket && self->m_socketOpen)
            self->handleMessage(std::move(text));
    });
    // As the socket drains, the count of unsent bytes is looked at again; this is what lets a held
    // local side go on once the count is low enough.
    connect(socket, &net::WebSocketClient::bytesWritten, this, [this, socket] {
        if (socket == m_socket)
            notePressure();
    });
    // Messages that are not text are ignored.

    m_connectTimer.start(m_settings.connectTimeout);
    // Only wss and ws addresses with a host are opened. Anything else fails through the event loop
    // rather than at once, so that connectTunnel has returned before the failure is handled.
    if (address.isValid() && !request.host.isEmpty()
        && (request.tls || address.scheme().compare(QLatin1String("ws"), Qt::CaseInsensitive) == 0))
        socket->open(request);
    else
        QMetaObject::invokeMethod(
            this,
            [this, socket, generation] {
                // By the time this runs, another start or a stop may have replaced the socket. If
                // not, the bad address is logged and retried with the usual delays.
                if (socket == m_socket)
                    onTunnelEnded(socket, generation, QStringLiteral("Not a WebSocket address."));
            },
            Qt::QueuedConnection);
}

void RemoteDevelopmentTunnelService::onTunnelConnected(net::WebSocketClient* socket, quint64 generation)
{
    // A late connect is turned away in one of two ways. If another socket has taken over, just the
    // late one is closed and the current one stays untouched; if it is still the stored socket,
    // dropTunnelSocket also clears the fields that refer to it.
    if (!m_running || m_generation != generation || socket != m_socket) {
        if (socket != m_socket) {
            closeWebSocketGracefully(socket, this);
        } else {
            dropTunnelSocket();
        }
        return;
    }
    m_connectTimer.stop();
    // From here on send() uses the socket and its incoming text is handled.
    m_socketOpen = true;
    // Bodies held from an earlier connection still count, so a fresh socket may have to be paused
    // right away.
    noteGatewayReading();
    // Only a successful connect resets the wait; failed attempts in a row keep doubling it.
    m_backoffMs = kFirstBackoffMs;
    setState(State::connected);
    QbLogger::info(
        QStringLiteral("[RemoteDevTunnel] connected for ") + (m_workspaceId.isEmpty() ? m_computerId : m_workspaceId));
}

void RemoteDevelopmentTunnelService::onTunnelEnded(
    net::WebSocketClient* socket, quint64 generation, const QString& failure)
{
    if (socket != m_socket)
        return;
    // Everything needed from the socket is read before dropTunnelSocket, which clears m_socketOpen
    // and gives the socket up.
    const bool wasOpen = m_socketOpen;
    // A close frame from the gateway ends the tunnel in order; anything else
    // (a cut connection, a broken frame) is an error.
    const std::optional<quint16> closeCode = socket->closeCode();
    const QString closeReason = socket->closeReason();
    const QString errorText = failure.isEmpty() ? socket->errorString() : failure;
    // The first end counts: later signals of this socket are not heard.
    dropTunnelSocket();
    // Three cases: never opened, opened but ended without a close code, and closed with a code.
    // Only the last passes the code and reason on, from which scheduleReconnect recognises a
    // replaced connection.
    if (!wasOpen) {
        if (m_generation != generation)
            return;
        QbLogger::error(QStringLiteral("[RemoteDevTunnel] connect failed: ") + errorText);
        scheduleReconnect(generation, QStringLiteral("connectFailed"));
    } else if (!closeCode) {
        QbLogger::error(QStringLiteral("[RemoteDevTunnel] tunnel failed: ") + errorText);
        scheduleReconnect(generation, QStringLiteral("onError"));
    } else {
        scheduleReconnect(generation, QStringLiteral("onDone"), int(*closeCode), closeReason);
    }
}

void RemoteDevelopmentTunnelService::scheduleReconnect(
    quint64 generation, const QString& reason, std::optional<int> closeCode, const QString& closeReason)
{
    if (!m_running || m_generation != generation)
        return;
    // An absent close code compares unequal to the number, so it does not count as replaced. A
    // reason containing "replaced" in any case is enough by itself.
    const bool replaced = closeCode == kReplacedCloseCode || closeReason.toLower().contains(QStringLiteral("replaced"));
    qint64 delayMs = kReplacedDelayMs;
    if (!replaced) {
        // The current wait is used first and doubled afterwards: 1000, 2000, 4000, 8000, 16000,
        // then 30000, since 32000 is clamped. A replaced connection waits its fixed time and
        // leaves this sequence as it was.
        delayMs = m_backoffMs;
        m_backoffMs = std::clamp(m_backoffMs * 2, kFirstBackoffMs, kLongestBackoffMs);
    }

    QString text = QStringLiteral("[RemoteDevTunnel] scheduling reconnect (") + reason;
    if (closeCode)
        text += QStringLiteral(", code=") + QString::number(*closeCode);
    if (!closeReason.isEmpty())
        text += QStringLiteral(", reason=") + closeReason;
    text += QStringLiteral(") in %1s").arg(delayMs / 1000);
    QbLogger::info(text);

    dropTunnelSocket();
    m_bridge.closeAll();
    setState(State::reconnecting);
    // Scales nominal to real time: with a second of 10 ms, a delay of 4000 becomes 4000 * 10 /
    // 1000 = 40 ms.
    m_reconnectTimer.start(std::chrono::milliseconds(delayMs * m_settings.second.count() / 1000));
}

void RemoteDevelopmentTunnelService::forceReconnect(const QString& reason)
{
    if (!m_running)
        return;
    QbLogger::info(QStringLiteral("[RemoteDevTunnel] forcing reconnect (%1)").arg(reason));
    // The old attempt's callbacks become stale, and scheduleReconnect must then be given the new
    // number, or it would return without doing anything. The wait is the usual growing one; a
    // forced reconnect is not immediate.
    ++m_generation;
    dropTunnelSocket();
    m_bridge.closeAll();
    scheduleReconnect(m_generation, reason);
}

void RemoteDevelopmentTunnelService::dropTunnelSocket()
{
    m_connectTimer.stop();
    // The field is cleared before the socket is closed, so that signals it emits while closing no
    // longer match m_socket and are ignored. Calling this without a socket is allowed.
    net::WebSocketClient* socket = std::exchange(m_socket, nullptr);
    m_socketOpen = false;
    // What waited on the old socket holds nothing back any more.
    notePressure();
    if (socket)
        closeWebSocketGracefully(socket, this);
}

bool RemoteDevelopmentTunnelService::send(const core::OrderedJsonObject& message)
{
    // Noted before the send, so that onSendFailed can tell a refusal by an open socket from there
    // being none.
    const bool open = m_socket && m_socketOpen;
    if (open && m_socket->sendTextUtf8(message.toJson())) {
        notePressure();
        return true;
    }
    onSendFailed(open);
    return false;
}

bool RemoteDevelopmentTunnelService::send(std::unique_ptr<TunnelHttpResponseText> message)
{
    // The message is owned here and ends with this call whatever the outcome; a reply that could
    // not be sent is not kept for the next connection.
    const bool open = m_socket && m_socketOpen;
    if (open && m_socket->sendText(std::move(message))) {
        notePressure();
        return true;
    }
    onSendFailed(open);
    return false;
}

void RemoteDevelopmentTunnelService::onSendFailed(bool socketWasOpen)
{
    // An open socket that refuses a message is treated as broken and replaced.
    if (socketWasOpen) {
        QbLogger::error(QStringLiteral("[RemoteDevTunnel] send failed"));
        forceReconnect(QStringLiteral("sendFailed"));
        return;
    }
    // No open tunnel. While a connect or a scheduled reconnect is under way
    // the message is dropped: forcing another reconnect would only give up
    // that attempt and double the wait.
    if (m_running && !m_socket && !m_reconnectTimer.isActive()) {
        forceReconnect(QStringLiteral("socketNotOpen"));
        return;
    }
    if (m_running)
        QbLogger::info(QStringLiteral("[RemoteDevTunnel] message dropped: the tunnel is not open"));
}

void RemoteDevelopmentTunnelService::handleMessage(QByteArray text)
{
    // One message that cannot be handled is logged and the tunnel stays up. Types not listed below
    // are ignored without a reply.
    try {
        TunnelInboundMessage message = TunnelInboundMessage::read(std::move(text));
        if (!message.isObject())
            return;
        const QString type = core::JsonReader(message.json()).string(QStringLiteral("type"));
        if (type == QLatin1String("http"))
            handleHttpRequest(message);
        else if (type == QLatin1String("ws_connect"))
            handleWebSocketConnect(message.json());
        else if (type == QLatin1String("ws_frame"))
            m_bridge.forwardFrame(message.json(), message.takeText(QStringLiteral("payload")));
        else if (type == QLatin1String("ws_close"))
            m_bridge.closeOne(core::JsonReader(message.json()).string(QStringLiteral("id")));
        else if (type == QLatin1String("ping"))
            send(TunnelMessages::pong());
    } catch (...) {
        QbLogger::error(TunnelMessages::handlingFailedLog, std::current_exception(), core::currentStackTrace());
    }
}

void RemoteDevelopmentTunnelService::handleHttpRequest(TunnelInboundMessage& message)
{
    const core::JsonReader reader(message.json());
    TunnelHttpReplay::Request request;
    request.id = reader.string(QStringLiteral("id"));
    // Without an id the gateway could not match an answer to its request, so none is attempted.
    if (request.id.isEmpty())
        return;
    const QString method = reader.string(QStringLiteral("method"), QStringLiteral("GET")).toUpper();
    request.method = method.toUtf8();
    request.path = reader.string(QStringLiteral("path"), QStringLiteral("/"));
    request.headers = TunnelMessages::filterRequestHeaders(
        TunnelMessages::decodeHeaders(message.json().value(QStringLiteral("headers"))));
    // The method is already in upper case here. For methods without a body, a body in the message
    // is left undecoded and not counted.
    if (TunnelMessages::requestMayHaveBody(method)) {
        if (QByteArray body = message.takeText(QStringLiteral("body")); !body.isEmpty())
            request.body = TunnelMessages::decodeBase64(std::move(body));
    }
    // Counted after the body is decoded and before the request is moved away. answerHttp measures
    // the same request again for releaseBody, and the two amounts must agree or the total drifts.
    m_heldBodyBytes += request.heldBodyBytes();
    m_waitingReplays.push_back(std::move(request));
    startWaitingReplays();
}

void RemoteDevelopmentTunnelService::startWaitingReplays()
{
    // Requests start in order of arrival. With the default limit of 16, a burst of 20 starts 16
    // and leaves 4 waiting; each replay that ends calls this again.
    while (m_replaysUnderWay < m_settings.maxReplaysUnderWay && !m_waitingReplays.empty()) {
        TunnelHttpReplay::Request request = std::move(m_waitingReplays.front());
        m_waitingReplays.pop_front();
        // The request is off the queue and counted before it starts, because a replay that ends at
        // once comes back into this method and must find both up to date.
        ++m_replaysUnderWay;
        // Each replay runs on its own: a slow one holds up no later message
        // (but those beyond the most under way, which wait for a turn).
        core::spawnDetached(answerHttp(this, std::move(request)));
    }
    noteGatewayReading();
}

void RemoteDevelopmentTunnelService::noteGatewayReading()
{
    if (!m_socket)
        return;
    // Either reason alone pauses the socket, and both must be gone before it is read again.
    // Exactly the limit still reads. Code that changes the held bytes or the bridge's hold has to
    // lead here, or the socket could stay paused.
    if (m_heldBodyBytes > m_settings.maxHeldBodyBytes || m_bridge.isHoldingGateway())
        m_socket->pause();
    else
        m_socket->resume();
}

void RemoteDevelopmentTunnelService::releaseBody(qint64 bytes)
{
    // Takes off what handleHttpRequest added. A large body starts the one-second timer unless it
    // is already running, so the bodies released within that second share one return of memory.
    m_heldBodyBytes -= bytes;
    noteGatewayReading();
    // The C library keeps a large body's room in its heap once it has let
    // go of one such block (its threshold for blocks of their own rises):
    // given back once the bodies of a burst are gone.
    if (bytes >= kLargeBodyBytes && !m_returnFreedMemory.isActive())
        m_returnFreedMemory.start();
}

void RemoteDevelopmentTunnelService::notePressure()
{
    // A socket that is missing or still connecting counts as zero unsent bytes. With the default
    // marks, 5 MiB unsent holds the local side back, and it goes on once less than 1 MiB is left.
    m_pressure.update(m_socket && m_socketOpen ? m_socket->bytesToWrite() : 0);
}

QCoro::Task<> RemoteDevelopmentTunnelService::answerHttp(
    QPointer<RemoteDevelopmentTunnelService> self, TunnelHttpReplay::Request request)
{
    // The service may be destroyed while the replay is awaited, so its settings are copied before
    // that. After the co_await, self has to be checked before any use.
    const TunnelHttpReplay::Limits limits { self->m_settings.localPort, self->m_settings.replayHeadTimeout,
        self->m_settings.replayBodyIdleTimeout, self->m_settings.maxReplayBodyBytes };
    // The body counts until it has gone out (or the replay has ended).
    const qint64 heldBytes = request.heldBodyBytes();
    // The body's bytes and the replay's turn are given back separately: the bytes through this
    // callback, the turn only when the reply has come. The amount is taken before the request is
    // moved into the replay.
    std::function<void()> bodyGone = [self, heldBytes] {
        if (self)
            self->releaseBody(heldBytes);
    };
    // Called apart from the co_await, so that the call's temporaries end
    // with the call.
    QCoro::Task<std::unique_ptr<TunnelHttpResponseText>> replay
        = TunnelHttpReplay::run(self->m_http, std::move(request), limits, &self->m_pressure, std::move(bodyGone));
    std::unique_ptr<TunnelHttpResponseText> reply = co_await std::move(replay);
    if (!self)
        co_return;
    // The turn is freed before the send, so a reply that cannot be sent does not block the queue.
    // startWaitingReplays then passes the turn on.
    --self->m_replaysUnderWay;
    // Sent on whatever tunnel connection is open now; dropped without one.
    self->send(std::move(reply));
    self->startWaitingReplays();
}

void RemoteDevelopmentTunnelService::handleWebSocketConnect(const QJsonObject& message)
{
    const core::JsonReader reader(message);
    const QString id = reader.string(QStringLiteral("id"));
    // Later ws_frame and ws_close messages name the local socket by this id, so a connect without
    // one is ignored.
    if (id.isEmpty())
        return;
    m_bridge.connectLocal(id, reader.string(QStringLiteral("path"), QStringLiteral("/")),
        TunnelMessages::filterRequestHeaders(TunnelMessages::decodeHeaders(message.value(QStringLiteral("headers")))));
}

void RemoteDevelopmentTunnelService::setState(State state)
{
    // Repeated states stay silent: a row of failed retries remains in reconnecting and signals
    // once.
    if (state == m_state)
        return;
    // Stored before the signal, so that a receiver asking for connectionState() sees the new
    // value.
    m_state = state;
    Q_EMIT changed();
}

QMetaObject::Connection RemoteDevelopmentTunnelService::onConnectionChanged(
    QObject* receiver, std::function<void()> callback)
{
    // The connection ends with the receiver; the returned handle lets the caller end it sooner.
    return connect(this, &RemoteDevelopmentTunnelService::changed, receiver, std::move(callback));
}

} // namespace corvane::remote

#include "moc_remote_development_tunnel_service.cpp"
