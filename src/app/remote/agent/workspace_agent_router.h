#pragma once

#include "agent_request_guard.h"
#include "project_start_flights.h"

#include "net/http_request.h"
#include "net/http_response.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace corvane::core {
class ServiceRegistry;
}
namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::remote {

class CodeServerControllerService;
class RemoteDevelopmentConfigService;
class WorkspaceAgentCodeServerProxy;
class WorkspaceAgentProjects;
class WorkspaceAgentReports;
class WorkspaceAgentSignIn;

// The route table of the agent's HTTP server: the overview page and its
// JSON API, start (with a clone first when needed) and stop of a project's
// code-server, and the hand-over of a running code-server's traffic to the
// reverse proxy. Every request passes the request guard first.
class WorkspaceAgentRouter final {
public:
    struct Collaborators {
        CodeServerControllerService* controller = nullptr;
        RemoteDevelopmentConfigService* config = nullptr;
        core::ServiceRegistry* registry = nullptr; // the session and the workspace service
        WorkspaceAgentCodeServerProxy* proxy = nullptr;
        WorkspaceAgentProjects* projects = nullptr;
        WorkspaceAgentReports* reports = nullptr;
        WorkspaceAgentSignIn* signIn = nullptr;
        std::function<QString()> homeDirectory;
    };

    explicit WorkspaceAgentRouter(Collaborators collaborators);
    Q_DISABLE_COPY_MOVE(WorkspaceAgentRouter)

    // Answers one request; never raises (a request the client got wrong
    // answers 400, a failure 500, each with its text).
    QCoro::Task<net::HttpResponse> handleRequest(net::HttpRequest request);
    // Takes a WebSocket upgrade: the same routing decision as a request;
    // only a code-server route is upgraded, anything else gets 404 (or the
    // guard's refusal) and is closed.
    void handleUpgrade(const net::HttpRequest& request, QTcpSocket* socket);

    // Whether the request goes to a code-server through the proxy.
    bool isProxied(const net::HttpRequest& request) const;
    // Whether the request's body streams to its handler (a proxied upload)
    // rather than being read whole first.
    bool streamsBody(const net::HttpRequest& head) const;

    // The request's language: "lang" of the query, else Accept-Language,
    // else German; always one of the seven codes.
    static QString languageForRequest(const net::HttpRequest& request);
    static std::unique_ptr<l10n::AppLocalizations> l10nForRequest(const net::HttpRequest& request);

    // The body as a JSON object: blank or not an object gives an empty one;
    // malformed JSON or UTF-8 raises AgentRequestError.
    static QJsonObject readJsonBody(const net::HttpRequest& request);
    // The "projectId" of a start or stop body: a text or absent; another
    // kind raises AgentRequestError, as readJsonBody does.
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

    AgentRoute agentRouteFor(const net::HttpRequest& request) const;
    QCoro::Task<net::HttpResponse> answer(net::HttpRequest request);
    QCoro::Task<net::HttpResponse> guardedStart(
        net::HttpRequest request, std::optional<QString> bodyProjectId, QString slug);
    QCoro::Task<net::HttpResponse> startProject(
        net::HttpRequest request, std::optional<QString> bodyProjectId, QString slug);
    QCoro::Task<net::HttpResponse> stopProject(std::optional<QString> projectId, QString slug);
    QCoro::Task<net::HttpResponse> overviewProjects();
    net::HttpResponse instances() const;

    // The answer to a request that raised: 400 for an AgentRequestError,
    // logged as a refusal; else 500, logged as a failure with the stack.
    static net::HttpResponse failureResponse(std::exception_ptr failure);

    Collaborators m_collaborators;
    ProjectStartFlights m_starts;
    // A start or a stop can outlive the router: the agent may go while it
    // waits (a stop waits out code-server's grace period). After each wait
    // such a request goes on only while this is there.
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};

} // namespace corvane::remote
