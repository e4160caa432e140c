#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace corvane::remote {

// One browser WebSocket and its code-server WebSocket. code-server's side is
// opened first; only once it is open is the browser's upgrade accepted (with
// the subprotocol code-server chose). Then every message goes to the other
// side as the same kind of message, in order; when either side ends, fails,
// or lets more than the limit pile up unsent, both are closed. A failure
// before the browser's upgrade answers it 502. The pipe deletes itself at
// the end.
class CodeServerWebSocketPipe final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QNetworkRequest upstreamRequest; // ws URL and extra headers
        QString upstreamOrigin;
        QStringList subprotocols; // the browser's, in its order
        std::chrono::milliseconds connectTimeout { std::chrono::seconds(25) };
        qsizetype maxMessageBytes = 64 * 1024 * 1024;
        // Bytes waiting to go out on one side before the pipe gives up.
        qint64 maxPendingBytes = 64 * 1024 * 1024;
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
    void forwardText(QWebSocket* to, const QString& message);
    void forwardBinary(QWebSocket* to, const QByteArray& message);
    bool checkPending(QWebSocket* to, qint64 sent);
    void closeBoth();

    Settings m_settings;
    QPointer<QTcpSocket> m_browserSocket;
    QWebSocket* m_upstream;
    QWebSocketServer* m_acceptor = nullptr;
    QPointer<QWebSocket> m_browser;
    QTimer m_timer; // the connect, then the browser's handshake
    bool m_closing = false;
};

} // namespace corvane::remote
