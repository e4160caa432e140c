#include "code_server_web_socket_pipe.h"

#include "core/qb_logger.h"
#include "net/http_response.h"
#include "net/http_server.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <QWebSocketServer>

namespace corvane::remote {

CodeServerWebSocketPipe::CodeServerWebSocketPipe(Settings settings, QTcpSocket* browserSocket, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_browserSocket(browserSocket)
    , m_upstream(new QWebSocket(m_settings.upstreamOrigin, QWebSocketProtocol::VersionLatest, this))
{
    m_upstream->setMaxAllowedIncomingMessageSize(quint64(m_settings.maxMessageBytes));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_browser)
            closeBoth(); // the browser's handshake did not finish
        else
            failBeforeUpgrade(QStringLiteral("code-server did not accept the WebSocket in time."));
    });
    connect(m_upstream, &QWebSocket::connected, this, &CodeServerWebSocketPipe::onUpstreamConnected);
    const auto upstreamEnded = [this] {
        if (m_browser || m_acceptor)
            closeBoth();
        else
            failBeforeUpgrade(m_upstream->errorString());
    };
    connect(m_upstream, &QWebSocket::disconnected, this, upstreamEnded);
    connect(m_upstream, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, upstreamEnded);
    connect(m_upstream, &QWebSocket::textMessageReceived, this,
        [this](const QString& message) { forwardText(m_browser, message); });
    connect(m_upstream, &QWebSocket::binaryMessageReceived, this,
        [this](const QByteArray& message) { forwardBinary(m_browser, message); });
    // A browser that leaves while code-server is being reached.
    if (m_browserSocket)
        connect(m_browserSocket, &QObject::destroyed, this, [this] {
            if (!m_browser)
                closeBoth();
        });
}

CodeServerWebSocketPipe::~CodeServerWebSocketPipe() = default;

void CodeServerWebSocketPipe::start()
{
    QWebSocketHandshakeOptions options;
    options.setSubprotocols(m_settings.subprotocols);
    m_timer.start(m_settings.connectTimeout);
    m_upstream->open(m_settings.upstreamRequest, options);
}

void CodeServerWebSocketPipe::onUpstreamConnected()
{
    if (m_closing)
        return;
    if (!m_browserSocket || m_browserSocket->state() != QAbstractSocket::ConnectedState) {
        closeBoth();
        return;
    }
    m_acceptor = new QWebSocketServer(QString(), QWebSocketServer::NonSecureMode, this);
    if (!m_upstream->subprotocol().isEmpty())
        m_acceptor->setSupportedSubprotocols({ m_upstream->subprotocol() });
    m_acceptor->setMaxPendingConnections(1);
    connect(m_acceptor, &QWebSocketServer::newConnection, this, &CodeServerWebSocketPipe::onBrowserAccepted);
    connect(m_acceptor, &QWebSocketServer::serverError, this, [this] { closeBoth(); });
    m_timer.start(std::chrono::milliseconds(m_acceptor->handshakeTimeoutMS()) + std::chrono::seconds(1));
    QTcpSocket* socket = m_browserSocket;
    m_acceptor->handleConnection(socket);
}

void CodeServerWebSocketPipe::onBrowserAccepted()
{
    QWebSocket* browser = m_acceptor->nextPendingConnection();
    if (!browser || m_closing || m_browser) {
        delete browser;
        return;
    }
    m_timer.stop();
    browser->setParent(this);
    browser->setMaxAllowedIncomingMessageSize(quint64(m_settings.maxMessageBytes));
    m_browser = browser;
    connect(browser, &QWebSocket::disconnected, this, &CodeServerWebSocketPipe::closeBoth);
    connect(browser, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        &CodeServerWebSocketPipe::closeBoth);
    connect(browser, &QWebSocket::textMessageReceived, this,
        [this](const QString& message) { forwardText(m_upstream, message); });
    connect(browser, &QWebSocket::binaryMessageReceived, this,
        [this](const QByteArray& message) { forwardBinary(m_upstream, message); });
    if (browser->state() != QAbstractSocket::ConnectedState)
        closeBoth();
}

void CodeServerWebSocketPipe::failBeforeUpgrade(const QString& reason)
{
    if (m_closing)
        return;
    core::QbLogger::error(QStringLiteral("[WorkspaceAgentProxy] WebSocket proxy failed: ") + reason);
    if (m_browserSocket && !m_acceptor && m_browserSocket->state() == QAbstractSocket::ConnectedState)
        net::HttpServer::respondAndClose(
            m_browserSocket, net::HttpResponse::text(502, QStringLiteral("Code-Server nicht erreichbar.")));
    m_browserSocket = nullptr;
    closeBoth();
}

void CodeServerWebSocketPipe::forwardText(QWebSocket* to, const QString& message)
{
    if (!to || m_closing)
        return;
    checkPending(to, to->sendTextMessage(message));
}

void CodeServerWebSocketPipe::forwardBinary(QWebSocket* to, const QByteArray& message)
{
    if (!to || m_closing)
        return;
    checkPending(to, to->sendBinaryMessage(message));
}

bool CodeServerWebSocketPipe::checkPending(QWebSocket* to, qint64 sent)
{
    // A failed send, or a side that stopped reading while the other goes on
    // sending: the pair ends rather than holding an endless backlog.
    if (sent < 0 || to->bytesToWrite() > m_settings.maxPendingBytes) {
        closeBoth();
        return false;
    }
    return true;
}

void CodeServerWebSocketPipe::closeBoth()
{
    if (m_closing)
        return;
    m_closing = true;
    m_timer.stop();
    m_upstream->disconnect(this);
    m_upstream->abort();
    if (m_browser) {
        m_browser->disconnect(this);
        if (m_browser->state() == QAbstractSocket::ConnectedState)
            m_browser->close();
        else
            m_browser->abort();
    } else if (m_browserSocket && !m_acceptor) {
        m_browserSocket->abort();
    }
    deleteLater();
}

} // namespace corvane::remote
