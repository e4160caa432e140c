#pragma once

#include "net/http_request.h"
#include "net/http_response.h"
#include "net/http_server.h"
#include "remote/codeserver/code_server_instance.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QTcpSocket;

namespace corvane::net {
class HttpClient;
}

namespace corvane::remote {

class RemoteDevelopmentConfigService;

// Forwards the browser traffic that the agent's route table hands over to a
// project's code-server on 127.0.0.1: HTTP requests, whose answers stream
// back (but the workspace page, which gets the folder bootstrap), and
// WebSocket connections, piped frame by frame. It maps the public path under
// "/project/<slug>" to code-server's own paths, tells code-server the public
// prefix, host and scheme, rewrites redirect targets back into the prefix,
// and sends the browser to the project's workspace folder.
//
// Connections to code-server are kept alive and reused between requests.
// Redirects of code-server go back to the browser (rewritten), never followed
// here: a Location must not make the agent fetch another address.
class WorkspaceAgentCodeServerProxy final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Until code-server's answer head has arrived; 0: no limit.
        std::chrono::milliseconds upstreamHeadTimeout { std::chrono::seconds(120) };
        // Longest pause inside an answer body (not while the browser reads
        // slowly); 0: no limit.
        std::chrono::milliseconds upstreamBodyIdleTimeout { std::chrono::seconds(300) };
        // Until code-server has accepted a WebSocket.
        std::chrono::milliseconds webSocketConnectTimeout { std::chrono::seconds(25) };
        // The workspace page is read whole for its bootstrap; a larger one
        // passes unchanged.
        qsizetype maxRewrittenPageBytes = 8 * 1024 * 1024;
        // Answer bytes held for a browser that reads slower than code-server
        // sends; beyond them code-server is held back.
        qsizetype streamBufferBytes = 256 * 1024;
        // Kept-alive connections to one code-server while no request uses
        // them.
        int maxIdleUpstreamConnections = 256;
        // Bytes of one WebSocket message.
        qsizetype maxWebSocketMessageBytes = 64 * 1024 * 1024;
        // Bytes of browsers' messages not yet whole (and of frames not yet
        // read whole) that all WebSockets hold together; a message that
        // would go beyond closes its socket with 1009. Each socket holds
        // the first bytes of its message outside the budget.
        qint64 maxGatheredWebSocketBytes = 128 * 1024 * 1024;
        qint64 webSocketBytesOutsideTheBudget = 64 * 1024;
        // Bytes that WebSockets hold for a side that reads slower than the
        // other sends, all pipes together (each pipe holds its even share,
        // 256 KiB at most, 16 KiB at least, beyond which the other side is
        // not read).
        qint64 maxWaitingWebSocketBytes = 16 * 1024 * 1024;
    };

    explicit WorkspaceAgentCodeServerProxy(QObject* parent = nullptr);
    // The overview URL, whose host is a trusted WebSocket origin, comes from
    // the configuration, read at each use (none: only the agent's own
    // address is trusted). The configuration outlives the proxy.
    WorkspaceAgentCodeServerProxy(
        Options options, const RemoteDevelopmentConfigService* config, QObject* parent = nullptr);
    ~WorkspaceAgentCodeServerProxy() override;
    Q_DISABLE_COPY_MOVE(WorkspaceAgentCodeServerProxy)

    // The limits the agent's server needs for proxied traffic: uploads above
    // the default body limit, and many requests and connections at once, as
    // many as the open-file limit leaves room for: each connection may hold
    // the upstream connection of a proxied request and, for a replay of the
    // tunnel, the replay's own socket as well, beside the descriptors the
    // rest of the app keeps (a cap of 0 where they leave none; at most 1,024,
    // which bounds the memory a crowd of clients holds); a reserve of
    // the places for running requests that proxied ones cannot take. 0: the
    // limit is not known.
    static net::HttpServer::Limits serverLimits(qint64 openFileLimit = 0);

    // Answers an HTTP request for the instance. Failures of code-server (not
    // listening, no answer in time, a broken answer) give 502 "Code-Server
    // nicht erreichbar."; a malformed query of a workspace root request
    // raises (the route table answers 500).
    QCoro::Task<net::HttpResponse> handle(
        CodeServerInstance instance, QString publicPrefix, net::HttpRequest request, bool stripPrefix);

    // Takes a WebSocket upgrade (a socket that HttpServer hands to a route):
    // a foreign Origin gets 403; otherwise code-server's WebSocket is opened
    // first, then the browser's is accepted and the two are piped.
    void handleUpgrade(CodeServerInstance instance, QString publicPrefix, const net::HttpRequest& request,
        QTcpSocket* socket, bool stripPrefix);

    // "/project/<slug>/proxy/<port>/" for a path under that, else
    // "/project/<slug>/".
    static QString publicPrefixFor(const QString& slug, const QString& path);
    // The path code-server sees.
    static QString upstreamPathFor(const QString& slug, const QString& path, bool stripPrefix);
    // The request's own query; for code-server's root without one, the
    // workspace folder.
    static std::optional<QString> upstreamQueryFor(
        const std::optional<QString>& query, const QString& upstreamPath, const std::optional<QString>& workspacePath);
    // A Location of code-server, moved under the public prefix.
    static QString rewriteLocationHeader(
        const QString& prefix, const QString& location, const std::optional<QString>& publicHost = std::nullopt);
    // Whether a browser opening the project's root is sent to its folder
    // first. Raises core::AppException for a query with a malformed escape.
    static bool shouldRedirectBrowserToWorkspaceFolder(const QString& method, const QString& slug, const QString& path,
        const std::optional<QString>& query, bool stripPrefix, const std::optional<QString>& workspacePath);
    static QString browserWorkspaceFolderLocation(const QString& slug, const QString& workspacePath);
    // Whether the query's "folder" (else "workspace") names the workspace
    // path. Raises core::AppException for a malformed escape.
    static bool matchesWorkspaceFolderQuery(
        const std::optional<QString>& query, const std::optional<QString>& workspacePath);
    // The page with a script after its first "<head>" that puts the folder
    // into the address bar's query.
    static QString injectWorkspaceFolderBootstrap(const QString& page, const std::optional<QString>& workspacePath);

private:
    // The path and query of a request target as received (still encoded).
    struct RawTarget {
        QString path;
        std::optional<QString> query;
        QString scheme; // of a target in absolute form
    };
    static RawTarget splitTarget(const QByteArray& target);

    static QCoro::Task<net::HttpResponse> proxyHttp(QPointer<net::HttpClient> client, Options options,
        CodeServerInstance instance, QString publicPrefix, net::HttpRequest request, RawTarget target,
        bool stripPrefix);
    // No Origin, or a trusted one (AgentRequestGuard::isTrustedOrigin()).
    bool isTrustedOrigin(const net::HttpRequest& request) const;

    Options m_options;
    const RemoteDevelopmentConfigService* m_config;
    net::HttpClient* m_client;
    // What the browsers' WebSockets hold of unfinished messages, all pipes
    // together.
    std::shared_ptr<qint64> m_gatheredWebSocketBytes = std::make_shared<qint64>(0);
    // The WebSocket pipes, which share the bound of what waits for slow
    // sides.
    std::shared_ptr<int> m_webSocketPipes = std::make_shared<int>(0);
    // Once WebSockets have ended (a second later, for all that end
    // meanwhile), what their buffers took goes back to the system.
    QTimer m_returnFreedMemory;
};

} // namespace corvane::remote
