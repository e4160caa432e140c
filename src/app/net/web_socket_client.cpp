#include "web_socket_client.h"

#include "head_writer.h"
#include "header_tokens.h"
#include "header_validation.h"
#include "low_delay_connect.h"
#include "web_socket_frames.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QtEndian>

namespace corvane::net {

namespace {

// Input is taken from the socket in pieces of this size, so that a pause
// takes effect between two of them.
constexpr qint64 kWebSocketReadPiece = 64 * 1024;
// A close that the peer does not complete is cut after this long.
constexpr std::chrono::milliseconds kWebSocketCloseGrace { 5000 };
// Waiting messages are written while the socket holds less than this
// unsent (the system's own buffer holds more); a message source is asked for
// pieces of about kWebSocketSourcePiece.
constexpr qint64 kWebSocketWriteRoom = 256 * 1024;
constexpr qsizetype kWebSocketSourcePiece = 64 * 1024;

bool isHandshakeHeader(QByteArrayView name)
{
    return isOneOfNames(name,
        { "host", "upgrade", "connection", "sec-websocket-key", "sec-websocket-version", "sec-websocket-protocol",
            "sec-websocket-extensions", "content-length", "transfer-encoding" });
}

// The port is left out when it is the scheme's own.
QByteArray hostHeaderOf(const QString& host, quint16 port, bool tls)
{
    const QByteArray name = host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : host.toLatin1();
    if (port == (tls ? 443 : 80))
        return name;
    return name + ':' + QByteArray::number(port);
}

// The value of a header in a raw head (names ignoring case); empty when
// there is none.
QByteArray headValue(const QList<QByteArray>& lines, QByteArrayView name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

WebSocketClient::WebSocketClient(QObject* parent)
    : WebSocketClient(Limits {}, parent)
{
}

WebSocketClient::WebSocketClient(Limits limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
{
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] { finish(QString()); });
}

WebSocketClient::~WebSocketClient()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void WebSocketClient::open(const Request& request)
{
    if (m_state != State::idle)
        return;
    m_state = State::connecting;
    m_offered = request.subprotocols;
    quint32 key[4];
    QRandomGenerator::system()->fillRange(key);
    m_key = QByteArray(reinterpret_cast<const char*>(key), sizeof key).toBase64();

    QString invalid;
    if (!isValidOriginFormTarget(request.target))
        invalid = QStringLiteral("Invalid WebSocket target.");
    HeadWriter head(512 + request.target.size());
    head << "GET " << request.target << " HTTP/1.1\r\nHost: " << hostHeaderOf(request.host, request.port, request.tls)
         << "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " << m_key
         << "\r\nSec-WebSocket-Version: 13\r\n";
    for (const QString& protocol : m_offered) {
        if (!isHttpToken(protocol.toLatin1()))
            invalid = QStringLiteral("Invalid WebSocket subprotocol.");
    }
    if (!m_offered.isEmpty())
        head << "Sec-WebSocket-Protocol: " << m_offered.join(QStringLiteral(", ")).toLatin1() << "\r\n";
    for (const auto& [name, value] : request.headers) {
        if (!isHttpToken(name) || !isValidHeaderValue(value)) {
            invalid = QStringLiteral("Invalid WebSocket request header.");
            break;
        }
        if (!isHandshakeHeader(name))
            head << name << ": " << value << "\r\n";
    }
    head << "\r\n";
    m_handshake = head.take();
    if (!invalid.isEmpty()) {
        m_state = State::ended;
        m_error = invalid;
        QMetaObject::invokeMethod(this, &WebSocketClient::closed, Qt::QueuedConnection);
        return;
    }

    const auto written = [this](qint64 bytes) {
        writeWaiting();
        Q_EMIT bytesWritten(bytes);
    };
    if (request.tls) {
        auto* socket = new QSslSocket(this);
        // The handshake goes out once the TLS session stands.
        connect(socket, &QSslSocket::encrypted, this, &WebSocketClient::onConnected);
        // What leaves for the network, encrypted.
        connect(socket, &QSslSocket::encryptedBytesWritten, this, written);
        m_socket = socket;
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &WebSocketClient::onConnected);
    }
    m_socket->setReadBufferSize(m_limits.readBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &WebSocketClient::processInput);
    connect(m_socket, &QTcpSocket::bytesWritten, this, written);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // What the peer sent before it closed still counts.
        m_paused = false;
        processInput();
        if (m_state == State::open || m_state == State::closing)
            finish(QString());
        else
            finish(QStringLiteral("The connection closed before the WebSocket opened."));
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // disconnected() follows
        if (m_state == State::connecting || m_state == State::handshaking)
            finish(m_socket->errorString());
        else
            finish(QString());
    });
    connectWithLowDelay(*m_socket, request.host, request.port);
}

void WebSocketClient::onConnected()
{
    if (m_state != State::connecting)
        return;
    m_state = State::handshaking;
    m_socket->write(std::exchange(m_handshake, {}));
}

qint64 WebSocketClient::socketBytesToWrite() const
{
    if (!m_socket)
        return 0;
    // A TLS socket holds what it has encrypted apart.
    const auto* tls = qobject_cast<const QSslSocket*>(m_socket);
    return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

qint64 WebSocketClient::bytesToWrite() const
{
    qint64 waiting = m_outgoingFrameBytes;
    for (const Outgoing& message : m_outgoing)
        waiting += message.source ? message.source->bytesLeft() : 0;
    return socketBytesToWrite() + waiting;
}

void WebSocketClient::pause()
{
    m_paused = true;
}

void WebSocketClient::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    // From the event loop: the caller may be inside a message of this socket.
    QMetaObject::invokeMethod(this, &WebSocketClient::processInput, Qt::QueuedConnection);
}

void WebSocketClient::processInput()
{
    if (m_processing || !m_socket)
        return;
    m_processing = true;
    const QPointer<WebSocketClient> self(this);
    while (self && !m_paused && m_state != State::ended) {
        if (m_state == State::handshaking) {
            const HandshakeStep step = readHandshake();
            if (step == HandshakeStep::done)
                continue;
            if (step == HandshakeStep::stop)
                break;
        } else if (m_state == State::open || m_state == State::closing) {
            WebSocketFrames::Frame frame;
            QString error;
            const qsizetype used = WebSocketFrames::read(
                QByteArrayView(m_input).sliced(m_inputStart), false, m_limits.maxMessageBytes, &frame, &error);
            if (used < 0) {
                failProtocol(1002, error);
                break;
            }
            if (used > 0) {
                m_inputStart += used;
                if (!handleFrame(frame.payload, frame.opcode, frame.fin))
                    break;
                continue;
            }
        }
        // More input is needed.
        if (m_state == State::connecting || m_socket->bytesAvailable() <= 0)
            break;
        if (m_inputStart > 0) {
            m_input.remove(0, m_inputStart);
            m_inputStart = 0;
        }
        m_input += m_socket->read(std::min(kWebSocketReadPiece, m_socket->bytesAvailable()));
    }
    if (self)
        m_processing = false;
}

WebSocketClient::HandshakeStep WebSocketClient::readHandshake()
{
    const qsizetype end = m_input.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_input.size() <= m_limits.maxHandshakeBytes)
            return HandshakeStep::needMore;
        finish(QStringLiteral("The WebSocket handshake answer is too large."));
        return HandshakeStep::stop;
    }
    const QList<QByteArray> lines = m_input.first(end).split('\n');
    m_input.remove(0, end + 4);
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.value(0) != "HTTP/1.1" || status.value(1) != "101") {
        finish(QStringLiteral("The server refused the WebSocket (%1).")
                   .arg(QString::fromLatin1(lines.value(0).trimmed().left(100))));
        return HandshakeStep::stop;
    }
    if (!hasHeaderToken(headValue(lines, "upgrade"), "websocket")
        || !hasHeaderToken(headValue(lines, "connection"), "upgrade")
        || headValue(lines, "sec-websocket-accept") != WebSocketFrames::acceptKey(m_key)) {
        finish(QStringLiteral("The server's WebSocket handshake is not valid."));
        return HandshakeStep::stop;
    }
    const QString protocol = QString::fromLatin1(headValue(lines, "sec-websocket-protocol"));
    if (!protocol.isEmpty() && !m_offered.contains(protocol)) {
        finish(QStringLiteral("The server chose a WebSocket subprotocol that was not offered."));
        return HandshakeStep::stop;
    }
    m_subprotocol = protocol;
    m_state = State::open;
    const QPointer<WebSocketClient> self(this);
    Q_EMIT connected();
    return self && m_state == State::open ? HandshakeStep::done : HandshakeStep::stop;
}

bool WebSocketClient::handleFrame(const QByteArray& payload, quint8 opcode, bool fin)
{
    switch (opcode) {
    case WebSocketFrames::ping:
        sendFrame(WebSocketFrames::pong, payload);
        return true;
    case WebSocketFrames::pong:
        return true;
    case WebSocketFrames::close: {
        if (payload.size() >= 2) {
            m_closeCode = qFromBigEndian<quint16>(payload.constData());
            m_closeReason = QString::fromUtf8(payload.sliced(2));
        }
        if (!m_sentClose) {
            // Confirmed with the peer's own code.
            sendFrame(WebSocketFrames::close, payload.left(2));
            m_sentClose = true;
        }
        m_state = State::closing;
        m_socket->disconnectFromHost();
        m_closeTimer.start(kWebSocketCloseGrace);
        return false;
    }
    case WebSocketFrames::continuation:
        if (m_messageOpcode == 0) {
            failProtocol(1002, QStringLiteral("A WebSocket continuation frame without a message."));
            return false;
        }
        break;
    default:
        if (m_messageOpcode != 0) {
            failProtocol(1002, QStringLiteral("A WebSocket message began inside another."));
            return false;
        }
        m_messageOpcode = opcode;
        break;
    }
    if (m_message.size() + payload.size() > m_limits.maxMessageBytes) {
        failProtocol(
            1009, QStringLiteral("A WebSocket message is larger than %1 bytes.").arg(m_limits.maxMessageBytes));
        return false;
    }
    if (m_message.isEmpty())
        m_message = payload;
    else
        m_message += payload;
    return !fin || deliver();
}

bool WebSocketClient::deliver()
{
    const QByteArray message = std::exchange(m_message, {});
    const quint8 opcode = std::exchange(m_messageOpcode, 0);
    const QPointer<WebSocketClient> self(this);
    if (opcode == WebSocketFrames::text) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(message);
        if (decoder.hasError()) {
            failProtocol(1007, QStringLiteral("A WebSocket text message is not valid UTF-8."));
            return false;
        }
        Q_EMIT textMessageReceived(text);
    } else {
        Q_EMIT binaryMessageReceived(message);
    }
    return self && m_state == State::open;
}

bool WebSocketClient::sendText(const QString& message)
{
    return m_state == State::open && sendMessage(WebSocketFrames::text, message.toUtf8());
}

bool WebSocketClient::sendTextUtf8(QByteArrayView message)
{
    return m_state == State::open && sendMessage(WebSocketFrames::text, message);
}

bool WebSocketClient::sendBinary(const QByteArray& message)
{
    return m_state == State::open && sendMessage(WebSocketFrames::binary, message);
}

bool WebSocketClient::sendText(std::unique_ptr<MessageSource> message)
{
    if (m_state != State::open || !m_socket || m_sentClose)
        return false;
    m_outgoing.push_back(Outgoing { {}, std::move(message), false });
    writeWaiting();
    return true;
}

bool WebSocketClient::sendFrame(quint8 opcode, QByteArrayView payload)
{
    if (!m_socket || m_sentClose)
        return false;
    return m_socket->write(WebSocketFrames::encode(opcode, payload, true)) >= 0;
}

bool WebSocketClient::sendMessage(quint8 opcode, QByteArrayView payload)
{
    if (m_outgoing.empty())
        return sendFrame(opcode, payload);
    if (!m_socket || m_sentClose)
        return false;
    // Behind a message that is still being sent: its frames must not be
    // interleaved with another message's.
    QByteArray frame = WebSocketFrames::encode(opcode, payload, true);
    m_outgoingFrameBytes += frame.size();
    m_outgoing.push_back(Outgoing { std::move(frame), nullptr, false });
    return true;
}

void WebSocketClient::writeWaiting()
{
    if (m_writingWaiting)
        return;
    m_writingWaiting = true;
    while (!m_outgoing.empty() && m_socket && !m_sentClose && socketBytesToWrite() < kWebSocketWriteRoom) {
        Outgoing& message = m_outgoing.front();
        if (!message.source) {
            m_outgoingFrameBytes -= message.frame.size();
            const QByteArray frame = std::move(message.frame);
            m_outgoing.pop_front();
            m_socket->write(frame);
            continue;
        }
        const QByteArray piece = message.source->next(kWebSocketSourcePiece);
        const bool last = message.source->bytesLeft() <= 0;
        m_socket->write(WebSocketFrames::encode(
            message.begun ? WebSocketFrames::continuation : WebSocketFrames::text, piece, true, last));
        message.begun = true;
        if (last)
            m_outgoing.pop_front();
    }
    m_writingWaiting = false;
}

void WebSocketClient::failProtocol(quint16 code, const QString& reason)
{
    if (m_state == State::open && !m_sentClose) {
        char payload[2];
        qToBigEndian<quint16>(code, payload);
        sendFrame(WebSocketFrames::close, QByteArrayView(payload, 2));
        m_sentClose = true;
    }
    finish(reason, true);
}

void WebSocketClient::close()
{
    // What waits goes no more (a message cut short ends with the close).
    m_outgoing.clear();
    m_outgoingFrameBytes = 0;
    if (m_state == State::open) {
        char payload[2];
        qToBigEndian<quint16>(1000, payload);
        sendFrame(WebSocketFrames::close, QByteArrayView(payload, 2));
        m_sentClose = true;
        m_state = State::closing;
        m_socket->disconnectFromHost();
        m_closeTimer.start(kWebSocketCloseGrace);
    } else if (m_state != State::closing && m_state != State::ended) {
        finish(QStringLiteral("The WebSocket was closed before it opened."));
    }
}

void WebSocketClient::abort()
{
    m_state = State::ended;
    m_outgoing.clear();
    m_outgoingFrameBytes = 0;
    m_closeTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void WebSocketClient::finish(const QString& error, bool afterWriting)
{
    if (m_state == State::ended)
        return;
    m_state = State::ended;
    m_error = error;
    m_outgoing.clear();
    m_outgoingFrameBytes = 0;
    m_closeTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        // A close frame that says why goes out before the connection ends.
        if (afterWriting)
            m_socket->disconnectFromHost();
        else
            m_socket->abort();
    }
    Q_EMIT closed();
}

} // namespace corvane::net

#include "moc_web_socket_client.cpp"
