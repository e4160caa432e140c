#pragma once

#include "project_start.h"
#include "project_start_flights.h"
#include "project_stop.h"

#include "net/http_request.h"
#include "net/http_request_handler.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::remote {

class CodeServers;
class RemoteDevelopmentConfigService;
class WorkspaceAgentCodeServerProxy;
class WorkspaceAgentProjects;

// The route table of the agent's HTTP server: the overview page and its
// JSON API, start (with a clone first when needed) and stop of a project's
// code-server, each an operation of its own, and the hand-over of a running
// code-server's traffic to the reverse proxy. A request's route is resolved
// once, from its head; every request passes the request guard before its
// route answers it.
class WorkspaceAgentRouter final : public net::HttpRequestHandler {
public:
    struct Collaborators {
        // Where the request guard's trusted addresses come from.
        const RemoteDevelopmentConfigService& config;
        // The code-server instances that proxied requests go to.
        const CodeServers& codeServers;
        WorkspaceAgentCodeServerProxy& proxy;
        // The overview page and its project list.
        WorkspaceAgentProjects& projects;
        ProjectStart::Collaborators start;
        ProjectStop::Collaborators stop;
    };

    explicit WorkspaceAgentRouter(Collaborators collaborators);
    Q_DISABLE_COPY_MOVE(WorkspaceAgentRouter)

    // A route of the agent's own, or a code-server's through the proxy,
    // which streams bodies, counts as proxied and takes WebSocket upgrades.
    // An upgrade of any other route gets 404 (or the guard's refusal) and is
    // closed. A route answers without raising: a request the client got
    // wrong answers 400, a failure 500, each with its text.
    std::shared_ptr<Route> route(const net::HttpRequest& head) override;

    // The request's language: "lang" of the query, else Accept-Language,
    // else German; always one of the seven codes.
    static QString languageForRequest(const net::HttpRequest& request);
    static std::unique_ptr<l10n::AppLocalizations> l10nForRequest(const net::HttpRequest& request);

    // The body as a JSON object: blank gives an empty one; malformed JSON or
    // UTF-8, or JSON that is not an object, raises AgentRequestError.
    static QJsonObject readJsonBody(const net::HttpRequest& request);
    // The "projectId" of a start or stop body, trimmed: a text or absent
    // (a blank one counts as absent); another kind raises
    // AgentRequestError, as readJsonBody does.
    static std::optional<QString> projectIdOfBody(const net::HttpRequest& request);

private:
    enum class AgentRoute {
        none,
        legacyLanguage,
        overview,
        trailingSlash,
        health,
        status,
        overviewProjects,
        start,
        stop
    };
    class GuardedRoute;
    class OwnRoute;
    class ProxiedRoute;

    static AgentRoute agentRouteFor(const net::HttpRequest& head);

    Collaborators m_collaborators;
    ProjectStartFlights m_starts;
};

} // namespace corvane::remote
