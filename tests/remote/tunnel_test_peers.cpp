/*
 * Produces both ends of the tunnel tests' traffic and checks it without holding large bodies
 * whole. FakeAgent records upgrades, then refuses, stalls or echoes them. NumberedAnswerBody
 * writes pieces whose content follows from the answer's and the piece's number, and
 * NumberedReplyCheck makes the same pieces again to compare them with what feed() receives.
 * UploadMessage derives a range of an upload from its offset, and routeUploads answers with the
 * hash that bodyHash() gives for the same bytes. Settings reach a child process through one table
 * that serves both directions. The producers wait for room through Qt signals, so an event loop
 * must run.
 */
#include "tunnel_test_peers.h"

#include "net/http_response.h"
#include "net/http_server.h"
#include "net/web_socket_frames.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtEndian>

namespace corvane::testing {

using namespace std::chrono_literals;
using net::HttpRequest;
using net::HttpResponse;

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray unbase64(const QJsonValue& value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

remote::DeveloperComputerRegistration registration(const QString& id, const QString& token)
{
    remote::DeveloperComputerRegistration result;
    result.id = id;
    result.agentToken = token;
    return result;
}

remote::RemoteDevelopmentTunnelService::Settings shortSettings(quint16 localPort)
{
    remote::RemoteDevelopmentTunnelService::Settings settings;
    settings.localPort = localPort;
    settings.second = 10ms;
    settings.connectTimeout = 2s;
    settings.replayHeadTimeout = 30s;
    settings.replayBodyIdleTimeout = 30s;
    settings.localConnectTimeout = 1s;
    return settings;
}

void useStreamMarks(remote::RemoteDevelopmentTunnelService::Settings& settings, qint64 mib)
{
    // With 64 the marks become 1 MiB and 256 KiB; from 256 on both stay as they came in.
    if (mib < 256) {
        settings.highWaterBytes = 1024 * 1024;
        settings.lowWaterBytes = 256 * 1024;
    }
}

namespace {

using TunnelSettings = remote::RemoteDevelopmentTunnelService::Settings;

// A setting the tunnel's child process takes, by name.
struct NamedSetting {
    QLatin1String name;
    std::function<qint64(const TunnelSettings&)> get;
    std::function<void(TunnelSettings&, qint64)> set;
};

// Wraps a settings member as a getter and a setter over qint64, so that one list can hold members
// of different types. Durations pass as their count of milliseconds (2s as 2000); other values are
// cast, so a number must fit the member's type.
template <typename Value> NamedSetting named(const char* name, Value TunnelSettings::*member)
{
    // Decided at compile time: a duration does not convert to qint64, so the other branch would
    // not compile for it.
    if constexpr (std::is_same_v<Value, std::chrono::milliseconds>)
        return { QLatin1String(name), [member](const TunnelSettings& s) { return qint64((s.*member).count()); },
            [member](TunnelSettings& s, qint64 value) { s.*member = std::chrono::milliseconds(value); } };
    else
        return { QLatin1String(name), [member](const TunnelSettings& s) { return qint64(s.*member); },
            [member](TunnelSettings& s, qint64 value) { s.*member = Value(value); } };
}

// The writer and the reader of the arguments both go through this list; a setting missing from it
// would silently keep its default in the child.
const QList<NamedSetting>& namedSettings()
{
    static const QList<NamedSetting> settings {
        named("second", &TunnelSettings::second),
        named("connectTimeout", &TunnelSettings::connectTimeout),
        named("replayHeadTimeout", &TunnelSettings::replayHeadTimeout),
        named("replayBodyIdleTimeout", &TunnelSettings::replayBodyIdleTimeout),
        named("maxReplayBodyBytes", &TunnelSettings::maxReplayBodyBytes),
        named("localConnectTimeout", &TunnelSettings::localConnectTimeout),
        named("maxQueuedFrameBytes", &TunnelSettings::maxQueuedFrameBytes),
        named("maxMessageBytes", &TunnelSettings::maxMessageBytes),
        named("highWaterBytes", &TunnelSettings::highWaterBytes),
        named("lowWaterBytes", &TunnelSettings::lowWaterBytes),
        named("maxReplaysUnderWay", &TunnelSettings::maxReplaysUnderWay),
        named("maxHeldBodyBytes", &TunnelSettings::maxHeldBodyBytes),
    };
    return settings;
}

} // namespace

QStringList tunnelSettingsArguments(const TunnelSettings& settings)
{
    QStringList arguments;
    for (const NamedSetting& setting : namedSettings())
        arguments.append(setting.name + QLatin1Char('=') + QString::number(setting.get(settings)));
    return arguments;
}

// Starts from the defaults, which settings not named keep; of a repeated name the last value
// counts. "highWaterBytes=1048576" is split at the first '='. A missing '=' or a value that is not
// a whole number gives nullopt too.
std::optional<TunnelSettings> tunnelSettingsFromArguments(const QStringList& arguments, quint16 localPort)
{
    TunnelSettings settings;
    settings.localPort = localPort;
    for (const QString& argument : arguments) {
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        bool number = false;
        const qint64 value = argument.section(QLatin1Char('='), 1).toLongLong(&number);
        // Each call returns the same static list, so iterators from separate calls may be
        // compared.
        const auto found = std::find_if(namedSettings().cbegin(), namedSettings().cend(),
            [&name](const NamedSetting& setting) { return name == setting.name; });
        if (!number || found == namedSettings().cend())
            return std::nullopt;
        found->set(settings, value);
    }
    return settings;
}

FakeAgent::FakeAgent()
    : m_sockets(QStringLiteral("fake-agent"), QWebSocketServer::NonSecureMode)
{
    peer.handler().upgrade = [this](const HttpRequest& request, QTcpSocket* socket) {
        // Recorded before the path is looked at, so refused and stalled upgrades are in the list
        // too.
        upgrades.append(request);
        if (request.path == QLatin1String("/refused"))
            net::HttpServer::respondAndClose(socket, HttpResponse::text(403, QStringLiteral("no")));
        else if (request.path == QLatin1String("/stalled"))
            stall(request, socket);
        else
            m_sockets.handleConnection(socket);
    };
    connect(&m_sockets, &QWebSocketServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QWebSocket* socket = m_sockets.nextPendingConnection()) {
            socket->setParent(this);
            sockets.append(socket);
            connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString& text) {
                // "stream 1048576 65536" makes 16 messages; text of another form is echoed.
                const QStringList words = text.split(QLatin1Char(' '));
                if (words.size() == 3 && words.first() == QLatin1String("stream"))
                    stream(socket, words.at(1).toLongLong(), words.at(2).toLongLong());
                else
                    socket->sendTextMessage(text);
            });
            connect(socket, &QWebSocket::binaryMessageReceived, socket,
                [socket](const QByteArray& bytes) { socket->sendBinaryMessage(bytes); });
            // Once the socket is deleted its QPointer in sockets is null, which openSockets()
            // allows for.
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// Each message carries its number in its first 8 bytes, so piece must be at least 8.
void FakeAgent::stream(QWebSocket* socket, qint64 total, qint64 piece)
{
    // Shared, because the connection below keeps a copy of the lambda and both copies must go on
    // from the same count.
    const auto own = std::make_shared<qint64>(0);
    const auto produce = [this, socket, total, piece, own] {
        // Leaves off once standInRoom bytes wait unsent; bytesWritten then resumes it at the next
        // message. The fill letter follows the number: message 27 is filled with 'b' (27 % 26 =
        // 1).
        while (*own < total && socket->bytesToWrite() < standInRoom) {
            QByteArray message(piece, char('a' + *own / piece % 26));
            qToBigEndian<qint64>(*own / piece, message.data());
            socket->sendBinaryMessage(message);
            *own += piece;
            streamed += piece;
        }
    };
    connect(socket, &QWebSocket::bytesWritten, socket, produce);
    // The first call has to be made by hand: bytesWritten comes only after something was written.
    produce();
}

// Answers the WebSocket handshake by hand on the bare socket, so that no QWebSocket is there to
// read the frames.
void FakeAgent::stall(const HttpRequest& request, QTcpSocket* socket)
{
    socket->setParent(this);
    // The head, when it is still in the socket.
    if (socket->peek(4) == "GET ") {
        while (socket->canReadLine()) {
            if (socket->readLine().trimmed().isEmpty())
                break;
        }
    }
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: "
        + net::WebSocketFrames::acceptKey(request.header("sec-websocket-key")) + "\r\n\r\n");
    stalled.append(socket);
    // An upgrade that arrives after readStalled() is read from at once.
    if (m_readingStalled) {
        readFrom(socket);
        return;
    }
    // A little is taken from the system, then nothing: the app's writes wait.
    socket->setReadBufferSize(4096);
}

void FakeAgent::readStalled()
{
    m_readingStalled = true;
    for (const QPointer<QTcpSocket>& socket : std::as_const(stalled)) {
        if (socket)
            readFrom(socket);
    }
}

void FakeAgent::readFrom(QTcpSocket* socket)
{
    // Zero lifts the limit that stall() set.
    socket->setReadBufferSize(0);
    const auto drop = [this, socket] { stalledBytesRead += socket->skip(socket->bytesAvailable()); };
    connect(socket, &QTcpSocket::readyRead, this, drop);
    // Takes what is buffered already, for which no further readyRead need come.
    drop();
}

int FakeAgent::openSockets() const
{
    int count = 0;
    for (const QPointer<QWebSocket>& socket : sockets)
        count += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return count;
}

// Deletes itself when the stream is cancelled or the last byte is written, so it must be made with
// new. It adds to handedOn until then, so that counter must outlive it.
NumberedAnswerBody::NumberedAnswerBody(
    std::shared_ptr<net::HttpBodyStream> stream, qint32 answer, qint64 bytes, qint64* handedOn)
    : m_stream(std::move(stream))
    , m_answer(answer)
    , m_left(bytes)
    , m_handedOn(handedOn)
{
    connect(m_stream.get(), &net::HttpBodyStream::drained, this, &NumberedAnswerBody::produce);
    connect(m_stream.get(), &net::HttpBodyStream::cancelled, this, &QObject::deleteLater);
    // Queued, so that nothing is written before control is back in the event loop.
    QMetaObject::invokeMethod(this, &NumberedAnswerBody::produce, Qt::QueuedConnection);
}

// Two big-endian 32-bit numbers take the first 8 bytes, so size must be at least 8, for an
// answer's last piece too. Piece 27 of answer 2 is filled with 'd' (29 % 26 = 3).
QByteArray NumberedAnswerBody::pieceOf(qint32 answer, qint32 index, qint64 size)
{
    QByteArray bytes(size, char('a' + (answer + index) % 26));
    qToBigEndian<qint32>(answer, bytes.data());
    qToBigEndian<qint32>(index, bytes.data() + 4);
    return bytes;
}

// 100 KiB goes out as three pieces of 32 KiB and one of 4 KiB. A full stream ends the loop, and
// drained starts it again with m_next and m_left as they stood.
void NumberedAnswerBody::produce()
{
    while (m_left > 0 && !m_stream->isFull()) {
        const qint64 size = std::min(piece, m_left);
        m_stream->write(pieceOf(m_answer, m_next++, size));
        m_left -= size;
        *m_handedOn += size;
    }
    // An answer of 0 bytes comes here at once. The object lives on until its deferred deletion,
    // and a drained signal in that time would finish the stream again but for the disconnect.
    if (m_left == 0) {
        m_stream->finish();
        m_stream->disconnect(this);
        deleteLater();
    }
}

namespace {

constexpr QByteArrayView kBodyStart = "\"body\":\"";
// Begins with the quote that closes the Base64, since takeBody() puts that quote into m_tail.
constexpr QByteArrayView kEnd = "\",\"end\":true}";

} // namespace

NumberedReplyCheck::NumberedReplyCheck(qint64 answerBytes)
    : m_answerBytes(answerBytes)
{
}

// The head is gathered until kBodyStart is found, because a piece may break off inside that
// marker. Later pieces go straight to takeBody().
void NumberedReplyCheck::feed(QByteArrayView piece, bool end)
{
    if (!m_inBody) {
        m_head += piece;
        const qsizetype bodyAt = m_head.indexOf(kBodyStart);
        // A message that ends without the marker is a fault and does not count in messages.
        if (bodyAt < 0) {
            if (end)
                fault(QStringLiteral("a message without a body: ") + QString::fromUtf8(m_head.left(200)));
            return;
        }
        static const QRegularExpression head(QStringLiteral(
            "^\\{\"type\":\"http_response\",\"id\":\"(\\d+)\",\"status\":(\\d+),\"headers\":\\{.*\\},$"));
        const QRegularExpressionMatch match = head.match(QString::fromUtf8(m_head.first(bodyAt)));
        // A head of another form gives id -1 and status 0, which finishMessage() reports at the
        // message's end.
        m_id = match.hasMatch() ? match.captured(1).toInt() : -1;
        m_status = match.captured(2).toInt();
        // From here piece points into m_head, which may be cleared only after takeBody() got its
        // copy.
        piece = QByteArrayView(m_head).sliced(bodyAt + kBodyStart.size());
        m_inBody = true;
        takeBody(piece.toByteArray());
        m_head.clear();
    } else {
        takeBody(piece.toByteArray());
    }
    if (end)
        finishMessage();
}

void NumberedReplyCheck::takeBody(const QByteArray& text)
{
    if (m_bodyEnded) {
        m_tail += text;
        return;
    }
    // Base64 has no quote in it, so the first one ends the body.
    const qsizetype quote = text.indexOf('"');
    m_base64 += quote < 0 ? text : text.first(quote);
    if (quote >= 0) {
        m_bodyEnded = true;
        m_tail += text.sliced(quote);
    }
    // Four characters make three bytes: of 10 held, 8 are decoded to 6 bytes and 2 wait for the
    // next piece. At the body's end all that is left is decoded.
    const qsizetype whole = m_bodyEnded ? m_base64.size() : m_base64.size() / 4 * 4;
    check(QByteArray::fromBase64(m_base64.first(whole)));
    m_base64.remove(0, whole);
}

// Compares from m_offset on, across the borders of pieces: offset 32868 is byte 100 of piece 1.
// After a difference the rest of the message is not compared.
void NumberedReplyCheck::check(QByteArrayView bytes)
{
    constexpr qint64 piece = NumberedAnswerBody::piece;
    while (!bytes.isEmpty() && m_intact) {
        const qint64 index = m_offset / piece;
        const qint64 size = std::min(piece, m_answerBytes - index * piece);
        if (size <= 0) {
            m_intact = false;
            break;
        }
        // Kept between calls, as one piece can arrive in many parts.
        if (m_expectedIndex != index) {
            m_expected = NumberedAnswerBody::pieceOf(m_id, qint32(index), size);
            m_expectedIndex = index;
        }
        const qint64 within = m_offset - index * piece;
        const qsizetype length = qsizetype(std::min<qint64>(bytes.size(), size - within));
        m_intact = bytes.first(length) == QByteArrayView(m_expected).sliced(within, length);
        m_offset += length;
        bytes = bytes.sliced(length);
    }
}

// onWhole must be set before the first message ends; it gets the id only when status, content,
// length and ending are all right.
void NumberedReplyCheck::finishMessage()
{
    ++messages;
    if (m_id >= 0 && m_status == 200 && m_intact && m_offset == m_answerBytes && m_tail == kEnd && onWhole)
        onWhole(m_id);
    else
        fault(QStringLiteral("answer %1: status %2, %3 bytes%4")
                  .arg(m_id)
                  .arg(m_status)
                  .arg(m_offset)
                  .arg(m_intact ? QString() : QStringLiteral(", not the answer's own")));
    m_inBody = false;
    m_bodyEnded = false;
    m_base64.clear();
    m_tail.clear();
    m_offset = 0;
    m_intact = true;
    // The kept piece belongs to this answer's id; the next answer's piece 0 must not be compared
    // with it.
    m_expectedIndex = -1;
}

void NumberedReplyCheck::fault(const QString& text)
{
    faults.append(text);
    m_inBody = false;
    // Otherwise the next message would be appended to the head of one that had no body.
    m_head.clear();
}

// id and path go into the JSON unescaped, so they must hold no quotes or backslashes. A body of
// 3000 bytes makes 4000 characters.
UploadMessage::UploadMessage(const QString& id, const QString& path, qint64 bytes)
    : m_head("{\"type\":\"http\",\"id\":\"" + id.toUtf8() + "\",\"method\":\"POST\",\"path\":\"" + path.toUtf8()
        + "\",\"body\":\"")
    , m_tail("\"}")
    , m_bytes(bytes)
    , m_base64Bytes(bytes / 3 * 4)
{
}

qint64 UploadMessage::textBytes() const
{
    return m_head.size() + m_base64Bytes + m_tail.size();
}

// A byte follows from its offset alone, so a range can be made again at will. The multiple of 7
// repeats after 256 bytes; the block number shifts it, so byte 1 is 7 but byte 4097 is 8, and
// swapped neighbouring blocks would show in the hash.
QByteArray UploadMessage::bodyPiece(qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char(((offset + i) * 7 + (offset + i) / 4096) & 0xFF);
    return bytes;
}

QByteArray UploadMessage::bodyHash() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 at = 0; at < m_bytes; at += 1024 * 1024)
        hash.addData(bodyPiece(at, std::min<qint64>(1024 * 1024, m_bytes - at)));
    return hash.result().toHex();
}

// Adds the range's share of the head, the Base64 and the end in turn; a range that reaches past
// the end comes back shorter.
QByteArray UploadMessage::textPiece(qint64 offset, qint64 length) const
{
    const qint64 headBytes = m_head.size();
    QByteArray text;
    const qint64 end = offset + length;
    if (offset < headBytes)
        text += m_head.mid(offset, std::min<qint64>(end, headBytes) - offset);
    const qint64 from = std::max<qint64>(offset, headBytes) - headBytes;
    const qint64 to = std::min<qint64>(end - headBytes, m_base64Bytes);
    if (from < to) {
        // Encoding must start at a group of four characters. For characters 5 to 9 (from 5, to 10)
        // group is 1, bytes 3 to 8 give 8 characters, and mid(1, 5) cuts out the wanted ones.
        const qint64 group = from / 4;
        const QByteArray bytes = bodyPiece(group * 3, ((to + 3) / 4 - group) * 3);
        text += bytes.toBase64().mid(from - group * 4, to - from);
    }
    if (end > headBytes + m_base64Bytes)
        text += m_tail.mid(std::max<qint64>(offset - headBytes - m_base64Bytes, 0),
            end - std::max<qint64>(offset, headBytes + m_base64Bytes));
    return text;
}

ProxiedAgent::ProxiedAgent(quint16 codeServerPort)
    : m_proxy({}, nullptr)
    , m_handler([this](HttpRequest request) { return m_proxy.handle(m_instance, prefix, std::move(request), true); })
    , m_server(m_handler)
{
    // The handlers read m_instance at each request, so it is filled before listen() lets one in.
    m_instance.projectId = QStringLiteral("p-1");
    m_instance.projectSlug = QStringLiteral("shop");
    m_instance.upstreamPort = codeServerPort;
    m_instance.status = remote::CodeServerInstance::running;
    m_server.setLimits(remote::WorkspaceAgentCodeServerProxy::serverLimits());
    m_handler.upgrade = [this](const HttpRequest& request, QTcpSocket* socket) {
        m_proxy.handleUpgrade(m_instance, prefix, request, socket, true);
    };
}

bool ProxiedAgent::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

void routeUploads(FakeHttpPeer& peer, AnswerGate* gate, bool readsLate)
{
    // A changed copy, so that the server's other limits stay as they are.
    net::HttpServer::Limits limits = peer.server().limits();
    limits.maxBodyBytes = 64 * 1024 * 1024;
    peer.server().setLimits(limits);
    if (readsLate)
        peer.handler().streamsBody
            = [](const HttpRequest& head) { return head.path.startsWith(QStringLiteral("/upload")); };
    peer.routePrefix("POST", QStringLiteral("/upload"), [gate](HttpRequest request) -> QCoro::Task<HttpResponse> {
        if (gate)
            co_await gate->wait();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Without a stream the whole body is in request.body.
        if (const std::shared_ptr<net::HttpBodyStream> body = request.bodyStream) {
            // Read as it comes; the gate opens at its end.
            AnswerGate read;
            // The connection's context. Declared after read, it is destroyed first, so the
            // connection is cut before what take refers to is gone.
            QObject reading;
            const auto take = [&hash, &read, &body] {
                while (body->bytesAvailable() > 0)
                    hash.addData(body->read(64 * 1024));
                // Opens the gate once, even if readyRead comes again after the end.
                if (body->hasEnded() && !read.isOpen())
                    read.open();
            };
            QObject::connect(body.get(), &net::HttpBodyStream::readyRead, &reading, take);
            // Bytes, or the end itself, may have come before the connection was made, as during
            // the wait for the gate; without this call the wait below might not end.
            take();
            co_await read.wait();
            if (body->hasFailed())
                co_return HttpResponse::text(400, QStringLiteral("broken off"));
        } else {
            hash.addData(request.body);
        }
        co_return HttpResponse::text(200, QString::fromLatin1(hash.result().toHex()));
    });
}

} // namespace corvane::testing
