#pragma once

#include "net/http_request.h"
#include "net/web_socket_client.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

class QTcpSocket;

namespace corvane::remote {

// One browser WebSocket and its code-server WebSocket. code-server's side is
// opened first; only once it is open is the browser's upgrade accepted (with
// the subprotocol code-server chose). Then every message goes to the other
// side as the same kind of message, in order; when either side ends or
// fails, both are closed. A side that
// reads slower than the other sends holds the other back: while more than
// the high-water mark waits unsent to one side, nothing more is read from
// the other, until it is below the low-water mark; pipes that share a bound
// of what waits take their marks from their share of it. Both sides are the
// app's own WebSocket client (the browser's as the server's end), which reads a
// message from the socket into pieces of its own, without a copy between. What
// the browser has sent of a message not yet whole counts against a budget
// that every pipe shares, beyond a small part of its own: a message that
// would go beyond it closes the browser's socket with 1009 (too big). The
// close frame goes out first, and what the browser still sends is dropped
// until it closes, for a short while at most: a reset would take the close
// frame with it. A failure before the browser's upgrade answers it 502 (an
// upgrade request without a valid key, 400). The pipe deletes itself at the
// end, once the browser's close handshake is over. Until code-server has
// accepted, the browser's socket takes little beyond its request (what the
// browser sends right behind it waits in the system). A pipe deleted while
// under way (the proxy goes) sends each open side a close with 1001 (going
// away), and answers a browser whose upgrade waits 503.
class CodeServerWebSocketPipe final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // code-server's WebSocket: its target, headers (Origin among them)
        // and the browser's subprotocols, in its order.
        net::WebSocketClient::Request upstreamRequest;
        // The browser's upgrade request.
        net::HttpRequest browserRequest;
        std::chrono::milliseconds connectTimeout { std::chrono::seconds(25) };
        qsizetype maxMessageBytes = 64 * 1024 * 1024;
        // Bytes waiting for one side above which the other is not read, and
        // below which it is read again. The system's socket buffers hold far
        // more on their own, and many pipes may wait at once (the gateway
        // tunnel's streams, when the gateway reads slowly).
        qint64 highWaterBytes = 256 * 1024;
        qint64 lowWaterBytes = 64 * 1024;
        // The pipes that share a bound of what waits for their slow sides
        // (null: none), and that bound: each pipe's high-water mark is its
        // even share of it, between the mark above and the smallest one
        // (each side of a pipe has its own), its low-water mark a quarter of
        // that at most, and what its sockets read ahead a quarter too
        // (between what they read ahead while paused and their default).
        // Hundreds of pipes that wait at once (the gateway tunnel's streams,
        // when the gateway reads slowly) then hold little more than the
        // bound.
        std::shared_ptr<int> sharingPipes;
        qint64 maxWaitingBytes = 16 * 1024 * 1024;
        qint64 smallestHighWaterBytes = 16 * 1024;
        // What every pipe's browser has sent of unfinished messages together
        // (null: no bound), its bound, and the part of it each pipe holds
        // outside the budget (the socket's read-ahead comes on top).
        std::shared_ptr<qint64> gatheredBytes;
        qint64 maxGatheredBytes = 128 * 1024 * 1024;
        qint64 bytesOutsideBudget = 64 * 1024;
    };

    // The browser's socket stands at the first byte of its upgrade request.
    CodeServerWebSocketPipe(Settings settings, QTcpSocket* browserSocket, QObject* parent);
    ~CodeServerWebSocketPipe() override;
    Q_DISABLE_COPY_MOVE(CodeServerWebSocketPipe)

    void start();

private:
    void onUpstreamConnected();
    void failBeforeUpgrade(const QString& reason, int status = 502);
    // A message to the other side; `from` is not read while `to` holds more
    // than the high-water mark unsent (so one message more at most).
    void forward(net::WebSocketClient* from, net::WebSocketClient* to, const QByteArray* text, const QByteArray* bytes);
    // Bytes went out to `to`: `from` is read again once little waits.
    void onWritten(net::WebSocketClient* from, net::WebSocketClient* to);
    qint64 highWaterBytes() const;
    qint64 lowWaterBytes() const;
    // Sets what the side reads ahead to the pipe's share.
    void shareReadAhead(net::WebSocketClient* side) const;
    void closeBoth();

    Settings m_settings;
    QPointer<QTcpSocket> m_browserSocket; // until the browser's side is open
    net::WebSocketClient* m_upstream;
    net::WebSocketClient* m_browser = nullptr;
    QTimer m_timer; // the connect
    bool m_closing = false;
};

} // namespace corvane::remote
