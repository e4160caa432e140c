#pragma once

#include "net/byte_reservation.h"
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
class QWebSocket;
class QWebSocketServer;

namespace corvane::remote {

// One browser WebSocket and its code-server WebSocket. code-server's side is
// opened first; only once it is open is the browser's upgrade accepted (with
// the subprotocol code-server chose). Then every message goes to the other
// side as the same kind of message, in order; when either side ends, fails,
// or lets more than the limit pile up unsent, both are closed. A browser
// that reads slower than code-server sends holds code-server back: while
// more than the high-water mark waits unsent to the browser, nothing more is
// read from code-server, until it is below the low-water mark. What the
// browser's socket holds of a message not yet whole (its frames so far, and
// bytes not yet read into a frame) counts against a budget that every pipe
// shares, beyond a small part of its own: a message that would go beyond it
// closes the browser's socket with 1009 (too big). The close frame goes out
// first, and what the browser still sends is dropped until it closes, for
// a short while at most: a reset would take the close frame with it. A
// failure before the browser's upgrade answers it 502. The pipe deletes
// itself at the end.
class CodeServerWebSocketPipe final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // code-server's WebSocket: its target, headers (Origin among them)
        // and the browser's subprotocols, in its order.
        net::WebSocketClient::Request upstreamRequest;
        std::chrono::milliseconds connectTimeout { std::chrono::seconds(25) };
        qsizetype maxMessageBytes = 64 * 1024 * 1024;
        // Bytes waiting to go out on one side before the pipe gives up.
        qint64 maxPendingBytes = 64 * 1024 * 1024;
        // Bytes waiting for the browser above which code-server is not read,
        // and below which it is read again. The system's socket buffers hold
        // far more on their own; a pipe whose browser does not read holds
        // about twice this (the browser's socket keeps each frame's head in
        // a buffer block of its own), and many pipes may wait at once (the
        // gateway tunnel's streams, when the gateway reads slowly).
        qint64 highWaterBytes = 256 * 1024;
        qint64 lowWaterBytes = 64 * 1024;
        // What every pipe's browser holds of unfinished messages together
        // (null: no bound), its bound, and the part of it each pipe holds
        // outside the budget.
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
    void onBrowserAccepted();
    void failBeforeUpgrade(const QString& reason);
    void toBrowser(const QString* text, const QByteArray* bytes);
    void toUpstream(const QString* text, const QByteArray* bytes);
    void onBrowserWritten();
    // A frame of the browser's message arrived; the last one ends it.
    void onBrowserFrame(qint64 bytes, bool last);
    // Counts what the browser's side holds against the budget; beyond it,
    // the browser's socket is closed with 1009.
    void holdBrowserBytes();
    void closeBoth();
    // A message went beyond the budget: the browser's socket is closed with
    // 1009.
    void closeTooBig();

    Settings m_settings;
    QPointer<QTcpSocket> m_browserSocket;
    net::WebSocketClient* m_upstream;
    QWebSocketServer* m_acceptor = nullptr;
    QPointer<QWebSocket> m_browser;
    QTimer m_timer; // the connect, then the browser's handshake
    qint64 m_browserMessageBytes = 0; // the frames of an unfinished message
    net::ByteReservation m_gathered;
    bool m_tooBig = false; // a message went beyond the budget
    bool m_closing = false;
};

} // namespace corvane::remote
