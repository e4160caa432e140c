#include "workspace_agent_code_server_proxy.h"

#include "net/http_client.h"

#include <QTcpSocket>

namespace corvane::remote {

namespace {

net::HttpResponse unreachable()
{
    return net::HttpResponse::text(502, QStringLiteral("Code-Server nicht erreichbar."));
}

} // namespace

WorkspaceAgentCodeServerProxy::WorkspaceAgentCodeServerProxy(QObject* parent)
    : WorkspaceAgentCodeServerProxy(Options {}, parent)
{
}

WorkspaceAgentCodeServerProxy::WorkspaceAgentCodeServerProxy(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_client(new net::HttpClient(this))
{
}

WorkspaceAgentCodeServerProxy::~WorkspaceAgentCodeServerProxy() = default;

net::HttpServer::Limits WorkspaceAgentCodeServerProxy::serverLimits()
{
    net::HttpServer::Limits limits;
    limits.maxBodyBytes = 256 * 1024 * 1024;
    limits.maxConnections = 4096;
    limits.maxActiveRequests = 2048;
    return limits;
}

QCoro::Task<net::HttpResponse> WorkspaceAgentCodeServerProxy::handle(
    CodeServerInstance instance, QString publicPrefix, net::HttpRequest request, bool stripPrefix)
{
    Q_UNUSED(instance)
    Q_UNUSED(publicPrefix)
    Q_UNUSED(request)
    Q_UNUSED(stripPrefix)
    co_return unreachable();
}

void WorkspaceAgentCodeServerProxy::handleUpgrade(CodeServerInstance instance, QString publicPrefix,
    const net::HttpRequest& request, QTcpSocket* socket, bool stripPrefix)
{
    Q_UNUSED(instance)
    Q_UNUSED(publicPrefix)
    Q_UNUSED(request)
    Q_UNUSED(stripPrefix)
    net::HttpServer::respondAndClose(socket, unreachable());
}

QString WorkspaceAgentCodeServerProxy::publicPrefixFor(const QString& slug, const QString& path)
{
    Q_UNUSED(path)
    return QStringLiteral("/project/") + slug + QLatin1Char('/');
}

QString WorkspaceAgentCodeServerProxy::upstreamPathFor(const QString& slug, const QString& path, bool stripPrefix)
{
    Q_UNUSED(slug)
    Q_UNUSED(stripPrefix)
    return path;
}

std::optional<QString> WorkspaceAgentCodeServerProxy::upstreamQueryFor(
    const std::optional<QString>& query, const QString& upstreamPath, const std::optional<QString>& workspacePath)
{
    Q_UNUSED(upstreamPath)
    Q_UNUSED(workspacePath)
    return query;
}

QString WorkspaceAgentCodeServerProxy::rewriteLocationHeader(
    const QString& prefix, const QString& location, const std::optional<QString>& publicHost)
{
    Q_UNUSED(prefix)
    Q_UNUSED(publicHost)
    return location;
}

bool WorkspaceAgentCodeServerProxy::shouldRedirectBrowserToWorkspaceFolder(const QString& method, const QString& slug,
    const QString& path, const std::optional<QString>& query, bool stripPrefix,
    const std::optional<QString>& workspacePath)
{
    Q_UNUSED(method)
    Q_UNUSED(slug)
    Q_UNUSED(path)
    Q_UNUSED(query)
    Q_UNUSED(stripPrefix)
    Q_UNUSED(workspacePath)
    return false;
}

QString WorkspaceAgentCodeServerProxy::browserWorkspaceFolderLocation(const QString& slug, const QString& workspacePath)
{
    Q_UNUSED(workspacePath)
    return QStringLiteral("/project/") + slug + QLatin1Char('/');
}

bool WorkspaceAgentCodeServerProxy::matchesWorkspaceFolderQuery(
    const std::optional<QString>& query, const std::optional<QString>& workspacePath)
{
    Q_UNUSED(query)
    Q_UNUSED(workspacePath)
    return false;
}

QString WorkspaceAgentCodeServerProxy::injectWorkspaceFolderBootstrap(
    const QString& page, const std::optional<QString>& workspacePath)
{
    Q_UNUSED(workspacePath)
    return page;
}

} // namespace corvane::remote
