/*
 * Speaks the WebSocket protocol by hand on the raw socket so that the reading speed can be
 * controlled. upgrade() answers the handshake and starts a timer, and each tick readSome() takes a
 * limited number of bytes, cuts them into frames and passes messages to the callbacks or the kept
 * list. In the other direction, large texts are queued and written piece by piece as the socket
 * drains.
 */
#include "throttled_gateway.h"

#include "net/web_socket_frames.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

namespace corvane::testing {

ThrottledGateway::ThrottledGateway()
{
    m_peer.handler().upgrade
        = [this](const net::HttpRequest& request, QTcpSocket* socket) { upgrade(request, socket); };
    // With the default of 256 KiB per tick, this allows at most about 50 MiB per second.
    m_tick.setInterval(std::chrono::milliseconds(5));
    connect(&m_tick, &QTimer::timeout, this, &ThrottledGateway::readSome);
}

ThrottledGateway::~ThrottledGateway() = default;

QString ThrottledGateway::baseUrl() const
{
    return m_peer.baseUrl().toString();
}

void ThrottledGateway::setRate(qint64 bytesPerTick, std::chrono::milliseconds tick)
{
    m_bytesPerTick = bytesPerTick;
    m_tick.setInterval(tick);
    // The socket's own buffer has to shrink or grow with the rate. Unlimited, it would take
    // everything from the system at once, and the sender would never feel the slow reader.
    if (m_socket)
        m_socket->setReadBufferSize(bytesPerTick);
}

void ThrottledGateway::setReading(bool reading)
{
    m_reading = reading;
}

void ThrottledGateway::upgrade(const net::HttpRequest& request, QTcpSocket* socket)
{
    // The socket stands at the first byte of the request's head.
    const qint64 headEnd = socket->peek(64 * 1024).indexOf("\r\n\r\n");
    // The head is only peeked at, so it must end within the first 64 KiB that have arrived;
    // otherwise the answer is 400.
    if (headEnd < 0 || request.path != QLatin1String("/remote-development-tunnel")) {
        net::HttpServer::respondAndClose(socket, net::HttpResponse::text(400, QStringLiteral("no")));
        return;
    }
    // The 4 is the blank line's "\r\n\r\n". Bytes after it already belong to the first frames and
    // are left for readSome().
    socket->skip(headEnd + 4);
    // What the socket takes from the system ahead of the reader: one tick's
    // worth.
    socket->setReadBufferSize(m_bytesPerTick);
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: "
        + net::WebSocketFrames::acceptKey(request.header("sec-websocket-key")) + "\r\n" + m_upgradeHeaders + "\r\n");
    m_socket = socket;
    // Half-read input of an earlier connection must not run into the new one. Kept messages, the
    // byte counts and queued large texts carry over.
    m_input.clear();
    m_message.clear();
    m_closeReceived.reset();
    connect(socket, &QTcpSocket::bytesWritten, this, &ThrottledGateway::writeLargeText);
    m_tick.start();
}

void ThrottledGateway::sendRaw(const QByteArray& bytes)
{
    if (m_socket)
        m_socket->write(bytes);
}

// A text given before there is a connection stays queued; the bytesWritten signal for the
// handshake answer then starts it. Each text is a single frame, so send() and sendRaw() must wait
// until largeTextWritten() shows it complete, or their bytes land inside it.
void ThrottledGateway::sendLargeText(qint64 bytes, std::function<QByteArray(qint64, qint64)> piece)
{
    m_largeTexts.push_back(LargeText { bytes, -1, std::move(piece) });
    writeLargeText();
}

void ThrottledGateway::writeLargeText()
{
    constexpr qint64 piece = 64 * 1024;
    // Tops the socket up only while less than 64 KiB wait in it, which bounds memory however long
    // the text is. A text of 70000 bytes goes out as a head and pieces of 65536 and 4464 bytes.
    while (m_socket && !m_largeTexts.empty() && m_socket->bytesToWrite() < piece) {
        LargeText& text = m_largeTexts.front();
        if (text.at < 0) {
            // Frame head: the final-frame bit with the text opcode, then 127, which announces a
            // 64-bit big-endian length in the next 8 bytes. The mask bit stays clear, as servers
            // send unmasked.
            QByteArray head(10, Qt::Uninitialized);
            head[0] = char(0x80 | net::WebSocketFrames::text);
            head[1] = char(127);
            qToBigEndian<quint64>(quint64(text.bytes), head.data() + 2);
            m_socket->write(head);
            text.at = 0;
        }
        const qint64 length = std::min(piece, text.bytes - text.at);
        m_socket->write(text.piece(text.at, length));
        text.at += length;
        m_largeWritten += length;
        if (text.at == text.bytes)
            m_largeTexts.pop_front();
    }
}

bool ThrottledGateway::waitForConnection(int timeoutMs)
{
    // Passes at once if a socket is already there.
    return QTest::qWaitFor([this] { return !m_socket.isNull(); }, timeoutMs);
}

void ThrottledGateway::send(const QJsonObject& message)
{
    if (m_socket)
        m_socket->write(net::WebSocketFrames::encode(
            net::WebSocketFrames::text, QJsonDocument(message).toJson(QJsonDocument::Compact), false));
}

void ThrottledGateway::readSome()
{
    if (!m_socket || !m_reading || m_socket->bytesAvailable() == 0)
        return;
    const QByteArray bytes = m_socket->read(std::min(m_bytesPerTick, m_socket->bytesAvailable()));
    m_bytesRead += bytes.size();
    m_input += bytes;
    qsizetype start = 0;
    while (true) {
        net::WebSocketFrames::Frame frame;
        QString error;
        const qsizetype used = net::WebSocketFrames::read(
            QByteArrayView(m_input).sliced(start), true, qint64(256) * 1024 * 1024, &frame, &error);
        if (used < 0)
            qFatal("ThrottledGateway: %s", qPrintable(error));
        // The rest is an incomplete frame; it stays in m_input until later ticks bring more.
        if (used == 0)
            break;
        start += used;
        if (frame.opcode == net::WebSocketFrames::close && !m_closeReceived) {
            // Answered as a server does: its own close, then the end.
            m_closeReceived = frame.payload;
            // The first two payload bytes are the close code, which is sent back without the
            // reason text. A close without payload gets an empty one in return.
            m_socket->write(net::WebSocketFrames::encode(net::WebSocketFrames::close, frame.payload.left(2), false));
            m_socket->disconnectFromHost();
            break;
        }
        // Control frames may come between the fragments of a message, so they must not reach the
        // text below.
        if (frame.opcode >= net::WebSocketFrames::close)
            continue;
        if (onMessageText) {
            onMessageText(frame.payload, frame.fin);
            continue;
        }
        // Fragments add up here until the one with fin set completes the message.
        m_message += frame.payload;
        if (!frame.fin)
            continue;
        const QByteArray text = std::exchange(m_message, {});
        const QJsonObject message = QJsonDocument::fromJson(text).object();
        if (text.size() <= kLargestKeptBytes
            && message.value(QStringLiteral("type")).toString() != QLatin1String("ws_frame"))
            m_kept.append(message);
        if (onMessage)
            onMessage(message);
    }
    // Removed once after the loop, so the remaining bytes are not moved for every frame.
    m_input.remove(0, start);
}

QJsonObject ThrottledGateway::waitForMessage(const QString& type, const QString& id, int timeoutMs)
{
    QJsonObject found;
    const auto look = [&] {
        for (qsizetype i = 0; i < m_kept.size(); ++i) {
            const QJsonObject& message = m_kept.at(i);
            if (message.value(QStringLiteral("type")).toString() == type
                && (id.isEmpty() || message.value(QStringLiteral("id")).toString() == id)) {
                // Taking it out of the list means each kept message is returned once; those that
                // do not match stay for later waits.
                found = m_kept.takeAt(i);
                return true;
            }
        }
        return false;
    };
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(look, timeoutMs);
    return found;
}

} // namespace corvane::testing

#include "moc_throttled_gateway.cpp"
