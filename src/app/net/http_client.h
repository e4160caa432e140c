#pragma once

#include "http_client_exchange.h"
#include "http_client_request.h"
#include "http_client_response.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::net {

class HttpClientConnection;

// A small HTTP/1.1 client on the event loop, for peers on this machine (the
// agent's own server, code-server): QTcpSocket and http-parser, no proxy, no
// TLS, no cookies, and no redirects (a 3xx answer is handed back as it is).
// Connections are kept alive and reused per host and port; one request runs
// on a connection at a time. Answers stream (HttpClientExchange) or are read
// whole (fetch()). Closing the client (destroying it) fails every exchange
// still running.
class HttpClient final : public QObject {
    Q_OBJECT
public:
    struct Options {
        qsizetype maxHeadBytes = 64 * 1024;
        // How long a kept-alive connection waits for the next request.
        std::chrono::milliseconds idleTimeout { 4000 };
        int maxIdleConnectionsPerPeer = 32;
    };

    explicit HttpClient(QObject* parent = nullptr);
    explicit HttpClient(Options options, QObject* parent = nullptr);
    ~HttpClient() override;
    Q_DISABLE_COPY_MOVE(HttpClient)

    // Sends the request; the answer streams through the exchange. Raises
    // HttpClientError (invalidRequest) for a request that cannot be sent.
    std::unique_ptr<HttpClientExchange> start(HttpClientRequest request);

    // Sends the request and reads the whole answer. An answer whose body
    // grows beyond maxBodyBytes fails (answerTooLarge). Raises HttpClientError.
    // The client may go away while this runs (the request then fails).
    // started, when given, sees the exchange first (to pause and resume its
    // reading).
    QCoro::Task<HttpClientResponse> fetch(
        HttpClientRequest request, qsizetype maxBodyBytes, std::function<void(HttpClientExchange*)> started = {});
    // The same, the body kept in the pieces it was read in.
    QCoro::Task<HttpClientPiecewiseResponse> fetchPiecewise(
        HttpClientRequest request, qsizetype maxBodyBytes, std::function<void(HttpClientExchange*)> started = {});

    // Kept-alive connections waiting now, for all peers.
    int idleConnectionCount() const;
    void closeIdleConnections();

private:
    friend class HttpClientExchange;
    // The idle connections to one host and port (host names ignoring case).
    struct Peer {
        QString host;
        quint16 port = 0;
        QList<HttpClientConnection*> idle;
    };

    HttpClientConnection* newConnection(const QString& host, quint16 port);
    HttpClientConnection* takeIdleConnection(const QString& host, quint16 port);
    void returnConnection(HttpClientConnection* connection);
    void dropIdle(HttpClientConnection* connection);
    Peer* findPeer(const QString& host, quint16 port);

    Options m_options;
    // Few peers (the processes of this machine): a list, searched.
    std::vector<Peer> m_peers;
    // The exchanges not yet destroyed (each leaves as it goes): failed when
    // the client closes.
    QSet<HttpClientExchange*> m_running;
};

} // namespace corvane::net
