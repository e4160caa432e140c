#pragma once

#include <QObject>

#include <memory>

class QWebSocketServer;

namespace corvane::net {
class HttpServer;
}

namespace corvane::benchmark {

class UpstreamHandler;

// The benchmark's stand-in for code-server, in a process of its own:
//   GET /1k            1 KiB of text
//   GET /hold          a short text after 200 ms
//   GET /big?bytes=N   N bytes, streamed with their length
//   WebSocket (any path): echoes every message
class BenchUpstream final : public QObject {
    Q_OBJECT
public:
    BenchUpstream();
    ~BenchUpstream() override;

    // Port 0 on failure.
    quint16 listen();

private:
    QWebSocketServer* m_echo;
    std::unique_ptr<UpstreamHandler> m_handler;
    std::unique_ptr<net::HttpServer> m_server;
};

} // namespace corvane::benchmark
