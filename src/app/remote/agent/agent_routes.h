#pragma once

#include "remote/codeserver/code_server_instance.h"

#include "net/http_request.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::remote {

// The routing rules of the agent's server, as pure functions of the request
// and the code-server instances. Paths are the raw request path as received
// (the target before its query), never the decoded one: an encoded "/" must
// not decide where a request goes.
class AgentRoutes final {
public:
    AgentRoutes() = delete;

    // Where a request goes when a code-server instance takes it.
    struct CodeServerRoute {
        CodeServerInstance instance;
        // The request path carries "/project/" + slug, which the proxy
        // removes before forwarding.
        bool stripPrefix = false;
    };

    // The raw path of the target (before "?" and "#").
    static QByteArray rawPath(const net::HttpRequest& request);
    // The raw query of the target, without "?"; none without one.
    static std::optional<QByteArray> rawQuery(const net::HttpRequest& request);

    // "/" + one of the seven language codes, with or without a trailing "/".
    static bool isLegacyLanguageOverviewPath(const QByteArray& path);
    // "/" or the empty path.
    static bool isOverviewRequest(const QByteArray& path);
    // For "/project/<slug>" without a trailing "/": that path with one, and
    // the query kept.
    static std::optional<QByteArray> projectPathTrailingSlashRedirect(const net::HttpRequest& request);
    // The raw slug of "/projects/<slug>/<verb>" or "/api/agent/projects/<slug>/<verb>".
    static std::optional<QByteArray> projectActionSlug(const QByteArray& path, const QByteArray& verb);

    // The running instance a request goes to: by its "/project/<slug>" path,
    // by a "/stable-" path while exactly one instance runs, or by a Referer
    // that names a running project.
    static std::optional<CodeServerRoute> codeServerRouteForRequest(
        const QList<CodeServerInstance>& instances, const net::HttpRequest& request);
    static std::optional<CodeServerInstance> instanceForProjectPath(
        const QList<CodeServerInstance>& instances, const QByteArray& path);
    static std::optional<CodeServerInstance> instanceForStablePath(
        const QList<CodeServerInstance>& instances, const QByteArray& path);
    // The first "/project/<slug>" segment of the Referer URL's path, as
    // written; none for a blank or unreadable Referer.
    static std::optional<QString> projectSlugFromReferer(const QByteArray& referer);
};

} // namespace corvane::remote
