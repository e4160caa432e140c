#pragma once

#include "http_header_list.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QTcpSocket;

namespace corvane::net {

// A WebSocket client for peers on this machine (the agent's own server,
// code-server), on QTcpSocket: no proxy, no TLS, no extensions. Unlike
// QWebSocket it can stop reading: while paused it takes no message from the
// socket, the socket's small read buffer fills, and TCP holds the peer back
// (resume() goes on). A reader that forwards messages to a slower side
// pauses it, so that memory stays bounded however fast the peer sends.
//
// Pings are answered; a close from the peer is confirmed. closed() comes
// once, after a failed connect or handshake (errorString() says why), the
// peer's close, a broken frame, or close(); never after abort().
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
    };
    struct Limits {
        qint64 maxMessageBytes = 64 * 1024 * 1024;
        // Bytes the socket takes from the network ahead of the reader.
        qint64 readBufferBytes = 256 * 1024;
        qsizetype maxHandshakeBytes = 64 * 1024;
    };

    explicit WebSocketClient(QObject* parent = nullptr);
    explicit WebSocketClient(Limits limits, QObject* parent = nullptr);
    ~WebSocketClient() override;
    Q_DISABLE_COPY_MOVE(WebSocketClient)

    // Connects and sends the opening handshake: connected() once the server
    // accepted it, else closed(). A request that cannot be sent (a header
    // that would break the head) ends the same way, from the event loop.
    void open(const Request& request);
    bool isOpen() const { return m_state == State::open; }
    // The subprotocol the server chose; empty when none.
    const QString& subprotocol() const { return m_subprotocol; }
    const QString& errorString() const { return m_error; }

    // False when the socket is not open.
    bool sendText(const QString& message);
    bool sendBinary(const QByteArray& message);
    // Bytes written but not yet taken by the system.
    qint64 bytesToWrite() const;

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Sends a close frame, then ends the connection once it is out.
    void close();
    // Cuts the connection at once; no signal follows.
    void abort();

Q_SIGNALS:
    void connected();
    void textMessageReceived(const QString& message);
    void binaryMessageReceived(const QByteArray& message);
    void bytesWritten(qint64 bytes);
    void closed();

private:
    enum class State { idle, connecting, handshaking, open, closing, ended };
    enum class HandshakeStep { done, needMore, stop };

    void onConnected();
    void processInput();
    HandshakeStep readHandshake();
    // Handles one frame; false when reading stops (ended, or paused).
    bool handleFrame(const QByteArray& payload, quint8 opcode, bool fin);
    bool deliver();
    bool sendFrame(quint8 opcode, QByteArrayView payload);
    void failProtocol(quint16 code, const QString& reason);
    void finish(const QString& error, bool afterWriting = false);

    Limits m_limits;
    QTcpSocket* m_socket = nullptr;
    State m_state = State::idle;
    QByteArray m_key;
    QStringList m_offered;
    QByteArray m_handshake;
    QByteArray m_input;
    qsizetype m_inputStart = 0; // bytes of m_input already used
    QByteArray m_message; // a fragmented message being put together
    quint8 m_messageOpcode = 0;
    QString m_subprotocol;
    QString m_error;
    QTimer m_closeTimer;
    bool m_paused = false;
    bool m_sentClose = false;
    bool m_processing = false;
};

} // namespace corvane::net
