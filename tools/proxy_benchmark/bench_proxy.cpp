/*
 * Puts the reverse proxy behind an HTTP server with a single route, so plain requests and
 * WebSocket upgrades alike reach the proxy. For each one the route works out the public prefix
 * from the path and passes it on with the same fixed instance. Proxy, handler and server are built
 * in that order because each is given the one before it, and they are destroyed in reverse.
 */
#include "bench_proxy.h"

#include "net/http_request_handler.h"
#include "net/http_server.h"
#include "net/open_file_limit.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"

namespace corvane::benchmark {

namespace {

// Filled in by hand and already marked running; only the upstream's port varies.
remote::CodeServerInstance benchInstance(quint16 upstreamPort)
{
    remote::CodeServerInstance instance;
    instance.projectId = QStringLiteral("bench");
    instance.projectSlug = QStringLiteral("bench");
    instance.upstreamPort = upstreamPort;
    instance.status = remote::CodeServerInstance::running;
    return instance;
}

// Cuts the target at the first '?' and decodes nothing: "/project/bench/a%20b?x=1" gives
// "/project/bench/a%20b".
QString rawPathOf(const net::HttpRequest& request)
{
    return QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0);
}

// Every request and WebSocket goes to the proxy: uploads stream, and the
// places kept for the agent's own routes stay free, as the agent's do.
class ProxyRoute final : public net::HttpRequestHandler::Route {
public:
    ProxyRoute(remote::WorkspaceAgentCodeServerProxy& proxy, remote::CodeServerInstance instance)
        : m_proxy(proxy)
        , m_instance(std::move(instance))
    {
    }

    bool streamsBody() const override { return true; }
    bool isProxied() const override { return true; }
    bool takesUpgrade() const override { return true; }

    QCoro::Task<net::HttpResponse> handle(net::HttpRequest request) override
    {
        // Worked out in its own statement, since the call below moves the request away.
        const QString prefix
            = remote::WorkspaceAgentCodeServerProxy::publicPrefixFor(m_instance.projectSlug, rawPathOf(request));
        return m_proxy.handle(m_instance, prefix, std::move(request), true);
    }

    void upgrade(const net::HttpRequest& request, QTcpSocket* socket) override
    {
        const QString prefix
            = remote::WorkspaceAgentCodeServerProxy::publicPrefixFor(m_instance.projectSlug, rawPathOf(request));
        m_proxy.handleUpgrade(m_instance, prefix, request, socket, true);
    }

private:
    // Not owned: the proxy must outlive this route, which BenchProxy's member order ensures.
    remote::WorkspaceAgentCodeServerProxy& m_proxy;
    remote::CodeServerInstance m_instance;
};

} // namespace

// One route for everything.
class ProxyHandler final : public net::HttpRequestHandler {
public:
    explicit ProxyHandler(std::shared_ptr<Route> route)
        : m_route(std::move(route))
    {
    }

    std::shared_ptr<Route> route(const net::HttpRequest&) override { return m_route; }

private:
    std::shared_ptr<Route> m_route;
};

BenchProxy::BenchProxy(quint16 upstreamPort)
    : m_proxy(std::make_unique<remote::WorkspaceAgentCodeServerProxy>())
    , m_handler(std::make_unique<ProxyHandler>(std::make_shared<ProxyRoute>(*m_proxy, benchInstance(upstreamPort))))
    , m_server(std::make_unique<net::HttpServer>(*m_handler))
{
    m_server->setLimits(remote::WorkspaceAgentCodeServerProxy::serverLimits(net::OpenFileLimit::current()));
}

// Defined here because the unique_ptr members need complete types to delete.
BenchProxy::~BenchProxy() = default;

quint16 BenchProxy::listen()
{
    // 0 reports a failure; the driver's startChild() rejects that port.
    return m_server->listen(QHostAddress::LocalHost) ? m_server->serverPort() : 0;
}

} // namespace corvane::benchmark

#include "moc_bench_proxy.cpp"
