#pragma once

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace corvane::net {

// One TCP connection of HttpClient to host:port. While it carries a request
// it works for that request's exchange; between requests it waits in the
// client's pool, where it ends itself (expired()) when the peer closes it,
// sends anything unasked, or it stays unused for the idle time.
//
// One timer serves both the idle time and the deadlines of the exchange it
// works for. It is lazy: a new time only moves the due time, and the timer,
// once armed, checks it when it fires. (Starting and stopping a timer for
// every request costs more than the rest of a small one.)
class HttpClientConnection final : public QObject {
    Q_OBJECT
public:
    // What the connection works for while it carries a request: its
    // socket's events go there, and its deadline when it is due.
    // HttpClientExchange is the client's.
    class Listener {
    public:
        virtual void onConnected() = 0;
        virtual void onWritten() = 0;
        virtual void onReadable() = 0;
        virtual void onPeerClosed() = 0;
        virtual void onSocketError() = 0;
        // Sets the next deadline, or ends the exchange.
        virtual void onDeadline() = 0;

    protected:
        ~Listener() = default;
    };

    // Bytes the socket buffers from the peer while the reader has paused.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    HttpClientConnection(QString host, quint16 port, QObject* parent);
    Q_DISABLE_COPY_MOVE(HttpClientConnection)

    const QString& host() const { return m_host; }
    quint16 port() const { return m_port; }
    QTcpSocket* socket() const { return m_socket; }
    // It carried an answer before.
    bool wasUsed() const { return m_used; }
    void markUsed() { m_used = true; }

    // Pool side.
    void startIdle(std::chrono::milliseconds idleTime);
    void stopIdle();
    // Connected, and nothing arrived since the last answer.
    bool isReusable() const;

    // What works with the request it carries (its socket's signals go
    // there); none between requests.
    void setExchange(Listener* exchange);
    // When the exchange's nearest deadline is due (Forever: none); the
    // exchange's onDeadline() is called then, or soon after.
    void setExchangeDeadline(QDeadlineTimer due);

    // Cuts the connection and deletes the object later.
    void discard();

Q_SIGNALS:
    void expired(corvane::net::HttpClientConnection* connection);

private:
    void armTimer(QDeadlineTimer due);
    void timerEvent(QTimerEvent* event) override;

    QString m_host;
    quint16 m_port;
    QTcpSocket* m_socket;
    Listener* m_exchange = nullptr;
    QBasicTimer m_timer;
    QDeadlineTimer m_timerDue; // when the timer fires
    QDeadlineTimer m_idleDue { QDeadlineTimer::Forever };
    QDeadlineTimer m_exchangeDue { QDeadlineTimer::Forever };
    bool m_used = false;
    bool m_idle = false;
};

} // namespace corvane::net
