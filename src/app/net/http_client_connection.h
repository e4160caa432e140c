#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace corvane::net {

class HttpClientExchange;

// One TCP connection of HttpClient to host:port. While it carries a request
// it belongs to that request's exchange; between requests it waits in the
// client's pool, where it ends itself (expired()) when the peer closes it,
// sends anything unasked, or it stays unused for the idle time.
class HttpClientConnection final : public QObject {
    Q_OBJECT
public:
    // Bytes the socket buffers from the peer while the reader has paused.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    HttpClientConnection(QString key, QObject* parent);
    Q_DISABLE_COPY_MOVE(HttpClientConnection)

    const QString& key() const { return m_key; }
    QTcpSocket* socket() const { return m_socket; }
    // It carried an answer before.
    bool wasUsed() const { return m_used; }
    void markUsed() { m_used = true; }

    // Pool side.
    void startIdle(std::chrono::milliseconds idleTime);
    void stopIdle();
    // Connected, and nothing arrived since the last answer.
    bool isReusable() const;

    // The exchange whose request it carries (its socket's signals go
    // there); none between requests.
    void setExchange(HttpClientExchange* exchange);

    // Cuts the connection and deletes the object later.
    void discard();

Q_SIGNALS:
    void expired(corvane::net::HttpClientConnection* connection);

private:
    QString m_key;
    QTcpSocket* m_socket;
    HttpClientExchange* m_exchange = nullptr;
    QTimer m_idleTimer;
    QElapsedTimer m_idleSince;
    std::chrono::milliseconds m_idleTime { 0 };
    bool m_used = false;
    bool m_idle = false;
};

} // namespace corvane::net
