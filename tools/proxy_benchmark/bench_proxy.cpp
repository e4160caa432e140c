#include "bench_proxy.h"

#include "core/service_registry.h"
#include "net/http_server.h"
#include "net/open_file_limit.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"

namespace corvane::benchmark {

namespace {

remote::CodeServerInstance benchInstance(quint16 upstreamPort)
{
    remote::CodeServerInstance instance;
    instance.projectId = QStringLiteral("bench");
    instance.projectSlug = QStringLiteral("bench");
    instance.upstreamPort = upstreamPort;
    instance.status = remote::CodeServerInstance::running;
    return instance;
}

QString rawPathOf(const net::HttpRequest& request)
{
    return QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0);
}

} // namespace

BenchProxy::BenchProxy(quint16 upstreamPort)
    : m_proxy(std::make_unique<remote::WorkspaceAgentCodeServerProxy>())
{
    const remote::CodeServerInstance instance = benchInstance(upstreamPort);
    m_server = std::make_unique<net::HttpServer>([this, instance](net::HttpRequest request) {
        const QString prefix
            = remote::WorkspaceAgentCodeServerProxy::publicPrefixFor(instance.projectSlug, rawPathOf(request));
        return m_proxy->handle(instance, prefix, std::move(request), true);
    });
    m_server->setLimits(remote::WorkspaceAgentCodeServerProxy::serverLimits(net::OpenFileLimit::current()));
    // Every request goes to the proxy: uploads stream, and the places kept
    // for the agent's own routes stay free, as the agent's do.
    m_server->setBodyStreaming([](const net::HttpRequest&) { return true; });
    m_server->setProxiedRequests([](const net::HttpRequest&) { return true; });
    m_server->setUpgradeHandler([this, instance](const net::HttpRequest& request, QTcpSocket* socket) {
        const QString prefix
            = remote::WorkspaceAgentCodeServerProxy::publicPrefixFor(instance.projectSlug, rawPathOf(request));
        m_proxy->handleUpgrade(instance, prefix, request, socket, true);
    });
}

BenchProxy::~BenchProxy() = default;

quint16 BenchProxy::listen()
{
    return m_server->listen(QHostAddress::LocalHost) ? m_server->serverPort() : 0;
}

} // namespace corvane::benchmark

#include "moc_bench_proxy.cpp"
