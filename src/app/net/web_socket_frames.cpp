/*
 * Turns received bytes into WebSocket frames and payloads into frames to send, with no state kept
 * between calls. Reading rests on readHeader(), which checks a head and reports it once it is
 * complete; read() adds the payload and unmasks it. A caller that takes payloads piece by piece
 * can use the head alone and unmask with running offsets. encode() writes head, key and payload
 * into one buffer, sized by wireSize().
 */
#include "web_socket_frames.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

namespace corvane::net {

namespace {

// The values 0x3 to 0x7 and 0xB to 0xF fail here, which lets readHeader() tell control frames by a
// plain comparison.
bool isKnownOpcode(quint8 opcode)
{
    using F = WebSocketFrames;
    return opcode == F::continuation || opcode == F::text || opcode == F::binary || opcode == F::close
        || opcode == F::ping || opcode == F::pong;
}

} // namespace

void WebSocketFrames::applyMask(char* data, qsizetype size, const quint8 key[4], qint64 offset)
{
    // The key byte follows from the position in the whole payload: a piece that starts at offset 5
    // begins with key[1], since 5 & 3 is 1. A wrong offset would garble the piece.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(quint8(data[i]) ^ key[(offset + i) & 3]);
}

qsizetype WebSocketFrames::read(QByteArrayView data, bool masked, qint64 maxPayload, Frame* frame, QString* error)
{
    Header header;
    const qsizetype at = readHeader(data, masked, maxPayload, &header, error);
    // A whole head with part of its payload also gives 0, so the caller has to come back with the
    // same bytes and more behind them. Subtracting avoids the overflow that adding a huge length
    // to the position could cause.
    if (at <= 0 || data.size() - at < header.length)
        return at < 0 ? -1 : 0;
    frame->opcode = header.opcode;
    frame->fin = header.fin;
    // The payload is copied out, so unmasking in place leaves the caller's bytes as they were.
    frame->payload = data.sliced(at, qsizetype(header.length)).toByteArray();
    if (header.masked)
        applyMask(frame->payload.data(), frame->payload.size(), header.maskKey);
    return at + qsizetype(header.length);
}

qsizetype WebSocketFrames::readHeader(
    QByteArrayView data, bool masked, qint64 maxPayload, Header* header, QString* error, bool* tooLarge)
{
    if (data.size() < 2)
        return 0;
    const auto first = quint8(data[0]);
    const auto second = quint8(data[1]);
    // *error and *tooLarge are written only through here, so they mean something only after -1.
    const auto fail = [error, tooLarge](const QString& reason, bool large = false) {
        *error = reason;
        if (tooLarge)
            *tooLarge = large;
        return qsizetype(-1);
    };
    if (first & 0x70)
        return fail(QStringLiteral("A WebSocket frame has reserved bits set."));
    const quint8 opcode = first & 0x0F;
    if (!isKnownOpcode(opcode))
        return fail(QStringLiteral("A WebSocket frame has an unknown opcode."));
    const bool fin = first & 0x80;
    const bool hasMask = second & 0x80;
    if (hasMask != masked)
        return fail(masked ? QStringLiteral("A WebSocket frame from the client is not masked.")
                           : QStringLiteral("A WebSocket frame from the server is masked."));
    qsizetype at = 2;
    quint64 length = second & 0x7F;
    // 126 and 127 are markers, not lengths: 126 followed by the bytes 01 00 means 256, and 127
    // announces eight bytes.
    if (length == 126) {
        if (data.size() < at + 2)
            return 0;
        length = qFromBigEndian<quint16>(data.data() + at);
        at += 2;
    } else if (length == 127) {
        if (data.size() < at + 8)
            return 0;
        length = qFromBigEndian<quint64>(data.data() + at);
        at += 8;
        // With the top bit refused, the length fits the signed header field below.
        if (length >> 63)
            return fail(QStringLiteral("A WebSocket frame has an invalid length."));
    }
    const bool control = opcode >= close;
    if (control && (!fin || length > 125))
        return fail(QStringLiteral("A WebSocket control frame is fragmented or too long."));
    // Checked as soon as the length is known, so an oversized message is refused before its
    // payload arrives.
    if (length > quint64(maxPayload))
        return fail(QStringLiteral("A WebSocket message is larger than %1 bytes.").arg(maxPayload), true);
    // From here *header may be partly filled although 0 is returned; its fields count only with a
    // positive result.
    header->masked = masked;
    if (masked) {
        if (data.size() < at + 4)
            return 0;
        std::memcpy(header->maskKey, data.data() + at, 4);
        at += 4;
    }
    header->opcode = opcode;
    header->fin = fin;
    header->length = qint64(length);
    return at;
}

bool WebSocketFrames::isValidCloseCode(quint16 code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

QByteArray WebSocketFrames::encode(quint8 opcode, QByteArrayView payload, bool masked, bool fin)
{
    QByteArray frame;
    frame.reserve(wireSize(payload.size(), masked));
    // Cutting the opcode to four bits keeps it out of the fin and reserved bits.
    frame.append(char((fin ? 0x80 : 0) | (opcode & 0x0F)));
    const quint8 maskBit = masked ? 0x80 : 0;
    const qint64 length = payload.size();
    if (length < 126) {
        frame.append(char(maskBit | quint8(length)));
    } else if (length <= 0xFFFF) {
        // A payload of 200 bytes gets the marker 126 and then 00 C8.
        frame.append(char(maskBit | 126));
        char size[2];
        qToBigEndian<quint16>(quint16(length), size);
        frame.append(size, 2);
    } else {
        frame.append(char(maskBit | 127));
        char size[8];
        qToBigEndian<quint64>(quint64(length), size);
        frame.append(size, 8);
    }
    quint8 key[4] = {};
    if (masked) {
        const quint32 random = QRandomGenerator::system()->generate();
        std::memcpy(key, &random, 4);
        frame.append(reinterpret_cast<const char*>(key), 4);
    }
    // The head's length varies from 2 to 14 bytes, so the payload's start is noted here; the mask
    // must not touch the head.
    const qsizetype payloadAt = frame.size();
    frame.append(payload.data(), payload.size());
    if (masked)
        applyMask(frame.data() + payloadAt, payload.size(), key);
    return frame;
}

qint64 WebSocketFrames::wireSize(qint64 payloadBytes, bool masked)
{
    // The bounds have to match the branches of encode(). A masked payload of 300 bytes takes 2 + 2
    // + 4 + 300 = 308.
    const qint64 lengthBytes = payloadBytes < 126 ? 0 : payloadBytes <= 0xFFFF ? 2 : 8;
    return 2 + lengthBytes + (masked ? 4 : 0) + payloadBytes;
}

QByteArray WebSocketFrames::acceptKey(QByteArrayView key)
{
    QByteArray input = key.toByteArray();
    // RFC 6455 fixes this text. It is appended to the key as sent, still in Base64, and the raw
    // 20-byte digest is encoded, not its hex form.
    input += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    return QCryptographicHash::hash(input, QCryptographicHash::Sha1).toBase64();
}

} // namespace corvane::net
