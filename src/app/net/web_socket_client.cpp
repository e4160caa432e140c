#include "web_socket_client.h"

#include "head_writer.h"
#include "header_tokens.h"
#include "header_validation.h"
#include "http_request.h"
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

// Frame heads (and the small frames behind them) are taken from the socket
// in pieces of this size; a payload goes from the socket into its message.
constexpr qint64 kWebSocketReadPiece = 16 * 1024;
// A message is put together in pieces of at most this size.
constexpr qint64 kWebSocketMessagePiece = 256 * 1024;
// A close that the peer does not complete is cut after this long.
constexpr std::chrono::milliseconds kWebSocketCloseGrace { 5000 };
// A close frame that says why the connection fails goes out within this
// long.
constexpr std::chrono::milliseconds kWebSocketFailureGrace { 2000 };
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

// Whether a header of that name with a value stands in a raw head.
bool hasHeaderValue(const QList<QByteArray>& lines, QByteArrayView name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0
            && !line.mid(colon + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

// The bytes of the request head at the socket's start, through its empty
// line (the server's parser has taken it, CRLF or bare LF); 0 when the
// socket does not hold it whole.
qsizetype requestHeadBytes(QTcpSocket& socket)
{
    constexpr qint64 maxHeadBytes = 1024 * 1024;
    const QByteArray data = socket.peek(std::min(socket.bytesAvailable(), maxHeadBytes));
    for (qsizetype at = data.indexOf('\n'); at >= 0 && at + 1 < data.size(); at = data.indexOf('\n', at + 1)) {
        if (data.at(at + 1) == '\n')
            return at + 2;
        if (data.at(at + 1) == '\r' && at + 2 < data.size() && data.at(at + 2) == '\n')
            return at + 3;
    }
    return 0;
}

// The socket of a connection that fails, with a close frame that says why
// on its way: it lets the frame go out and waits for the peer to end the
// connection (its answer to the close), reading and dropping whatever else
// comes, so that the system does not answer the peer with a reset that
// throws the frame away; then, or after the grace time, it goes. It no
// longer belongs to the client, which may be let go of at once.
void letCloseGoOut(QTcpSocket* socket)
{
    socket->setParent(nullptr);
    socket->setReadBufferSize(0);
    const auto drop = [socket] { socket->skip(socket->bytesAvailable()); };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, drop);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    QTimer::singleShot(kWebSocketFailureGrace, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    drop();
    if (socket->state() != QAbstractSocket::ConnectedState)
        socket->deleteLater();
}

} // namespace

WebSocketClient::WebSocketClient(QObject* parent)
    : WebSocketClient(Limits {}, parent)
{
}

WebSocketClient::WebSocketClient(Limits limits, QObject* parent)
    : QObject(parent)
    , m_limits(std::move(limits))
    , m_gathered(m_limits.gatheredBytes)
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

    if (request.tls) {
        auto* socket = new QSslSocket(this);
        // The handshake goes out once the TLS session stands.
        connect(socket, &QSslSocket::encrypted, this, &WebSocketClient::onConnected);
        m_socket = socket;
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &WebSocketClient::onConnected);
    }
    watchSocket();
    connectWithLowDelay(*m_socket, request.host, request.port);
}

bool WebSocketClient::accept(QTcpSocket* socket, const HttpRequest& request, const QString& subprotocol)
{
    if (m_state != State::idle || !socket)
        return false;
    const QByteArray key = request.header("sec-websocket-key").trimmed();
    const auto decodedKey = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodedKey || decodedKey.decoded.size() != 16 || request.header("sec-websocket-version").trimmed() != "13")
        return false;
    const qsizetype headBytes = requestHeadBytes(*socket);
    if (headBytes <= 0)
        return false;
    socket->skip(headBytes);
    m_server = true;
    m_state = State::open;
    m_subprotocol = subprotocol;
    socket->setParent(this);
    m_socket = socket;
    watchSocket();
    HeadWriter head(256);
    head << "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: "
         << WebSocketFrames::acceptKey(key) << "\r\n";
    if (!subprotocol.isEmpty())
        head << "Sec-WebSocket-Protocol: " << subprotocol.toLatin1() << "\r\n";
    head << "\r\n";
    m_socket->write(head.take());
    // Frames the peer sent right behind its request.
    QMetaObject::invokeMethod(this, &WebSocketClient::processInput, Qt::QueuedConnection);
    return true;
}

void WebSocketClient::watchSocket()
{
    const auto written = [this](qint64 bytes) {
        writeWaiting();
        Q_EMIT bytesWritten(bytes);
    };
    if (auto* tls = qobject_cast<QSslSocket*>(m_socket))
        // What leaves for the network, encrypted.
        connect(tls, &QSslSocket::encryptedBytesWritten, this, written);
    m_socket->setReadBufferSize(m_paused ? m_limits.pausedReadBufferBytes : m_limits.readBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &WebSocketClient::processInput);
    connect(m_socket, &QTcpSocket::bytesWritten, this, written);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // What the peer sent before it closed still counts.
        m_paused = false;
        const QPointer<WebSocketClient> self(this);
        processInput();
        if (!self)
            return;
        if (m_state == State::closing)
            finish(QString());
        else if (m_state == State::open)
            finish(QStringLiteral("The WebSocket connection ended without a close frame."));
        else
            finish(QStringLiteral("The connection closed before the WebSocket opened."));
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // disconnected() follows
        if (m_state == State::closing)
            finish(QString());
        else if (m_state == State::open)
            finish(QStringLiteral("The WebSocket connection failed: ") + m_socket->errorString());
        else
            finish(m_socket->errorString());
    });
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
    if (m_paused)
        return;
    m_paused = true;
    // The socket takes little more from the network: the peer waits.
    if (m_socket)
        m_socket->setReadBufferSize(m_limits.pausedReadBufferBytes);
}

void WebSocketClient::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_socket)
        m_socket->setReadBufferSize(m_limits.readBufferBytes);
    // From the event loop: the caller may be inside a message of this socket.
    QMetaObject::invokeMethod(this, &WebSocketClient::processInput, Qt::QueuedConnection);
}

void WebSocketClient::setReadBufferBytes(qint64 bytes)
{
    bytes = std::max(bytes, m_limits.pausedReadBufferBytes);
    if (bytes == m_limits.readBufferBytes)
        return;
    m_limits.readBufferBytes = bytes;
    if (m_socket && !m_paused)
        m_socket->setReadBufferSize(bytes);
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
            if (m_frame) {
                if (!takePayload())
                    break;
                if (m_frameLeft > 0)
                    break; // until more arrives
                if (!endFrame())
                    break;
                continue;
            }
            WebSocketFrames::Header header;
            QString error;
            bool tooLarge = false;
            const qsizetype used = WebSocketFrames::readHeader(QByteArrayView(m_input).sliced(m_inputStart), m_server,
                m_limits.maxMessageBytes, &header, &error, &tooLarge);
            if (used < 0) {
                failProtocol(tooLarge ? 1009 : 1002, error);
                break;
            }
            if (used > 0) {
                m_inputStart += used;
                if (!beginFrame(header))
                    break;
                continue;
            }
        }
        // More input is needed for a head.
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
    // None is offered: frames the client could not read would follow.
    if (hasHeaderValue(lines, "sec-websocket-extensions")) {
        finish(QStringLiteral("The server chose a WebSocket extension that was not offered."));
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

bool WebSocketClient::beginFrame(const WebSocketFrames::Header& header)
{
    switch (header.opcode) {
    case WebSocketFrames::ping:
    case WebSocketFrames::pong:
    case WebSocketFrames::close:
        break;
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
        m_messageOpcode = header.opcode;
        break;
    }
    if (header.opcode < WebSocketFrames::close && messageBytes() + header.length > m_limits.maxMessageBytes) {
        failProtocol(
            1009, QStringLiteral("A WebSocket message is larger than %1 bytes.").arg(m_limits.maxMessageBytes));
        return false;
    }
    m_frame = header;
    m_frameLeft = header.length;
    return true;
}

bool WebSocketClient::takePayload()
{
    const bool control = m_frame->opcode >= WebSocketFrames::close;
    // After the client's own close, messages are read and dropped.
    const bool dropped = !control && m_state != State::open;
    while (m_frameLeft > 0) {
        // What the input holds first, then straight from the socket.
        const qint64 inInput = std::min<qint64>(m_input.size() - m_inputStart, m_frameLeft);
        qint64 bytes = inInput > 0 ? inInput : std::min(m_socket->bytesAvailable(), m_frameLeft);
        if (bytes <= 0)
            return true;
        if (dropped) {
            m_inputStart += qsizetype(inInput);
            m_frameLeft -= inInput > 0 ? inInput : m_socket->skip(bytes);
            continue;
        }
        // A message goes into pieces of a fixed size (the last frame's
        // last piece no larger than the rest of the frame), whatever the
        // size of its frames; a piece counts against the budget whole,
        // before it is taken. A message of one frame goes into one block of
        // its size instead, counted a piece at a time: it is never copied
        // into one block at its end (which held it twice at once), and the
        // block takes memory only as its bytes come.
        if (!control && m_piece.size() == m_pieceBytes) {
            if (m_piece.isEmpty()) {
                m_oneBlock = m_message.isEmpty() && m_frame->fin;
                m_piece.reserve(qsizetype(m_oneBlock ? m_frameLeft : kWebSocketMessagePiece));
            }
            m_pieceBytes += qsizetype(m_frame->fin ? std::min(kWebSocketMessagePiece, m_frameLeft) : kWebSocketMessagePiece);
            if (!gather(m_message.size() + m_pieceBytes))
                return false;
        }
        if (!control)
            bytes = std::min<qint64>(bytes, m_pieceBytes - m_piece.size());
        QByteArray& payload = control ? m_control : m_piece;
        const qsizetype at = payload.size();
        if (inInput > 0) {
            payload.append(m_input.constData() + m_inputStart, qsizetype(bytes));
            m_inputStart += qsizetype(bytes);
        } else {
            payload.resize(at + qsizetype(bytes));
            payload.resize(at + qsizetype(std::max<qint64>(m_socket->read(payload.data() + at, bytes), 0)));
        }
        const qsizetype taken = payload.size() - at;
        if (m_frame->masked)
            WebSocketFrames::applyMask(payload.data() + at, taken, m_frame->maskKey, m_frame->length - m_frameLeft);
        m_frameLeft -= taken;
        if (!control && !m_oneBlock && m_piece.size() == m_pieceBytes)
            takePiece();
        if (taken == 0)
            return true;
    }
    return true;
}

qint64 WebSocketClient::messageBytes() const
{
    return m_message.size() + m_piece.size();
}

bool WebSocketClient::gather(qint64 messageBytes)
{
    if (m_gathered.tryHold(std::max<qint64>(0, messageBytes - m_limits.bytesOutsideBudget), m_limits.maxGatheredBytes))
        return true;
    failProtocol(1009,
        QStringLiteral("The WebSocket messages under way are larger than %1 bytes together.")
            .arg(m_limits.maxGatheredBytes));
    return false;
}

bool WebSocketClient::endFrame()
{
    const WebSocketFrames::Header header = *std::exchange(m_frame, std::nullopt);
    if (header.opcode >= WebSocketFrames::close)
        return handleControlFrame(header.opcode, std::exchange(m_control, {}));
    if (!header.fin)
        return true;
    if (m_state != State::open) {
        m_messageOpcode = 0;
        return true;
    }
    return deliver();
}

bool WebSocketClient::handleControlFrame(quint8 opcode, const QByteArray& payload)
{
    if (opcode == WebSocketFrames::ping) {
        sendFrame(WebSocketFrames::pong, payload);
        return true;
    }
    if (opcode == WebSocketFrames::pong)
        return true;
    // A close frame: no payload, or a code that may be sent and a reason in
    // UTF-8.
    if (payload.size() == 1) {
        failProtocol(1002, QStringLiteral("A WebSocket close frame of one byte."));
        return false;
    }
    if (payload.size() >= 2) {
        const quint16 code = qFromBigEndian<quint16>(payload.constData());
        if (!WebSocketFrames::isValidCloseCode(code)) {
            failProtocol(1002, QStringLiteral("A WebSocket close frame with the close code %1.").arg(code));
            return false;
        }
        const QByteArrayView reason = QByteArrayView(payload).sliced(2);
        if (!reason.isValidUtf8()) {
            failProtocol(1007, QStringLiteral("A WebSocket close reason that is not valid UTF-8."));
            return false;
        }
        m_closeCode = code;
        m_closeReason = QString::fromUtf8(reason);
    }
    if (!m_sentClose) {
        // Confirmed with the peer's own code.
        sendFrame(WebSocketFrames::close, payload.left(2));
        m_sentClose = true;
    }
    // Both sides have sent their close: the connection ends.
    m_state = State::closing;
    m_socket->disconnectFromHost();
    m_closeTimer.start(kWebSocketCloseGrace);
    return false;
}

void WebSocketClient::takePiece()
{
    m_message.append(std::exchange(m_piece, {}));
    m_pieceBytes = 0;
    m_oneBlock = false;
}

bool WebSocketClient::deliver()
{
    takePiece();
    QByteArray message = m_message.takeAll();
    const quint8 opcode = std::exchange(m_messageOpcode, 0);
    m_gathered.release();
    const QPointer<WebSocketClient> self(this);
    if (opcode == WebSocketFrames::text) {
        if (!message.isValidUtf8()) {
            failProtocol(1007, QStringLiteral("A WebSocket text message is not valid UTF-8."));
            return false;
        }
        if (m_textReceiver) {
            // A copy of the receiver: it may let go of this client.
            const TextReceiver receiver = m_textReceiver;
            receiver(std::move(message));
        } else {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
            const QString text = decoder.decode(std::exchange(message, {}));
            Q_EMIT textMessageReceived(text);
        }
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
    return m_socket->write(WebSocketFrames::encode(opcode, payload, !m_server)) >= 0;
}

bool WebSocketClient::sendMessage(quint8 opcode, QByteArrayView payload)
{
    if (m_outgoing.empty())
        return sendFrame(opcode, payload);
    if (!m_socket || m_sentClose)
        return false;
    // Behind a message that is still being sent: its frames must not be
    // interleaved with another message's.
    QByteArray frame = WebSocketFrames::encode(opcode, payload, !m_server);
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
            message.begun ? WebSocketFrames::continuation : WebSocketFrames::text, piece, !m_server, last));
        message.begun = true;
        if (last)
            m_outgoing.pop_front();
    }
    m_writingWaiting = false;
}

bool WebSocketClient::sendClose(quint16 code)
{
    char payload[2];
    qToBigEndian<quint16>(code, payload);
    return sendFrame(WebSocketFrames::close, QByteArrayView(payload, 2));
}

void WebSocketClient::failProtocol(quint16 code, const QString& reason)
{
    if (m_state == State::open && !m_sentClose) {
        sendClose(code);
        m_sentClose = true;
    }
    finish(reason, true);
}

void WebSocketClient::close()
{
    // What waits goes no more (a message cut short ends with the close).
    m_outgoing.clear();
    m_outgoingFrameBytes = 0;
    dropMessage();
    if (m_state == State::open) {
        sendClose(1000);
        m_sentClose = true;
        m_state = State::closing;
        // The peer answers with its close, then ends the connection: read
        // on until then, paused or not (messages are dropped).
        m_closeTimer.start(kWebSocketCloseGrace);
        if (m_paused) {
            m_paused = false;
            m_socket->setReadBufferSize(m_limits.readBufferBytes);
        }
        QMetaObject::invokeMethod(this, &WebSocketClient::processInput, Qt::QueuedConnection);
    } else if (m_state != State::closing && m_state != State::ended) {
        finish(QStringLiteral("The WebSocket was closed before it opened."));
    }
}

void WebSocketClient::abort()
{
    end(false);
}

void WebSocketClient::goAway()
{
    if (m_state == State::open && !m_sentClose) {
        // Out to the system at once: the event loop may not run again (the
        // app quits).
        if (sendClose(1001))
            m_socket->flush();
        m_sentClose = true;
    }
    end(m_sentClose && (m_state == State::open || m_state == State::closing));
}

void WebSocketClient::dropMessage()
{
    m_message.clear();
    m_piece = QByteArray();
    m_pieceBytes = 0;
    m_oneBlock = false;
    m_gathered.release();
}

void WebSocketClient::finish(const QString& error, bool afterWriting)
{
    if (m_state == State::ended)
        return;
    m_error = error;
    end(afterWriting);
    Q_EMIT closed();
}

void WebSocketClient::end(bool afterWriting)
{
    m_state = State::ended;
    m_outgoing.clear();
    m_outgoingFrameBytes = 0;
    dropMessage();
    m_closeTimer.stop();
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    // A close frame that says why goes out before the connection ends,
    // whatever becomes of this client.
    if (afterWriting)
        letCloseGoOut(std::exchange(m_socket, nullptr));
    else
        m_socket->abort();
}

} // namespace corvane::net

#include "moc_web_socket_client.cpp"
