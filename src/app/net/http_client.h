#pragma once

#include "http_client_exchange.h"
#include "http_client_request.h"
#include "http_client_response.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::net {

class HttpClientPool;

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
    Options m_options;
    // The kept-alive connections, and the exchanges not yet destroyed (each
    // leaves as it goes), which fail when the client closes.
    HttpClientPool* m_pool;
};

} // namespace corvane::net
