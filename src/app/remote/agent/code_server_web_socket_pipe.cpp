#include "code_server_web_socket_pipe.h"

#include "core/qb_logger.h"
#include "net/http_response.h"
#include "net/http_server.h"

#include <QTcpSocket>

#include <algorithm>

namespace corvane::remote {

CodeServerWebSocketPipe::CodeServerWebSocketPipe(Settings settings, QTcpSocket* browserSocket, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_browserSocket(browserSocket)
    , m_upstream(new net::WebSocketClient(
          net::WebSocketClient::Limits { .maxMessageBytes = m_settings.maxMessageBytes }, this))
{
    m_timer.setSingleShot(true);
    // The log tells a code-server that took no connection (its listen queue
    // full, say) from one that took it and left the upgrade unanswered.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        failBeforeUpgrade(m_upstream->isConnecting()
                ? QStringLiteral("code-server did not accept the WebSocket in time (no connection).")
                : QStringLiteral("code-server did not accept the WebSocket in time (no answer to the upgrade)."));
    });
    connect(m_upstream, &net::WebSocketClient::connected, this, &CodeServerWebSocketPipe::onUpstreamConnected);
    connect(m_upstream, &net::WebSocketClient::closed, this, [this] {
        if (m_browser)
            closeBoth();
        else
            failBeforeUpgrade(m_upstream->errorString());
    });
    m_upstream->setTextReceiver([this](QByteArray message) { forward(m_upstream, m_browser, &message, nullptr); });
    connect(m_upstream, &net::WebSocketClient::binaryMessageReceived, this,
        [this](const QByteArray& message) { forward(m_upstream, m_browser, nullptr, &message); });
    connect(m_upstream, &net::WebSocketClient::bytesWritten, this, [this] { onWritten(m_browser, m_upstream); });
    if (m_browserSocket) {
        // A browser that leaves while code-server is being reached.
        connect(m_browserSocket, &QObject::destroyed, this, [this] {
            if (!m_browser)
                closeBoth();
        });
        // Until then nothing reads the socket: it holds its request's head
        // and takes little more (frames sent right behind the request wait
        // in the system, and TCP holds the browser back), where it would
        // otherwise take all a browser sends, however much.
        m_browserSocket->setReadBufferSize(
            m_browserSocket->bytesAvailable() + net::WebSocketClient::Limits {}.pausedReadBufferBytes);
    }
    if (m_settings.sharingPipes)
        ++*m_settings.sharingPipes;
}

CodeServerWebSocketPipe::~CodeServerWebSocketPipe()
{
    // Let go of while under way (the proxy goes): each side hears that the
    // agent goes away where it still can, rather than finding its
    // connection cut; a browser whose upgrade waits for code-server is
    // answered.
    m_upstream->disconnect(this);
    m_upstream->goAway();
    if (m_browser) {
        m_browser->disconnect(this);
        m_browser->goAway();
    } else if (m_browserSocket && m_browserSocket->state() == QAbstractSocket::ConnectedState) {
        m_browserSocket->disconnect(this);
        net::HttpServer::respondAndClose(m_browserSocket, net::HttpResponse::text(503, QString()));
    }
    if (m_settings.sharingPipes)
        --*m_settings.sharingPipes;
}

void CodeServerWebSocketPipe::start()
{
    m_timer.start(m_settings.connectTimeout);
    m_upstream->open(m_settings.upstreamRequest);
}

void CodeServerWebSocketPipe::onUpstreamConnected()
{
    if (m_closing)
        return;
    m_timer.stop();
    if (!m_browserSocket || m_browserSocket->state() != QAbstractSocket::ConnectedState) {
        closeBoth();
        return;
    }
    net::WebSocketClient::Limits limits;
    limits.maxMessageBytes = m_settings.maxMessageBytes;
    limits.gatheredBytes = m_settings.gatheredBytes;
    limits.maxGatheredBytes = m_settings.maxGatheredBytes;
    limits.bytesOutsideBudget = m_settings.bytesOutsideBudget;
    auto* browser = new net::WebSocketClient(std::move(limits), this);
    QTcpSocket* const socket = m_browserSocket;
    socket->disconnect(this);
    // code-server chose among the browser's subprotocols.
    if (!browser->accept(socket, m_settings.browserRequest, m_upstream->subprotocol())) {
        delete browser;
        failBeforeUpgrade(QStringLiteral("The browser's WebSocket upgrade request is not valid."), 400);
        return;
    }
    m_browserSocket = nullptr;
    m_browser = browser;
    connect(browser, &net::WebSocketClient::closed, this, &CodeServerWebSocketPipe::closeBoth);
    browser->setTextReceiver([this](QByteArray message) { forward(m_browser, m_upstream, &message, nullptr); });
    connect(browser, &net::WebSocketClient::binaryMessageReceived, this,
        [this](const QByteArray& message) { forward(m_browser, m_upstream, nullptr, &message); });
    connect(browser, &net::WebSocketClient::bytesWritten, this, [this] { onWritten(m_upstream, m_browser); });
}

void CodeServerWebSocketPipe::failBeforeUpgrade(const QString& reason, int status)
{
    if (m_closing)
        return;
    core::QbLogger::error(QStringLiteral("[WorkspaceAgentProxy] WebSocket proxy failed: ") + reason);
    if (m_browserSocket && m_browserSocket->state() == QAbstractSocket::ConnectedState)
        net::HttpServer::respondAndClose(m_browserSocket,
            net::HttpResponse::text(
                status, status == 502 ? QStringLiteral("Code-Server nicht erreichbar.") : QString()));
    m_browserSocket = nullptr;
    closeBoth();
}

void CodeServerWebSocketPipe::forward(
    net::WebSocketClient* from, net::WebSocketClient* to, const QByteArray* text, const QByteArray* bytes)
{
    if (!to || m_closing)
        return;
    shareReadAhead(from);
    if (!(text ? to->sendTextUtf8(*text) : to->sendBinary(*bytes))) {
        closeBoth();
        return;
    }
    // The other side takes it slower than this one sends: this one waits.
    if (to->bytesToWrite() > highWaterBytes())
        from->pause();
}

void CodeServerWebSocketPipe::onWritten(net::WebSocketClient* from, net::WebSocketClient* to)
{
    if (from && to && !m_closing && from->isPaused() && to->bytesToWrite() < lowWaterBytes()) {
        shareReadAhead(from);
        from->resume();
    }
}

void CodeServerWebSocketPipe::shareReadAhead(net::WebSocketClient* side) const
{
    side->setReadBufferBytes(std::min(net::WebSocketClient::Limits {}.readBufferBytes, highWaterBytes() / 4));
}

qint64 CodeServerWebSocketPipe::highWaterBytes() const
{
    if (!m_settings.sharingPipes || *m_settings.sharingPipes <= 0)
        return m_settings.highWaterBytes;
    return std::clamp(m_settings.maxWaitingBytes / *m_settings.sharingPipes,
        std::min(m_settings.smallestHighWaterBytes, m_settings.highWaterBytes), m_settings.highWaterBytes);
}

qint64 CodeServerWebSocketPipe::lowWaterBytes() const
{
    return std::min(m_settings.lowWaterBytes, highWaterBytes() / 4);
}

void CodeServerWebSocketPipe::closeBoth()
{
    if (m_closing)
        return;
    m_closing = true;
    m_timer.stop();
    m_upstream->disconnect(this);
    m_upstream->abort();
    if (m_browserSocket) {
        m_browserSocket->disconnect(this);
        m_browserSocket->abort();
    }
    if (m_browser) {
        m_browser->disconnect(this);
        if (m_browser->isOpen()) {
            // The pipe goes once the browser has answered its close (or the
            // grace time is over).
            connect(m_browser, &net::WebSocketClient::closed, this, &QObject::deleteLater);
            m_browser->close();
            return;
        }
    }
    deleteLater();
}

} // namespace corvane::remote

#include "moc_code_server_web_socket_pipe.cpp"
