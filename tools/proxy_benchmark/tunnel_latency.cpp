/*
 * Times HTTP requests that travel as JSON text messages over a WebSocket which the other side
 * opened. The constructor already listens, so port can be handed out; waitForTunnel then takes the
 * connection, and roundTrips sends on it. Both waits run a local event loop on the calling thread.
 */
#include "tunnel_latency.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace corvane::benchmark {

TunnelLatency::TunnelLatency()
    : m_server(std::make_unique<QWebSocketServer>(QStringLiteral("bench-gateway"), QWebSocketServer::NonSecureMode))
{
    m_server->listen(QHostAddress::LocalHost);
}

// Defined here because the header only declares QWebSocketServer, and unique_ptr needs the full
// type to delete it.
TunnelLatency::~TunnelLatency() = default;

quint16 TunnelLatency::port() const
{
    return m_server->serverPort();
}

bool TunnelLatency::waitForTunnel(std::chrono::milliseconds limit)
{
    // A tunnel that connected earlier has already sent its signal; waiting for another would use
    // up the whole limit.
    if (!m_server->hasPendingConnections()) {
        QEventLoop loop;
        QObject::connect(m_server.get(), &QWebSocketServer::newConnection, &loop, &QEventLoop::quit);
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_tunnel = m_server->nextPendingConnection();
    // The server owns the socket, so the plain pointer needs no delete of its own.
    if (m_tunnel)
        m_tunnel->setParent(m_server.get());
    return m_tunnel != nullptr;
}

std::vector<double> TunnelLatency::roundTrips(const QByteArray& path, int count, qint64* failed)
{
    *failed = 0;
    std::vector<double> latencies;
    QWebSocket* tunnel = m_tunnel;
    if (!tunnel)
        return latencies;
    QEventLoop loop;
    QString waitingFor;
    int status = 0;
    // The loop is the context object: the connection ends with it on return, before the captured
    // locals could be used again.
    QObject::connect(tunnel, &QWebSocket::textMessageReceived, &loop, [&](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value(QStringLiteral("type")).toString() == QLatin1String("ping"))
            return;
        // A late answer to a timed-out request has an older number, say 3 while 4 is awaited, and
        // must not end this round.
        if (message.value(QStringLiteral("id")).toString() != waitingFor)
            return;
        status = message.value(QStringLiteral("status")).toInt();
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (int i = 0; i < count; ++i) {
        waitingFor = QString::number(i);
        // Stays 0 if the timer ends the wait, so a timeout counts as failed.
        status = 0;
        const QJsonObject request { { "type", "http" }, { "id", waitingFor }, { "method", "GET" },
            { "path", QString::fromLatin1(path) } };
        QElapsedTimer clock;
        clock.start();
        tunnel->sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        // Restarts the timer for each request. The answer cannot be missed before exec, since
        // messages are delivered only by the event loop.
        limit.start(5000);
        loop.exec();
        if (status == 200)
            latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
        else
            ++*failed;
    }
    return latencies;
}

} // namespace corvane::benchmark
