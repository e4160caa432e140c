#pragma once

#include "remote_development_tunnel_connection_state.h"
#include "tunnel_back_pressure.h"
#include "tunnel_http_replay.h"
#include "tunnel_status.h"
#include "tunnel_web_socket_bridge.h"

#include "core/ordered_json_object.h"
#include "net/http_client.h"
#include "remote/config/remote_development_config_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace corvane::net {
class WebSocketClient;
}

namespace corvane::remote {

struct DeveloperComputerRegistration;
class TunnelInboundMessage;

// One outgoing WebSocket from this computer (or a workspace) to the remote-
// development gateway. The gateway sends browser requests and WebSockets
// through it as JSON messages; the service replays them against the agent's
// server on 127.0.0.1 and sends back answers and frames. It reconnects by
// itself after 1, 2, 4 ... up to 30 s (15 s when the gateway replaced the
// connection), and notifies on every change of its connection state and at
// no other time. A gateway that reads slowly holds the local side back
// (TunnelBackPressure), and a local side that takes slowly (a local
// WebSocket, uploads under way) holds the gateway back: memory stays bounded
// whatever either side sends.
class RemoteDevelopmentTunnelService final : public QObject, public TunnelStatus {
    Q_OBJECT
public:
    struct Settings {
        // The agent's HTTP server.
        quint16 localPort = RemoteDevelopmentConfigService::agentPort;
        // The length of one second of the reconnect delays (tests shorten it;
        // the logs keep counting seconds).
        std::chrono::milliseconds second { 1000 };
        // How long the tunnel's connect may take before it counts as failed.
        std::chrono::milliseconds connectTimeout { std::chrono::seconds(30) };
        std::chrono::milliseconds replayHeadTimeout { std::chrono::seconds(25) };
        std::chrono::milliseconds replayBodyIdleTimeout { std::chrono::seconds(60) };
        qsizetype maxReplayBodyBytes = 32 * 1024 * 1024;
        std::chrono::milliseconds localConnectTimeout { std::chrono::seconds(25) };
        qsizetype maxQueuedFrameBytes = 16 * 1024 * 1024;
        // The largest message taken from the gateway or a local WebSocket.
        qsizetype maxMessageBytes = 48 * 1024 * 1024;
        // Bytes unsent on the tunnel above which the local side (local
        // WebSockets, replayed answers) is not read, and below which it is
        // read again; the same for bytes unsent to the local WebSockets, and
        // the gateway.
        qint64 highWaterBytes = 4 * 1024 * 1024;
        qint64 lowWaterBytes = 1024 * 1024;
        // Replays under way at once: their requests sent, their answers not
        // yet read whole. Later ones wait before their request goes out, so
        // that what each holds (its connection's and the agent's buffers)
        // stays within bounds however many requests come at once.
        int maxReplaysUnderWay = 16;
        // Request bodies (uploads) held above which the gateway is not read
        // until some of them have gone out: those of waiting replays, and
        // those of replays under way until they have gone out whole. A
        // message read while they are below it may add one body of the
        // largest message's size.
        qint64 maxHeldBodyBytes = 16 * 1024 * 1024;
    };

    explicit RemoteDevelopmentTunnelService(QObject* parent = nullptr);
    explicit RemoteDevelopmentTunnelService(Settings settings, QObject* parent = nullptr);
    ~RemoteDevelopmentTunnelService() override;
    Q_DISABLE_COPY_MOVE(RemoteDevelopmentTunnelService)

    // The tunnel of this computer, with its registration's id and agent token.
    QCoro::Task<> start(QString backendBaseUrl, DeveloperComputerRegistration registration);
    // The tunnel of a workspace, with the workspace agent token.
    QCoro::Task<> startForWorkspace(QString agentToken, QString backendBaseUrl, QString workspaceId);
    // Ends the tunnel and every local WebSocket.
    QCoro::Task<> stop();

    // Running for that (trimmed, non-empty) id, and connected or on the way.
    bool isRunningForComputer(const QString& computerId) const;
    bool isRunningForWorkspace(const QString& workspaceId) const;
    RemoteDevelopmentTunnelConnectionState connectionState() const override { return m_state; }
    QMetaObject::Connection onConnectionChanged(QObject* receiver, std::function<void()> callback) override;

Q_SIGNALS:
    void changed();

private:
    enum class Kind { computer, workspace };

    void startTunnel(Kind kind, const QString& id, const QString& token, const QString& backendUrl);
    bool isRunningFor(const QString& storedId, const QString& id) const;
    void connectTunnel();
    void onTunnelConnected(net::WebSocketClient* socket, quint64 generation);
    // The first end, error or failed connect of the tunnel socket; failure
    // names why a connect failed when the socket does not know.
    void onTunnelEnded(net::WebSocketClient* socket, quint64 generation, const QString& failure = {});
    void scheduleReconnect(quint64 generation, const QString& reason, std::optional<int> closeCode = std::nullopt,
        const QString& closeReason = {});
    void forceReconnect(const QString& reason);
    void dropTunnelSocket();
    bool send(const core::OrderedJsonObject& message);
    // A replayed answer's message, written as the tunnel takes it.
    bool send(std::unique_ptr<TunnelHttpResponseText> message);
    // What a send that found no open tunnel does.
    void onSendFailed(bool socketWasOpen);
    // A message's text: it goes once read (TunnelInboundMessage).
    void handleMessage(QByteArray text);
    void handleHttpRequest(TunnelInboundMessage& message);
    void handleWebSocketConnect(const QJsonObject& message);
    void setState(RemoteDevelopmentTunnelConnectionState state);
    // Starts waiting replays while fewer than the most are under way.
    void startWaitingReplays();
    static QCoro::Task<> answerHttp(QPointer<RemoteDevelopmentTunnelService> self, TunnelHttpReplay::Request request);
    void notePressure();
    // The gateway is read only while the request bodies held are few and
    // the local WebSockets take what they are sent.
    void noteGatewayReading();
    void releaseBody(qint64 bytes);

    Settings m_settings;
    net::HttpClient m_http;
    TunnelBackPressure m_pressure;
    TunnelWebSocketBridge m_bridge;
    std::deque<TunnelHttpReplay::Request> m_waitingReplays;
    // The room of the request bodies held (TunnelHttpReplay::Request::
    // heldBodyBytes()).
    qint64 m_heldBodyBytes = 0;
    int m_replaysUnderWay = 0;
    net::WebSocketClient* m_socket = nullptr; // connecting or open
    bool m_socketOpen = false;
    QTimer m_reconnectTimer;
    QTimer m_connectTimer;
    // Returns what the C library holds free once large bodies have gone.
    QTimer m_returnFreedMemory;
    QString m_computerId;
    QString m_workspaceId;
    QString m_agentToken;
    QString m_backendUrl;
    bool m_running = false;
    quint64 m_generation = 0;
    qint64 m_backoffMs = 1000;
    RemoteDevelopmentTunnelConnectionState m_state = RemoteDevelopmentTunnelConnectionState::disconnected;
};

} // namespace corvane::remote
