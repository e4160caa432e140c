#include "code_server_web_socket_pipe.h"

#include "core/qb_logger.h"
#include "net/http_response.h"
#include "net/http_server.h"
#include "net/web_socket_frames.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <sys/socket.h>

namespace corvane::remote {

namespace {

// How long a browser whose message was too big may go on sending, its
// bytes dropped, before its connection is cut.
constexpr std::chrono::seconds lingerTime { 2 };

} // namespace

CodeServerWebSocketPipe::CodeServerWebSocketPipe(Settings settings, QTcpSocket* browserSocket, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_browserSocket(browserSocket)
    , m_upstream(new net::WebSocketClient(
          net::WebSocketClient::Limits { .maxMessageBytes = m_settings.maxMessageBytes }, this))
    , m_gathered(m_settings.gatheredBytes)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_browser)
            closeBoth(); // the browser's handshake did not finish
        else
            failBeforeUpgrade(QStringLiteral("code-server did not accept the WebSocket in time."));
    });
    connect(m_upstream, &net::WebSocketClient::connected, this, &CodeServerWebSocketPipe::onUpstreamConnected);
    connect(m_upstream, &net::WebSocketClient::closed, this, [this] {
        if (m_browser || m_acceptor)
            closeBoth();
        else
            failBeforeUpgrade(m_upstream->errorString());
    });
    connect(m_upstream, &net::WebSocketClient::textMessageReceived, this,
        [this](const QString& message) { toBrowser(&message, nullptr); });
    connect(m_upstream, &net::WebSocketClient::binaryMessageReceived, this,
        [this](const QByteArray& message) { toBrowser(nullptr, &message); });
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
    m_timer.start(m_settings.connectTimeout);
    m_upstream->open(m_settings.upstreamRequest);
}

void CodeServerWebSocketPipe::onUpstreamConnected()
{
    if (m_closing)
        return;
    if (!m_browserSocket || m_browserSocket->state() != QAbstractSocket::ConnectedState) {
        closeBoth();
        return;
    }
    // Nothing is read from code-server until the browser's side is open.
    m_upstream->pause();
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
        [this](const QString& message) { toUpstream(&message, nullptr); });
    connect(browser, &QWebSocket::binaryMessageReceived, this,
        [this](const QByteArray& message) { toUpstream(nullptr, &message); });
    connect(browser, &QWebSocket::bytesWritten, this, &CodeServerWebSocketPipe::onBrowserWritten);
    // QWebSocket keeps a message's frames until its last one, and a frame's
    // bytes in the socket until the frame is whole.
    connect(browser, &QWebSocket::textFrameReceived, this,
        [this](const QString& frame, bool last) { onBrowserFrame(frame.size() * qint64(sizeof(QChar)), last); });
    connect(browser, &QWebSocket::binaryFrameReceived, this,
        [this](const QByteArray& frame, bool last) { onBrowserFrame(frame.size(), last); });
    if (m_browserSocket)
        connect(m_browserSocket, &QTcpSocket::readyRead, this, &CodeServerWebSocketPipe::holdBrowserBytes);
    if (browser->state() != QAbstractSocket::ConnectedState) {
        closeBoth();
        return;
    }
    m_upstream->resume();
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

void CodeServerWebSocketPipe::toBrowser(const QString* text, const QByteArray* bytes)
{
    if (!m_browser || m_closing)
        return;
    const qint64 sent = text ? m_browser->sendTextMessage(*text) : m_browser->sendBinaryMessage(*bytes);
    if (sent < 0) {
        closeBoth();
        return;
    }
    // The browser takes it slower than code-server sends: code-server waits.
    if (m_browser->bytesToWrite() > m_settings.highWaterBytes)
        m_upstream->pause();
}

void CodeServerWebSocketPipe::onBrowserWritten()
{
    if (m_browser && !m_closing && m_upstream->isPaused() && m_browser->bytesToWrite() < m_settings.lowWaterBytes)
        m_upstream->resume();
}

void CodeServerWebSocketPipe::onBrowserFrame(qint64 bytes, bool last)
{
    m_browserMessageBytes = last ? 0 : m_browserMessageBytes + bytes;
    holdBrowserBytes();
}

void CodeServerWebSocketPipe::holdBrowserBytes()
{
    if (m_closing || m_tooBig)
        return;
    const qint64 held = m_browserMessageBytes + (m_browserSocket ? m_browserSocket->bytesAvailable() : 0);
    if (m_gathered.tryHold(std::max<qint64>(0, held - m_settings.bytesOutsideBudget), m_settings.maxGatheredBytes))
        return;
    // Closed from the event loop, not inside the browser socket's reading.
    m_tooBig = true;
    m_gathered.release();
    QMetaObject::invokeMethod(this, &CodeServerWebSocketPipe::closeTooBig, Qt::QueuedConnection);
}

void CodeServerWebSocketPipe::closeTooBig()
{
    QTcpSocket* const socket = m_browserSocket;
    if (m_closing || !m_browser || !socket || socket->state() != QAbstractSocket::ConnectedState) {
        closeBoth();
        return;
    }
    m_closing = true;
    m_timer.stop();
    m_upstream->disconnect(this);
    m_upstream->abort();
    m_browser->disconnect(this);
    socket->disconnect(this);
    // QWebSocket reads nothing more from the socket (it still sees the
    // socket's end); the close frame goes out, then the sending side is
    // shut.
    QObject::disconnect(socket, &QTcpSocket::readyRead, m_browser, nullptr);
    char code[2];
    qToBigEndian<quint16>(QWebSocketProtocol::CloseCodeTooMuchData, code);
    socket->write(net::WebSocketFrames::encode(net::WebSocketFrames::close, QByteArrayView(code, 2), false));
    const auto shutWhenSent = [socket] {
        if (socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, this, shutWhenSent);
    socket->flush();
    shutWhenSent();
    // What still comes is dropped until the browser closes, or the time
    // is up.
    const auto drop = [socket] { socket->skip(socket->bytesAvailable()); };
    connect(socket, &QTcpSocket::readyRead, this, drop);
    drop();
    const auto end = [this] {
        if (m_browserSocket)
            m_browserSocket->abort();
        deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, this, end);
    QTimer::singleShot(lingerTime, this, end);
}

void CodeServerWebSocketPipe::toUpstream(const QString* text, const QByteArray* bytes)
{
    if (m_closing)
        return;
    const bool sent = text ? m_upstream->sendText(*text) : m_upstream->sendBinary(*bytes);
    // A failed send, or code-server no longer reading while the browser goes
    // on sending: the pair ends rather than holding an endless backlog.
    if (!sent || m_upstream->bytesToWrite() > m_settings.maxPendingBytes)
        closeBoth();
}

void CodeServerWebSocketPipe::closeBoth()
{
    if (m_closing)
        return;
    m_closing = true;
    m_timer.stop();
    m_gathered.release();
    m_upstream->disconnect(this);
    m_upstream->abort();
    if (m_browserSocket)
        m_browserSocket->disconnect(this);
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

#include "moc_code_server_web_socket_pipe.cpp"
