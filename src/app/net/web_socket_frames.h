#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace corvane::net {

// The frames of the WebSocket protocol (RFC 6455): reading one frame from
// bytes received, and encoding one frame to send.
class WebSocketFrames final {
public:
    WebSocketFrames() = delete;

    enum Opcode : quint8 { continuation = 0x0, text = 0x1, binary = 0x2, close = 0x8, ping = 0x9, pong = 0xA };

    struct Frame {
        quint8 opcode = 0;
        bool fin = true;
        QByteArray payload; // unmasked
    };
    // A frame's head: all that comes before its payload.
    struct Header {
        quint8 opcode = 0;
        bool fin = true;
        qint64 length = 0; // of the payload
        bool masked = false;
        quint8 maskKey[4] = {};
    };

    // Reads the frame at the start of data. Returns the bytes it took, 0 when
    // the frame is not complete yet, or -1 for a frame that breaks the
    // protocol (then *error says why): reserved bits set, an unknown opcode,
    // a control frame that is fragmented or longer than 125 bytes, a mask
    // where none may be (or none where one must be), a payload longer than
    // maxPayload.
    static qsizetype read(QByteArrayView data, bool masked, qint64 maxPayload, Frame* frame, QString* error);
    // The same for the frame's head alone (its payload may follow later).
    // *tooLarge, when given, tells a payload longer than maxPayload (a close
    // with 1009 answers it) from the other faults (1002).
    static qsizetype readHeader(
        QByteArrayView data, bool masked, qint64 maxPayload, Header* header, QString* error, bool* tooLarge = nullptr);
    // Whether a peer may send that code in a close frame: the codes this
    // protocol defines for it (1000 to 1003, 1007 to 1014) and those of
    // libraries and applications (3000 to 4999).
    static bool isValidCloseCode(quint16 code);

    // One whole frame; a client masks what it sends (with a fresh random
    // key), a server does not.
    static QByteArray encode(quint8 opcode, QByteArrayView payload, bool masked, bool fin = true);

    // XORs payload bytes with the four-byte key (masking and unmasking are
    // the same); offset is where the bytes stand in the frame's payload.
    static void applyMask(char* data, qsizetype size, const quint8 key[4], qint64 offset = 0);

    // The bytes a frame of that payload takes on the wire.
    static qint64 wireSize(qint64 payloadBytes, bool masked);

    // The value of Sec-WebSocket-Accept for a Sec-WebSocket-Key.
    static QByteArray acceptKey(QByteArrayView key);
};

} // namespace corvane::net
