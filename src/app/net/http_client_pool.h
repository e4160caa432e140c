#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <vector>

namespace corvane::net {

class HttpClientConnection;
class HttpClientExchange;

// The connections of an HttpClient and its exchanges under way: the
// kept-alive connections per host and port, which an exchange takes and
// gives back, and the exchanges not yet destroyed, which the client fails
// when it closes. The client owns it; an exchange holds it guarded, since it
// may outlive the client.
class HttpClientPool final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // How long a kept-alive connection waits for the next request.
        std::chrono::milliseconds idleTimeout { 4000 };
        int maxIdleConnectionsPerPeer = 32;
    };

    explicit HttpClientPool(Options options, QObject* parent = nullptr);
    ~HttpClientPool() override;
    Q_DISABLE_COPY_MOVE(HttpClientPool)

    // A fresh connection, kept by the pool.
    HttpClientConnection* newConnection(const QString& host, quint16 port);
    // A kept-alive connection to host and port that can carry a request;
    // none when none waits.
    HttpClientConnection* takeIdleConnection(const QString& host, quint16 port);
    // A connection whose answer was read whole: kept for the next request
    // when it can carry one and there is room, else cut.
    void returnConnection(HttpClientConnection* connection);
    int idleConnectionCount() const;
    void closeIdleConnections();

    // Each exchange joins when it starts and leaves when it goes.
    void join(HttpClientExchange* exchange) { m_running.insert(exchange); }
    void leave(HttpClientExchange* exchange) { m_running.remove(exchange); }
    // One exchange under way, taken out; none when none is left.
    HttpClientExchange* takeRunning();

private:
    // The idle connections to one host and port (host names ignoring case).
    struct Peer {
        QString host;
        quint16 port = 0;
        QList<HttpClientConnection*> idle;
    };

    void dropIdle(HttpClientConnection* connection);
    Peer* findPeer(const QString& host, quint16 port);

    Options m_options;
    // Few peers (the processes of this machine): a list, searched.
    std::vector<Peer> m_peers;
    QSet<HttpClientExchange*> m_running;
};

} // namespace corvane::net
