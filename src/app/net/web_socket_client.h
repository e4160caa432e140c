#pragma once

#include "byte_queue.h"
#include "byte_reservation.h"
#include "http_header_list.h"
#include "web_socket_frames.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace corvane::net {

struct HttpRequest;

// A WebSocket client on QTcpSocket (QSslSocket for "wss"), without
// extensions: for peers on this machine (the agent's own server,
// code-server) and for the gateway's tunnel. Unlike QWebSocket it can stop
// reading: while paused it takes no message from the socket, the socket's
// small read buffer fills, and TCP holds the peer back (resume() goes on). A
// reader that forwards messages to a slower side pauses it, so that memory
// stays bounded however fast the peer sends. And it can send a large text
// message that is never held whole: a MessageSource gives its bytes piece by
// piece as the socket takes them, each piece a frame of the message.
//
// A message is taken from the socket into pieces of its own as it arrives,
// whatever the size of its frames, put together once whole (a message of
// one piece without a copy) and let go of once delivered; while paused, the
// socket holds little ahead of the reader.
//
// Pings are answered; a close from the peer is confirmed with its code (a
// close frame that breaks the protocol is answered with 1002 or 1007 instead).
// close() sends the client's close and reads the peer's. A frame that breaks
// the protocol is answered with a close frame that says why (1002, 1007,
// 1009), which goes out before the connection ends, even when the client is
// let go of (deleted or aborted) at once. No extension is offered, and a
// server that names one is refused. closed() comes once, after a failed
// connect or handshake, the peer's close (closeCode() and closeReason() say
// how), a broken frame, the connection's loss, or close(); never after
// abort(). errorString() says why, unless the close handshake ended it.
//
// It also serves the server's end of a connection (accept()): the same
// reading and writing, with the frames the other way round masked.
class WebSocketClient final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString host = QStringLiteral("127.0.0.1");
        quint16 port = 80;
        // In origin form: "/path?query", already percent-encoded.
        QByteArray target = QByteArrayLiteral("/");
        // Further header lines of the handshake (Origin among them). Host
        // and the handshake's own headers are set by the client.
        HttpHeaderList headers;
        QStringList subprotocols; // offered, in order
        // "wss": TLS, the peer's certificate checked against the host.
        bool tls = false;
    };
    struct Limits {
        qint64 maxMessageBytes = 64 * 1024 * 1024;
        // Bytes the socket takes from the network ahead of the reader, and
        // while paused (the system's own buffers hold more).
        qint64 readBufferBytes = 64 * 1024;
        qint64 pausedReadBufferBytes = 16 * 1024;
        qsizetype maxHandshakeBytes = 64 * 1024;
        // What the messages not yet whole of all clients that share the
        // counter hold together (null: no bound), that bound, and the part
        // of each client's message outside it. A message that would go
        // beyond it is refused with 1009.
        std::shared_ptr<qint64> gatheredBytes;
        qint64 maxGatheredBytes = 0;
        qint64 bytesOutsideBudget = 0;
    };
    // Takes a text message as its UTF-8 bytes (checked already), and with
    // them the only copy: it may let go of them while it handles them.
    using TextReceiver = std::function<void(QByteArray message)>;

    // A text message made as it is sent: next() is asked for the following
    // bytes (valid UTF-8 once put together) whenever the socket has room,
    // until bytesLeft() is 0.
    class MessageSource {
    public:
        virtual ~MessageSource() = default;
        virtual qint64 bytesLeft() const = 0;
        // About maxBytes (a little more or less), never nothing while bytes
        // are left.
        virtual QByteArray next(qsizetype maxBytes) = 0;
    };

    explicit WebSocketClient(QObject* parent = nullptr);
    explicit WebSocketClient(Limits limits, QObject* parent = nullptr);
    ~WebSocketClient() override;
    Q_DISABLE_COPY_MOVE(WebSocketClient)

    // Connects and sends the opening handshake: connected() once the server
    // accepted it, else closed(). A request that cannot be sent (a header
    // that would break the head) ends the same way, from the event loop.
    void open(const Request& request);
    // The server's end: takes over a socket that stands at the first byte
    // of a WebSocket upgrade request, whose head the server has read as
    // `request`, answers it with 101 (and the subprotocol, when not empty)
    // and is open at once. False, with the socket left as it was, for a
    // request without a valid key or of another version than 13.
    bool accept(QTcpSocket* socket, const HttpRequest& request, const QString& subprotocol);
    bool isOpen() const { return m_state == State::open; }
    // Opened and still without a connection to the server (its handshake
    // has not gone out).
    bool isConnecting() const { return m_state == State::connecting; }
    // The subprotocol the server chose; empty when none.
    const QString& subprotocol() const { return m_subprotocol; }
    const QString& errorString() const { return m_error; }
    // Text messages go to the receiver, as UTF-8, in place of
    // textMessageReceived() (a reader that wants the bytes saves their
    // conversion to UTF-16 and back).
    void setTextReceiver(TextReceiver receiver) { m_textReceiver = std::move(receiver); }

    // False when the socket is not open. Messages go out in the order they
    // are given.
    bool sendText(const QString& message);
    // The text's UTF-8 bytes.
    bool sendTextUtf8(QByteArrayView message);
    bool sendBinary(const QByteArray& message);
    bool sendText(std::unique_ptr<MessageSource> message);
    // Bytes given but not yet taken by the system (what message sources
    // have still to make included).
    qint64 bytesToWrite() const;

    // The code and reason of the peer's close frame; none when the peer
    // sent none.
    std::optional<quint16> closeCode() const { return m_closeCode; }
    const QString& closeReason() const { return m_closeReason; }

    void pause();
    void resume();
    // Bytes the socket takes ahead of the reader while not paused (at least
    // those it takes while paused).
    void setReadBufferBytes(qint64 bytes);
    bool isPaused() const { return m_paused; }

    // Sends a close frame and waits for the peer's (whose code and reason
    // closeCode() and closeReason() then give) and for the end of the
    // connection, a few seconds at most.
    void close();
    // Cuts the connection at once; no signal follows.
    void abort();
    // For a client that is let go of while its connection is under way: an
    // open connection gets a close frame that says this side goes away
    // (1001), which the socket sees out on its own, as after a broken frame
    // (so does a close under way); any other is cut. No signal follows.
    void goAway();

Q_SIGNALS:
    void connected();
    void textMessageReceived(const QString& message);
    void binaryMessageReceived(const QByteArray& message);
    void bytesWritten(qint64 bytes);
    void closed();

private:
    enum class State { idle, connecting, handshaking, open, closing, ended };
    enum class HandshakeStep { done, needMore, stop };
    // A message waiting for its turn: a whole frame, or a source of pieces.
    struct Outgoing {
        QByteArray frame;
        std::unique_ptr<MessageSource> source;
        bool begun = false; // a frame of the source's message went out
    };

    void onConnected();
    // Follows the socket's reading, writing and end.
    void watchSocket();
    void processInput();
    HandshakeStep readHandshake();
    // A frame's head was read: false when it breaks the protocol.
    bool beginFrame(const WebSocketFrames::Header& header);
    // Moves what the input and the socket hold of the frame's payload to
    // where it goes (the message, or the control frame's payload); false
    // when the message goes beyond the budget (the client ends).
    bool takePayload();
    // Counts a message of that size against the budget; beyond it, the
    // client fails with 1009.
    bool gather(qint64 messageBytes);
    qint64 messageBytes() const;
    // Lets go of the message being put together.
    void dropMessage();
    // The frame's payload is whole; false when reading stops (ended, or
    // paused).
    bool endFrame();
    bool handleControlFrame(quint8 opcode, const QByteArray& payload);
    // The piece being filled joins the message's pieces.
    void takePiece();
    bool deliver();
    // A control frame, at once (also between the frames of a message).
    bool sendFrame(quint8 opcode, QByteArrayView payload);
    // A whole message: at once, or after those waiting.
    bool sendMessage(quint8 opcode, QByteArrayView payload);
    // Writes waiting messages while the socket has room.
    void writeWaiting();
    qint64 socketBytesToWrite() const;
    // A close frame with the status code, at once (false where none went).
    bool sendClose(quint16 code);
    void failProtocol(quint16 code, const QString& reason);
    // Ends the client. afterWriting: a close frame is on its way, and the
    // socket goes only once it is out (see letCloseGoOut()).
    void finish(const QString& error, bool afterWriting = false);
    // What finish() and abort() do to the client and its socket, no signal.
    void end(bool afterWriting);

    Limits m_limits;
    // A socket that a server handed over is deleted by the server when its
    // peer leaves.
    QPointer<QTcpSocket> m_socket;
    bool m_server = false; // the server's end of the connection
    State m_state = State::idle;
    QByteArray m_key;
    QStringList m_offered;
    QByteArray m_handshake;
    QByteArray m_input; // the bytes of frame heads (and what came with them)
    qsizetype m_inputStart = 0; // bytes of m_input already used
    std::optional<WebSocketFrames::Header> m_frame; // whose payload is being read
    qint64 m_frameLeft = 0; // payload bytes of m_frame still to come
    QByteArray m_control; // a control frame's payload
    // The message being put together: its full pieces, and the one being
    // filled, whose size is set (for a message of one frame, the bytes
    // counted against the budget so far of its one block).
    ByteQueue m_message;
    QByteArray m_piece;
    qsizetype m_pieceBytes = 0;
    bool m_oneBlock = false; // m_piece holds the whole message
    quint8 m_messageOpcode = 0;
    ByteReservation m_gathered; // m_message, against the budget
    TextReceiver m_textReceiver;
    QString m_subprotocol;
    QString m_error;
    std::optional<quint16> m_closeCode;
    QString m_closeReason;
    std::deque<Outgoing> m_outgoing;
    qint64 m_outgoingFrameBytes = 0; // of the whole frames waiting
    QTimer m_closeTimer;
    bool m_paused = false;
    bool m_sentClose = false;
    bool m_processing = false;
    bool m_writingWaiting = false;
};

} // namespace corvane::net
