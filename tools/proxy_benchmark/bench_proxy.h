#pragma once

#include <QObject>

#include <memory>

namespace corvane::net {
class HttpServer;
}

namespace corvane::remote {
class WorkspaceAgentCodeServerProxy;
}

namespace corvane::benchmark {

class ProxyHandler;

// The agent's side in a process of its own: a server whose every request and
// WebSocket under /project/bench/ goes through the reverse proxy to the
// upstream, as the route table hands a running project's traffic over.
class BenchProxy final : public QObject {
    Q_OBJECT
public:
    explicit BenchProxy(quint16 upstreamPort);
    ~BenchProxy() override;

    quint16 listen();

private:
    std::unique_ptr<remote::WorkspaceAgentCodeServerProxy> m_proxy;
    std::unique_ptr<ProxyHandler> m_handler;
    std::unique_ptr<net::HttpServer> m_server;
};

} // namespace corvane::benchmark
