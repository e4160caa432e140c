#include "workspace_agent_router.h"

#include "agent_answers.h"
#include "agent_request_error.h"
#include "agent_request_guard.h"
#include "agent_routes.h"
#include "workspace_agent_code_server_proxy.h"
#include "workspace_agent_overview_project.h"
#include "workspace_agent_projects.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "core/ordered_json_object.h"
#include "l10n/app_localizations.h"
#include "net/http_server.h"
#include "remote/codeserver/code_servers.h"
#include "remote/codeserver/project_slug.h"
#include "remote/overview_language.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace corvane::remote {

using net::HttpRequest;
using net::HttpResponse;

// A route of the agent's server: the request guard first, for requests and
// WebSocket upgrades alike; a request it lets through is answered, one that
// raises gets the answer to its failure.
class WorkspaceAgentRouter::GuardedRoute : public Route {
public:
    explicit GuardedRoute(const WorkspaceAgentRouter& router)
        : m_config(router.m_collaborators.config)
    {
    }

    // Every upgrade is taken here: the guard's refusal, or the route's own
    // answer to it.
    bool takesUpgrade() const override { return true; }

    QCoro::Task<HttpResponse> handle(HttpRequest request) final
    {
        if (const std::optional<HttpResponse> refused = AgentRequestGuard::fromConfig(m_config).refusal(request))
            co_return *refused;
        std::exception_ptr failure;
        try {
            co_return co_await answer(std::move(request));
        } catch (...) {
            failure = std::current_exception();
        }
        co_return AgentAnswers::failure(failure);
    }

    void upgrade(const HttpRequest& request, QTcpSocket* socket) final
    {
        if (const std::optional<HttpResponse> refused = AgentRequestGuard::fromConfig(m_config).refusal(request)) {
            net::HttpServer::respondAndClose(socket, *refused);
            return;
        }
        takeUpgrade(request, socket);
    }

protected:
    virtual QCoro::Task<HttpResponse> answer(HttpRequest request) = 0;
    virtual void takeUpgrade(const HttpRequest& request, QTcpSocket* socket) = 0;

private:
    const RemoteDevelopmentConfigService& m_config;
};

// The agent's own routes (and 404 where none matches). They answer plain
// requests only, and read small JSON bodies whole.
class WorkspaceAgentRouter::OwnRoute final : public GuardedRoute {
public:
    OwnRoute(WorkspaceAgentRouter& router, AgentRoute route)
        : GuardedRoute(router)
        , m_router(router)
        , m_route(route)
    {
    }

    // /health answers from nothing but itself: it needs none of the places
    // that slow requests may hold.
    bool answersAtOnce() const override { return m_route == AgentRoute::health; }

private:
    // Each answer uses the router only before its one wait: the agent may go
    // meanwhile.
    QCoro::Task<HttpResponse> answer(HttpRequest request) override
    {
        const Collaborators& collaborators = m_router.m_collaborators;
        switch (m_route) {
        case AgentRoute::legacyLanguage:
            co_return AgentAnswers::redirect(QByteArrayLiteral("/"));
        case AgentRoute::overview: {
            const QByteArray html = co_await collaborators.projects.overviewHtml(languageForRequest(request));
            co_return AgentAnswers::unframeableHtml(html);
        }
        case AgentRoute::trailingSlash:
            co_return AgentAnswers::redirect(*AgentRoutes::projectPathTrailingSlashRedirect(request));
        case AgentRoute::health: {
            core::OrderedJsonObject body;
            body.insert(QStringLiteral("ok"), true);
            co_return AgentAnswers::json(body);
        }
        case AgentRoute::status:
            co_return instances();
        case AgentRoute::overviewProjects: {
            const QList<WorkspaceAgentOverviewProject> projects
                = co_await collaborators.projects.loadOverviewProjects();
            co_return AgentAnswers::json(WorkspaceAgentOverviewProject::listJson(projects));
        }
        case AgentRoute::start:
        case AgentRoute::stop:
            co_return co_await startOrStop(std::move(request));
        case AgentRoute::none:
            break;
        }
        co_return AgentAnswers::empty(404);
    }

    void takeUpgrade(const HttpRequest&, QTcpSocket* socket) override
    {
        net::HttpServer::respondAndClose(socket, AgentAnswers::empty(404));
    }

    QCoro::Task<HttpResponse> startOrStop(HttpRequest request)
    {
        const bool start = m_route == AgentRoute::start;
        // The slug names a folder below the workspace: normalised here, once,
        // and only this value goes on.
        const ProjectSlug::Normalised normalised = ProjectSlug::fromPathSegment(*AgentRoutes::projectActionSlug(
            AgentRoutes::rawPath(request), start ? QByteArrayLiteral("start") : QByteArrayLiteral("stop")));
        if (normalised.verdict != ProjectSlug::Verdict::valid)
            throw AgentRequestError(normalised.problem);
        const QString slug = normalised.slug;
        // Read before a start joins another one of the project: a body the
        // agent cannot read is this request's own refusal.
        const std::optional<QString> projectId = projectIdOfBody(request);
        if (!start) {
            ProjectStop stop(m_router.m_collaborators.stop, projectId, slug);
            co_return co_await stop.run();
        }
        // One start per project at a time; a start asked for meanwhile
        // gets the running one's answer once its id is checked as for a
        // start of its own (see ProjectStartFlights). The start holds
        // itself until it has answered.
        const auto operation = std::make_shared<ProjectStart>(
            m_router.m_collaborators.start, projectId, slug, languageForRequest(request));
        co_return co_await m_router.m_starts.run(slug, operation);
    }

    HttpResponse instances() const
    {
        QList<core::OrderedJsonObject> list;
        for (const CodeServerInstance& instance : m_router.m_collaborators.codeServers.listInstances())
            list.append(instance.toJson());
        core::OrderedJsonObject body;
        body.insert(QStringLiteral("instances"), list);
        return AgentAnswers::json(body);
    }

    WorkspaceAgentRouter& m_router;
    AgentRoute m_route;
};

// A running code-server's traffic, handed to the proxy: uploads pass on as
// they come, the request may wait long for code-server, and WebSockets are
// piped.
class WorkspaceAgentRouter::ProxiedRoute final : public GuardedRoute {
public:
    ProxiedRoute(const WorkspaceAgentRouter& router, AgentRoutes::CodeServerRoute target, QString publicPrefix)
        : GuardedRoute(router)
        , m_proxy(router.m_collaborators.proxy)
        , m_target(std::move(target))
        , m_publicPrefix(std::move(publicPrefix))
    {
    }

    bool streamsBody() const override { return true; }
    bool isProxied() const override { return true; }

private:
    QCoro::Task<HttpResponse> answer(HttpRequest request) override
    {
        return m_proxy.handle(m_target.instance, m_publicPrefix, std::move(request), m_target.stripPrefix);
    }

    void takeUpgrade(const HttpRequest& request, QTcpSocket* socket) override
    {
        m_proxy.handleUpgrade(m_target.instance, m_publicPrefix, request, socket, m_target.stripPrefix);
    }

    WorkspaceAgentCodeServerProxy& m_proxy;
    AgentRoutes::CodeServerRoute m_target;
    QString m_publicPrefix;
};

WorkspaceAgentRouter::WorkspaceAgentRouter(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

std::shared_ptr<net::HttpRequestHandler::Route> WorkspaceAgentRouter::route(const HttpRequest& head)
{
    const AgentRoute own = agentRouteFor(head);
    if (own == AgentRoute::none) {
        if (std::optional<AgentRoutes::CodeServerRoute> target
            = AgentRoutes::codeServerRouteForRequest(m_collaborators.codeServers.listInstances(), head)) {
            QString prefix = WorkspaceAgentCodeServerProxy::publicPrefixFor(
                target->instance.projectSlug, QString::fromUtf8(AgentRoutes::rawPath(head)));
            return std::make_shared<ProxiedRoute>(*this, std::move(*target), std::move(prefix));
        }
    }
    return std::make_shared<OwnRoute>(*this, own);
}

QString WorkspaceAgentRouter::languageForRequest(const HttpRequest& request)
{
    if (request.query.hasQueryItem(QStringLiteral("lang"))) {
        const QString lang = request.query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded);
        if (const std::optional<QString> code = overviewLanguageCode(lang))
            return *code;
    }
    const QByteArray header = request.header("accept-language");
    return resolveOverviewLanguageFromAcceptLanguage(
        header.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromLatin1(header)));
}

std::unique_ptr<l10n::AppLocalizations> WorkspaceAgentRouter::l10nForRequest(const HttpRequest& request)
{
    return l10n::lookupAppLocalizations(languageForRequest(request));
}

QJsonObject WorkspaceAgentRouter::readJsonBody(const HttpRequest& request)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(request.body);
    if (decoder.hasError())
        throw AgentRequestError(QStringLiteral("Der Inhalt der Anfrage ist kein gültiges UTF-8."));
    if (text.trimmed().isEmpty())
        return {};
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AgentRequestError(
            QStringLiteral("Der Inhalt der Anfrage ist kein gültiges JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw AgentRequestError(QStringLiteral("Der Inhalt der Anfrage ist kein JSON-Objekt."));
    return document.object();
}

std::optional<QString> WorkspaceAgentRouter::projectIdOfBody(const HttpRequest& request)
{
    const QJsonObject body = readJsonBody(request);
    std::optional<QString> id;
    try {
        id = core::JsonReader(body).optionalTrimmedString(QStringLiteral("projectId"));
    } catch (const core::JsonFormatError& error) {
        throw AgentRequestError(error.message());
    }
    // A blank id names no project: the slug alone does.
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

WorkspaceAgentRouter::AgentRoute WorkspaceAgentRouter::agentRouteFor(const HttpRequest& head)
{
    const QByteArray path = AgentRoutes::rawPath(head);
    const bool get = head.method == "GET";
    const bool post = head.method == "POST";
    if (get && AgentRoutes::isLegacyLanguageOverviewPath(path))
        return AgentRoute::legacyLanguage;
    if (get && AgentRoutes::isOverviewRequest(path))
        return AgentRoute::overview;
    if (AgentRoutes::projectPathTrailingSlashRedirect(head))
        return AgentRoute::trailingSlash;
    if (get && path == "/health")
        return AgentRoute::health;
    if (get && path == "/status")
        return AgentRoute::status;
    if (get && path == "/api/overview/projects")
        return AgentRoute::overviewProjects;
    if (post && AgentRoutes::projectActionSlug(path, "start"))
        return AgentRoute::start;
    if (post && AgentRoutes::projectActionSlug(path, "stop"))
        return AgentRoute::stop;
    return AgentRoute::none;
}

} // namespace corvane::remote
