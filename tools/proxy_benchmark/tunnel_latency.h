#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace corvane::benchmark {

// The gateway's side of the tunnel for the benchmark: a WebSocket server on
// 127.0.0.1 that the agent's tunnel connects to, and that sends "http"
// messages through it one after the other, timing each until its
// "http_response" is back.
class TunnelLatency final {
public:
    TunnelLatency();
    ~TunnelLatency();
    Q_DISABLE_COPY_MOVE(TunnelLatency)

    quint16 port() const;
    // Waits for the tunnel to connect.
    bool waitForTunnel(std::chrono::milliseconds limit);
    // Round trips of GETs of the path, in milliseconds; failed ones (no
    // answer in time, a status other than 200) are counted apart.
    std::vector<double> roundTrips(const QByteArray& path, int count, qint64* failed);

private:
    std::unique_ptr<QWebSocketServer> m_server;
    QWebSocket* m_tunnel = nullptr;
};

} // namespace corvane::benchmark
