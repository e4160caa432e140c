#include "web_socket_frames.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

namespace corvane::net {

namespace {

bool isKnownOpcode(quint8 opcode)
{
    using F = WebSocketFrames;
    return opcode == F::continuation || opcode == F::text || opcode == F::binary || opcode == F::close
        || opcode == F::ping || opcode == F::pong;
}

// XORs the payload with the four-byte key, starting at key byte 0.
void applyMask(char* data, qsizetype size, const quint8 key[4])
{
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(quint8(data[i]) ^ key[i & 3]);
}

} // namespace

qsizetype WebSocketFrames::read(QByteArrayView data, bool masked, qint64 maxPayload, Frame* frame, QString* error)
{
    if (data.size() < 2)
        return 0;
    const auto first = quint8(data[0]);
    const auto second = quint8(data[1]);
    const auto fail = [error](const QString& reason) {
        *error = reason;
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
        if (length >> 63)
            return fail(QStringLiteral("A WebSocket frame has an invalid length."));
    }
    const bool control = opcode >= close;
    if (control && (!fin || length > 125))
        return fail(QStringLiteral("A WebSocket control frame is fragmented or too long."));
    if (length > quint64(maxPayload))
        return fail(QStringLiteral("A WebSocket message is larger than %1 bytes.").arg(maxPayload));
    quint8 key[4] = {};
    if (masked) {
        if (data.size() < at + 4)
            return 0;
        std::memcpy(key, data.data() + at, 4);
        at += 4;
    }
    if (quint64(data.size() - at) < length)
        return 0;
    frame->opcode = opcode;
    frame->fin = fin;
    frame->payload = data.sliced(at, qsizetype(length)).toByteArray();
    if (masked)
        applyMask(frame->payload.data(), frame->payload.size(), key);
    return at + qsizetype(length);
}

QByteArray WebSocketFrames::encode(quint8 opcode, QByteArrayView payload, bool masked, bool fin)
{
    QByteArray frame;
    frame.reserve(wireSize(payload.size(), masked));
    frame.append(char((fin ? 0x80 : 0) | (opcode & 0x0F)));
    const quint8 maskBit = masked ? 0x80 : 0;
    const qint64 length = payload.size();
    if (length < 126) {
        frame.append(char(maskBit | quint8(length)));
    } else if (length <= 0xFFFF) {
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
    const qsizetype payloadAt = frame.size();
    frame.append(payload.data(), payload.size());
    if (masked)
        applyMask(frame.data() + payloadAt, payload.size(), key);
    return frame;
}

qint64 WebSocketFrames::wireSize(qint64 payloadBytes, bool masked)
{
    const qint64 lengthBytes = payloadBytes < 126 ? 0 : payloadBytes <= 0xFFFF ? 2 : 8;
    return 2 + lengthBytes + (masked ? 4 : 0) + payloadBytes;
}

QByteArray WebSocketFrames::acceptKey(QByteArrayView key)
{
    QByteArray input = key.toByteArray();
    input += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    return QCryptographicHash::hash(input, QCryptographicHash::Sha1).toBase64();
}

} // namespace corvane::net
