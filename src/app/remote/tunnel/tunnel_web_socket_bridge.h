#pragma once

#include "tunnel_messages.h"

#include "core/ordered_json_object.h"
#include "remote/config/remote_development_config_service.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QTimer;

namespace corvane::net {
class WebSocketClient;
}

namespace corvane::remote {

class TunnelBackPressure;

// The browser WebSockets that the gateway carries through the tunnel: one
// local WebSocket to the agent's server per message id. Frames for an id
// whose local socket is not open yet wait, and go out right after "ws_open".
// What the local sockets receive, and their end, goes back through the send
// function; while the tunnel's back-pressure holds, no local socket is read.
// The other way, what waits unsent to the local sockets (a code-server that
// reads slowly) is counted: above a mark the bridge holds the gateway back
// (isHoldingGateway()), until it is written down to a lower one.
class TunnelWebSocketBridge final : public QObject {
    Q_OBJECT
public:
    // Sends one message on the tunnel; false when it could not be sent.
    using Send = std::function<bool(const core::OrderedJsonObject& message)>;

    struct Limits {
        quint16 localPort = RemoteDevelopmentConfigService::agentPort;
        std::chrono::milliseconds connectTimeout { std::chrono::seconds(25) };
        // Payload bytes waiting for local sockets that are not open, over
        // all ids. The id whose frame would go beyond it is closed.
        qsizetype maxQueuedBytes = 16 * 1024 * 1024;
        qsizetype maxMessageBytes = 32 * 1024 * 1024;
        // Bytes unsent to the local sockets, over all ids, above which the
        // gateway is held back, and at or below which it is read again.
        qint64 unsentHighWaterBytes = 4 * 1024 * 1024;
        qint64 unsentLowWaterBytes = 1024 * 1024;
    };

    TunnelWebSocketBridge(Limits limits, Send send, TunnelBackPressure* pressure, QObject* parent = nullptr);
    ~TunnelWebSocketBridge() override;
    Q_DISABLE_COPY_MOVE(TunnelWebSocketBridge)

    // "ws_connect": opens the local WebSocket of the id. A failure comes back
    // as "ws_close" with the reason.
    void connectLocal(const QString& id, const QString& path, const TunnelMessages::HeaderList& headers);
    // "ws_frame", with its payload's Base64 text (see TunnelInboundMessage):
    // forwarded, or queued while the id's socket is not open. Raises
    // core::JsonFormatError for a bad payload.
    void forwardFrame(const QJsonObject& message, QByteArray payload);
    // "ws_close": drops the id's queue and closes its socket; the socket's
    // end then sends "ws_close" back.
    void closeOne(const QString& id);
    // The tunnel went away: every local socket is closed and every queue
    // dropped, without messages (there is no tunnel to carry them).
    void closeAll();

    int openCount() const;
    // Whether the gateway should not be read now: too much waits unsent to
    // the local sockets.
    bool isHoldingGateway() const { return m_holdingGateway; }

Q_SIGNALS:
    // What isHoldingGateway() says changed.
    void gatewayHoldChanged();

private:
    struct Local {
        net::WebSocketClient* socket = nullptr;
        QTimer* connectTimer = nullptr;
        bool open = false;
        qint64 unsent = 0; // counted in m_unsentBytes
    };
    // A "ws_frame" for a local socket: text or bytes, and its payload's
    // Base64 text.
    struct Frame {
        bool text = false;
        QByteArray payload;
    };

    void onLocalConnected(const QString& id, net::WebSocketClient* socket);
    void onLocalEnded(const QString& id, net::WebSocketClient* socket, const std::optional<QString>& reason);
    void deliver(net::WebSocketClient* socket, Frame frame);
    void enqueue(const QString& id, Frame frame);
    void dropQueue(const QString& id);
    void discard(Local local);
    // The id's socket's unsent bytes, counted again (after a write to it, or
    // when it wrote some out).
    void noteUnsent(const QString& id);
    void setUnsent(Local& local, qint64 unsent);
    bool isCurrent(const QString& id, const net::WebSocketClient* socket) const;
    void pauseAll(bool paused);

    Limits m_limits;
    Send m_send;
    TunnelBackPressure* m_pressure;
    QHash<QString, Local> m_locals;
    QHash<QString, QList<Frame>> m_queues;
    qsizetype m_queuedBytes = 0;
    qint64 m_unsentBytes = 0;
    bool m_holdingGateway = false;
};

} // namespace corvane::remote
