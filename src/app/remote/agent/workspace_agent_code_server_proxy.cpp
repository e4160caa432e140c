#include "workspace_agent_code_server_proxy.h"

#include "agent_request_guard.h"
#include "core/trimmed_text.h"

#include "code_server_proxy_headers.h"
#include "code_server_upstream_answer.h"
#include "code_server_web_socket_pipe.h"

#include "core/app_exception.h"
#include "core/freed_memory.h"
#include "core/qb_logger.h"
#include "net/http_body_stream.h"
#include "net/http_client.h"
#include "net/http_client_error.h"
#include "remote/codeserver/code_server_settings_files.h"
#include "remote/config/remote_development_config_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>

#include <exception>

namespace corvane::remote {

namespace {

const QString unreachableText = QStringLiteral("Code-Server nicht erreichbar.");

net::HttpResponse unreachable()
{
    return net::HttpResponse::text(502, unreachableText);
}

// Called where a failure of code-server's request is caught: logged, unless
// the browser has gone (nobody takes the answer then).
net::HttpResponse failedProxy(bool browserGone)
{
    if (!browserGone)
        core::QbLogger::error(QStringLiteral("[WorkspaceAgentProxy] HTTP proxy failed"), std::current_exception());
    return unreachable();
}

QString projectBase(const QString& slug)
{
    return QStringLiteral("/project/") + slug;
}

// The length of "/project/<slug>" when the path begins with it, else -1
// (no string is built: every proxied request passes here).
qsizetype projectBaseLength(QStringView path, QStringView slug)
{
    static constexpr QLatin1StringView project("/project/");
    if (!path.startsWith(project) || !path.sliced(project.size()).startsWith(slug))
        return -1;
    return project.size() + slug.size();
}

// Form encoding: space as "+", every byte of the UTF-8 text outside letters,
// digits and "-._~" as "%XX".
QString formEncode(const QString& text)
{
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Form decoding; raises for a "%" that two hexadecimal digits do not follow.
QString formDecode(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            const int high = i + 1 < bytes.size() ? hexValue(bytes.at(i + 1)) : -1;
            const int low = i + 2 < bytes.size() ? hexValue(bytes.at(i + 2)) : -1;
            if (high < 0 || low < 0)
                throw core::AppException(QStringLiteral("Invalid URL encoding in the query."));
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    return QString::fromUtf8(decoded);
}

// The query's parameters, form-decoded; a later one of the same name wins.
QHash<QString, QString> splitQuery(const QString& query)
{
    QHash<QString, QString> parameters;
    for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            parameters.insert(formDecode(part), QString());
        else
            parameters.insert(formDecode(part.left(equals)), formDecode(part.mid(equals + 1)));
    }
    return parameters;
}

// Host, with ":" and the port when the URL names a port other than its
// scheme's default.
QString authorityOf(const QUrl& url)
{
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    QString authority = url.host(QUrl::FullyEncoded);
    if (url.port() != -1 && url.port() != defaultPort)
        authority += QLatin1Char(':') + QString::number(url.port());
    return authority;
}

} // namespace

// The path and query of a request target as received (still encoded).
WorkspaceAgentCodeServerProxy::RawTarget WorkspaceAgentCodeServerProxy::splitTarget(const QByteArray& target)
{
    RawTarget raw;
    QByteArray pathAndQuery = target;
    if (!target.startsWith('/')) {
        const QUrl url = QUrl::fromEncoded(target);
        raw.scheme = url.scheme().toLower();
        pathAndQuery = url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery())
            pathAndQuery += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    const qsizetype mark = pathAndQuery.indexOf('?');
    raw.path = QString::fromLatin1(mark < 0 ? QByteArrayView(pathAndQuery) : QByteArrayView(pathAndQuery).first(mark));
    if (mark >= 0)
        raw.query = QString::fromLatin1(QByteArrayView(pathAndQuery).sliced(mark + 1));
    return raw;
}

namespace {

QCoro::Task<net::HttpResponse> readyAnswer(net::HttpResponse response)
{
    co_return response;
}

QCoro::Task<net::HttpResponse> failedAnswer(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return net::HttpResponse {};
}

bool isHtml(const QByteArray& contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).toLower().contains("html");
}

std::optional<qint64> bodyLengthOf(const net::HttpClientResponseHead& head)
{
    if (!head.header("transfer-encoding").isEmpty())
        return std::nullopt;
    const QList<QByteArray> lengths = head.headerValues("content-length");
    if (lengths.size() != 1)
        return std::nullopt;
    bool ok = false;
    const qint64 length = lengths.first().trimmed().toLongLong(&ok);
    return ok && length >= 0 ? std::optional(length) : std::nullopt;
}

} // namespace

WorkspaceAgentCodeServerProxy::WorkspaceAgentCodeServerProxy(QObject* parent)
    : WorkspaceAgentCodeServerProxy(Options {}, nullptr, parent)
{
}

WorkspaceAgentCodeServerProxy::WorkspaceAgentCodeServerProxy(
    Options options, const RemoteDevelopmentConfigService* config, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_config(config)
    , m_client(new net::HttpClient(
          net::HttpClient::Options { .maxIdleConnectionsPerPeer = options.maxIdleUpstreamConnections }, this))
{
    m_returnFreedMemory.setSingleShot(true);
    m_returnFreedMemory.setInterval(std::chrono::seconds(1));
    connect(&m_returnFreedMemory, &QTimer::timeout, this, &core::returnFreedMemory);
}

WorkspaceAgentCodeServerProxy::~WorkspaceAgentCodeServerProxy() = default;

net::HttpServer::Limits WorkspaceAgentCodeServerProxy::serverLimits(qint64 openFileLimit)
{
    // Descriptors the rest of the app keeps open (files, pipes of child
    // processes, the tunnel, the backend's connections).
    constexpr qint64 otherDescriptors = 256;
    // A connection, the upstream connection of its proxied request, and the
    // client socket of a tunnel replay that it carries.
    constexpr qint64 descriptorsPerConnection = 3;
    // Whatever the open-file limit: each connection of a client that
    // pipelines requests and reads none of the answers holds some hundred
    // KiB of the agent's memory (its requests read ahead, its answers
    // unsent), and 4,096 of them took 1.2 GiB; at most 1,024 hold a few
    // hundred MiB.
    constexpr int mostConnections = 1024;

    net::HttpServer::Limits limits;
    // Proxied uploads stream; this bounds the agent's own JSON bodies.
    limits.maxBodyBytes = 8 * 1024 * 1024;
    limits.maxConnections = mostConnections;
    // The rest of the app keeps its descriptors whatever the limit: where
    // they leave none for a connection the cap is 0, and the server refuses
    // to listen (connections that took the last descriptors would make the
    // next thread or pipe of the app fail).
    if (openFileLimit > 0)
        limits.maxConnections = int(
            std::clamp<qint64>((openFileLimit - otherDescriptors) / descriptorsPerConnection, 0, mostConnections));
    limits.maxActiveRequests = std::min(2048, limits.maxConnections);
    // The agent's own routes (the overview, /health, start and stop) keep
    // places that proxied requests, which may wait long on code-server,
    // cannot take.
    limits.reservedActiveRequests
        = std::clamp(limits.maxActiveRequests / 8, std::min(2, limits.maxActiveRequests / 2), 64);
    limits.listenBacklog = 1024;
    return limits;
}

// Not a coroutine itself: the proxied request runs in proxyHttp()'s frame
// alone (one frame and one task less for every request).
QCoro::Task<net::HttpResponse> WorkspaceAgentCodeServerProxy::handle(
    CodeServerInstance instance, QString publicPrefix, net::HttpRequest request, bool stripPrefix)
{
    RawTarget target;
    bool redirect = false;
    try {
        target = splitTarget(request.target);
        redirect = shouldRedirectBrowserToWorkspaceFolder(QString::fromLatin1(request.method), instance.projectSlug,
            target.path, target.query, stripPrefix, instance.workspacePath);
    } catch (...) {
        // Raised where the task is awaited, as from a coroutine.
        return failedAnswer(std::current_exception());
    }
    if (redirect) {
        net::HttpResponse response;
        response.status = 302;
        response.headers.append({ QByteArrayLiteral("location"),
            browserWorkspaceFolderLocation(instance.projectSlug, *instance.workspacePath).toUtf8() });
        return readyAnswer(std::move(response));
    }
    // Nothing of this object is used after the first wait.
    return proxyHttp(
        m_client, m_options, std::move(instance), publicPrefix, std::move(request), std::move(target), stripPrefix);
}

QCoro::Task<net::HttpResponse> WorkspaceAgentCodeServerProxy::proxyHttp(QPointer<net::HttpClient> client,
    Options options, CodeServerInstance instance, QString publicPrefix, net::HttpRequest request, RawTarget target,
    bool stripPrefix)
{
    const QString upstreamPath = upstreamPathFor(instance.projectSlug, target.path, stripPrefix);
    const std::optional<QString> query = upstreamQueryFor(target.query, upstreamPath, instance.workspacePath);
    const std::optional<QString> publicHost = CodeServerProxyHeaders::publicHost(request);

    net::HttpClientRequest upstream;
    upstream.method = request.method;
    upstream.port = quint16(instance.upstreamPort);
    upstream.target = upstreamPath.toLatin1();
    if (query) {
        upstream.target += '?';
        upstream.target += query->toLatin1();
    }
    upstream.headers = CodeServerProxyHeaders::upstreamRequestHeaders(request, instance.upstreamPort,
        CodeServerProxyHeaders::forwardedProto(request, target.scheme), publicHost, publicPrefix);
    // An upload streams on as code-server takes it.
    upstream.body = std::move(request.body);
    upstream.bodyStream = std::move(request.bodyStream);
    upstream.bodyLength = request.bodyLength;
    upstream.headTimeout = options.upstreamHeadTimeout;
    upstream.bodyIdleTimeout = options.upstreamBodyIdleTimeout;

    // A browser that leaves before its answer is handed over drops the
    // request to code-server at once, and so gives its place among the
    // server's requests back, rather than when code-server answers or its
    // time is up. (Once the answer streams, the stream's cancel does it.)
    const QPointer<QObject> browser = request.connection;
    const bool browserWatched = !browser.isNull();
    // Deleted here, not later: this coroutine runs from the event loop (its
    // waits resume from there), never inside a signal of the answer.
    std::unique_ptr<CodeServerUpstreamAnswer> answer;
    try {
        if (!client)
            throw net::HttpClientError(net::HttpClientError::Kind::aborted, QStringLiteral("The proxy was closed."));
        answer.reset(new CodeServerUpstreamAnswer(client->start(std::move(upstream)), options.streamBufferBytes));
        if (browser)
            QObject::connect(browser, &QObject::destroyed, answer.get(),
                [dropped = answer.get()] { dropped->dropForGoneBrowser(); });
        co_await answer->waitForHead();
    } catch (const net::HttpClientError&) {
        co_return failedProxy(browserWatched && !browser);
    }

    const net::HttpClientResponseHead& head = answer->head();
    net::HttpResponse response;
    response.status = head.status;
    response.headers = CodeServerProxyHeaders::browserResponseHeaders(
        head.headers, [&publicPrefix, &publicHost](const QString& location) {
            return rewriteLocationHeader(publicPrefix, location, publicHost);
        });
    if (head.status == 204 || head.status == 304)
        co_return response;
    if (request.method == "HEAD") {
        // The answer to a GET would stream: its length is announced only
        // when code-server named it.
        response.bodyLength = bodyLengthOf(head);
        response.bodyStream = net::HttpBodyStream::create();
        response.bodyStream->finish();
        co_return response;
    }

    const QString workspacePath = core::trimmedOrEmpty(instance.workspacePath);
    bool bootstrap = upstreamPath == QLatin1String("/") && head.status == 200 && !workspacePath.isEmpty()
        && isHtml(head.header("content-type"));
    if (bootstrap) {
        try {
            bootstrap = !matchesWorkspaceFolderQuery(target.query, workspacePath);
        } catch (const core::AppException&) {
            // A query that does not decode names no folder.
        }
    }
    try {
        if (bootstrap) {
            const bool whole = co_await answer->readWhole(options.maxRewrittenPageBytes);
            if (whole) {
                const QByteArray body = answer->takeBody();
                const QString page = QString::fromUtf8(body);
                const QString withBootstrap = injectWorkspaceFolderBootstrap(page, workspacePath);
                response.body = withBootstrap == page ? body : withBootstrap.toUtf8();
                co_return response;
            }
            // Larger than any workspace page: it passes unchanged.
        }
        if (answer->isComplete()) {
            response.body = answer->takeBody();
            co_return response;
        }
    } catch (const net::HttpClientError&) {
        co_return failedProxy(browserWatched && !browser);
    }
    response.bodyLength = bodyLengthOf(head);
    response.bodyStream = answer.release()->stream();
    co_return response;
}

void WorkspaceAgentCodeServerProxy::handleUpgrade(CodeServerInstance instance, QString publicPrefix,
    const net::HttpRequest& request, QTcpSocket* socket, bool stripPrefix)
{
    if (!isTrustedOrigin(request)) {
        net::HttpServer::respondAndClose(socket, net::HttpResponse::text(403, QString()));
        return;
    }
    const RawTarget target = splitTarget(request.target);
    const QString upstreamPath = upstreamPathFor(instance.projectSlug, target.path, stripPrefix);
    const std::optional<QString> query = upstreamQueryFor(target.query, upstreamPath, instance.workspacePath);

    CodeServerWebSocketPipe::Settings settings;
    net::WebSocketClient::Request& upstream = settings.upstreamRequest;
    upstream.port = quint16(instance.upstreamPort);
    upstream.target = (upstreamPath + (query ? QLatin1Char('?') + *query : QString())).toLatin1();
    upstream.headers.append(
        { QByteArrayLiteral("Origin"), "http://127.0.0.1:" + QByteArray::number(instance.upstreamPort) });
    upstream.headers.append(CodeServerProxyHeaders::upstreamWebSocketHeaders(
        request, CodeServerProxyHeaders::forwardedProto(request, target.scheme), publicPrefix));
    upstream.subprotocols = CodeServerProxyHeaders::requestedSubprotocols(request);
    settings.browserRequest = request;
    settings.connectTimeout = m_options.webSocketConnectTimeout;
    settings.maxMessageBytes = m_options.maxWebSocketMessageBytes;
    settings.gatheredBytes = m_gatheredWebSocketBytes;
    settings.maxGatheredBytes = m_options.maxGatheredWebSocketBytes;
    settings.bytesOutsideBudget = m_options.webSocketBytesOutsideTheBudget;
    settings.sharingPipes = m_webSocketPipes;
    settings.maxWaitingBytes = m_options.maxWaitingWebSocketBytes;
    auto* pipe = new CodeServerWebSocketPipe(std::move(settings), socket, this);
    connect(pipe, &QObject::destroyed, this, [this] {
        if (!m_returnFreedMemory.isActive())
            m_returnFreedMemory.start();
    });
    pipe->start();
}

bool WorkspaceAgentCodeServerProxy::isTrustedOrigin(const net::HttpRequest& request) const
{
    const bool hasOrigin = std::any_of(request.headers.cbegin(), request.headers.cend(),
        [](const auto& header) { return header.first.compare("origin", Qt::CaseInsensitive) == 0; });
    if (!hasOrigin)
        return true;
    // The agent's one Origin rule; without a configuration only the agent's
    // own address is trusted.
    const AgentRequestGuard guard = m_config ? AgentRequestGuard::fromConfig(*m_config) : AgentRequestGuard({});
    return guard.isTrustedOrigin(request.header("origin"), request.header("host"));
}

QString WorkspaceAgentCodeServerProxy::publicPrefixFor(const QString& slug, const QString& path)
{
    // base + "/proxy/" + digits, then "/" or the end.
    static constexpr QLatin1StringView proxy("/proxy/");
    const qsizetype baseLength = projectBaseLength(path, slug);
    if (baseLength >= 0 && QStringView(path).sliced(baseLength).startsWith(proxy)) {
        const qsizetype digitsAt = baseLength + proxy.size();
        qsizetype end = digitsAt;
        while (end < path.size() && path.at(end) >= QLatin1Char('0') && path.at(end) <= QLatin1Char('9'))
            ++end;
        if (end > digitsAt && (end == path.size() || path.at(end) == QLatin1Char('/')))
            return path.first(end) + QLatin1Char('/');
    }
    return QLatin1StringView("/project/") + slug + QLatin1Char('/');
}

QString WorkspaceAgentCodeServerProxy::upstreamPathFor(const QString& slug, const QString& path, bool stripPrefix)
{
    if (!stripPrefix)
        return path.isEmpty() ? QStringLiteral("/") : path;
    const qsizetype baseLength = projectBaseLength(path, slug);
    if (baseLength < 0)
        return path;
    const QStringView rest = QStringView(path).sliced(baseLength);
    if (rest.isEmpty() || rest == QLatin1StringView("/"))
        return QStringLiteral("/");
    if (rest.startsWith(QLatin1Char('/')))
        return rest.toString();
    return path;
}

std::optional<QString> WorkspaceAgentCodeServerProxy::upstreamQueryFor(
    const std::optional<QString>& query, const QString& upstreamPath, const std::optional<QString>& workspacePath)
{
    if (query && !query->isEmpty())
        return query;
    const QString path = upstreamPath.isEmpty() ? QStringLiteral("/") : upstreamPath;
    const QString folder = core::trimmedOrEmpty(workspacePath);
    if (path == QLatin1String("/") && !folder.isEmpty())
        return QStringLiteral("folder=") + formEncode(folder);
    return std::nullopt;
}

QString WorkspaceAgentCodeServerProxy::rewriteLocationHeader(
    const QString& prefix, const QString& location, const std::optional<QString>& publicHost)
{
    const QString trimmedPrefix = prefix.trimmed();
    if (trimmedPrefix.isEmpty())
        return location;
    const QString prefixSlash
        = trimmedPrefix.endsWith(QLatin1Char('/')) ? trimmedPrefix : trimmedPrefix + QLatin1Char('/');
    if (location.startsWith(prefixSlash) || location.startsWith(trimmedPrefix))
        return location;
    if (location.startsWith(QLatin1Char('/')))
        return prefixSlash + location.mid(1);
    if (location.startsWith(QLatin1String("./")))
        return prefixSlash + location.mid(2);

    const QString host = core::trimmedOrEmpty(publicHost).toLower();
    if (host.isEmpty())
        return location;
    const QUrl url(location, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return location;
    const QString authority = authorityOf(url).toLower();
    if (authority != host && url.host().toLower() != host.section(QLatin1Char(':'), 0, 0))
        return location;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (!path.startsWith(prefixSlash) && !path.startsWith(trimmedPrefix))
        path = prefixSlash + path.mid(1);
    QString rewritten = scheme + QStringLiteral("://") + authority + path;
    if (url.hasQuery())
        rewritten += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (url.hasFragment())
        rewritten += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    return rewritten;
}

bool WorkspaceAgentCodeServerProxy::shouldRedirectBrowserToWorkspaceFolder(const QString& method, const QString& slug,
    const QString& path, const std::optional<QString>& query, bool stripPrefix,
    const std::optional<QString>& workspacePath)
{
    if (!stripPrefix || core::trimmedOrEmpty(workspacePath).isEmpty())
        return false;
    if (method.compare(QLatin1StringView("GET"), Qt::CaseInsensitive) != 0
        && method.compare(QLatin1StringView("HEAD"), Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype baseLength = projectBaseLength(path, slug);
    if (baseLength < 0 || (path.size() != baseLength && QStringView(path).sliced(baseLength) != QLatin1StringView("/")))
        return false;
    return !matchesWorkspaceFolderQuery(query, workspacePath);
}

QString WorkspaceAgentCodeServerProxy::browserWorkspaceFolderLocation(const QString& slug, const QString& workspacePath)
{
    return projectBase(slug) + QStringLiteral("/?folder=") + formEncode(workspacePath.trimmed());
}

bool WorkspaceAgentCodeServerProxy::matchesWorkspaceFolderQuery(
    const std::optional<QString>& query, const std::optional<QString>& workspacePath)
{
    if (!query || query->isEmpty())
        return false;
    const QHash<QString, QString> parameters = splitQuery(*query);
    const auto folder = parameters.constFind(QStringLiteral("folder"));
    const QString value
        = (folder != parameters.constEnd() ? *folder : parameters.value(QStringLiteral("workspace"))).trimmed();
    return !value.isEmpty() && value == core::trimmedOrEmpty(workspacePath);
}

QString WorkspaceAgentCodeServerProxy::injectWorkspaceFolderBootstrap(
    const QString& page, const std::optional<QString>& workspacePath)
{
    const QString folder = core::trimmedOrEmpty(workspacePath);
    static const QString head = QStringLiteral("<head>");
    const qsizetype at = page.indexOf(head);
    if (folder.isEmpty() || at < 0)
        return page;
    // A JSON string, with "<", ">" and "&" escaped as well: the path cannot
    // end the script element early.
    QString folderJson = QString::fromUtf8(QJsonDocument(QJsonArray { folder }).toJson(QJsonDocument::Compact));
    folderJson = folderJson.mid(1, folderJson.size() - 2);
    folderJson.replace(QLatin1Char('<'), QLatin1String("\\u003c"))
        .replace(QLatin1Char('>'), QLatin1String("\\u003e"))
        .replace(QLatin1Char('&'), QLatin1String("\\u0026"));
    const QString script = QStringLiteral("<script id=\"cv-workspace-folder-bootstrap\">(function(){try{var f=")
        + folderJson
        + QStringLiteral(";var u=new URL(location.href);if(u.searchParams.get(\"folder\")!==f){u.searchParams.set("
                         "\"folder\",f);history.replaceState(null,\"\",u.pathname+\"?\"+u.searchParams.toString());}}"
                         "catch(e){}})();</script>");
    QString result = page;
    result.insert(at + head.size(), script);
    return result;
}

} // namespace corvane::remote

#include "moc_workspace_agent_code_server_proxy.cpp"
