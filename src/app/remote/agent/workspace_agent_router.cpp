#include "workspace_agent_router.h"

#include "agent_project_clone.h"
#include "agent_project_folders.h"
#include "agent_request_error.h"
#include "agent_routes.h"
#include "workspace_agent_code_server_proxy.h"
#include "workspace_agent_config.h"
#include "workspace_agent_projects.h"
#include "workspace_agent_reports.h"
#include "workspace_agent_sign_in.h"

#include "core/app_exception.h"
#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "core/ordered_json_object.h"
#include "core/overview_language.h"
#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "core/stack_trace.h"
#include "l10n/app_localizations.h"
#include "net/http_server.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/codeserver/code_server_paths.h"
#include "remote/codeserver/project_slug.h"
#include "session/auth_session_service.h"
#include "workspace/service/developer_workspace_service.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringDecoder>

namespace corvane::remote {

using net::HttpRequest;
using net::HttpResponse;

namespace {

HttpResponse jsonResponse(const core::OrderedJsonObject& body)
{
    HttpResponse response;
    response.headers.append(
        { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8") });
    response.body = body.toJson();
    return response;
}

HttpResponse redirect(const QByteArray& location)
{
    HttpResponse response;
    response.status = 301;
    response.headers.append({ QByteArrayLiteral("location"), location });
    return response;
}

HttpResponse emptyAnswer(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

// A request whose agent went while it waited: nobody reads the answer.
HttpResponse agentGone()
{
    return emptyAnswer(503);
}

HttpResponse refusal(const QString& text)
{
    return HttpResponse::text(409, text);
}

// A page of the agent: no other site may frame it (and its Start, Stop and
// Clone buttons).
HttpResponse unframeableHtml(const QString& html)
{
    HttpResponse response = HttpResponse::html(200, html);
    response.headers.append({ QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY") });
    response.headers.append(
        { QByteArrayLiteral("Content-Security-Policy"), QByteArrayLiteral("frame-ancestors 'none'") });
    return response;
}

// The project folder a start made. When the start ends without code-server
// (refused, failed) and the folder is still empty, it goes again: a later
// start would take the empty folder for a cloned project and never clone.
class CreatedFolder final {
public:
    explicit CreatedFolder(QString path)
        : m_path(std::move(path))
    {
    }
    Q_DISABLE_COPY_MOVE(CreatedFolder)
    ~CreatedFolder()
    {
        if (!m_kept && !m_path.isEmpty())
            QDir().rmdir(m_path); // only when empty
    }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace

WorkspaceAgentRouter::WorkspaceAgentRouter(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
    Q_ASSERT(m_collaborators.controller && m_collaborators.config && m_collaborators.registry && m_collaborators.proxy
        && m_collaborators.projects && m_collaborators.reports && m_collaborators.signIn
        && m_collaborators.homeDirectory);
}

QString WorkspaceAgentRouter::languageForRequest(const HttpRequest& request)
{
    if (request.query.hasQueryItem(QStringLiteral("lang"))) {
        const QString lang = request.query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded);
        if (const std::optional<QString> code = core::overviewLanguageCode(lang))
            return *code;
    }
    const QByteArray header = request.header("accept-language");
    return core::resolveOverviewLanguageFromAcceptLanguage(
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
    return document.isObject() ? document.object() : QJsonObject();
}

std::optional<QString> WorkspaceAgentRouter::projectIdOfBody(const HttpRequest& request)
{
    const QJsonObject body = readJsonBody(request);
    try {
        return core::JsonReader(body).optionalString(QStringLiteral("projectId"));
    } catch (const core::JsonFormatError& error) {
        throw AgentRequestError(error.message());
    }
}

HttpResponse WorkspaceAgentRouter::failureResponse(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AgentRequestError& refused) {
        core::QbLogger::info(QStringLiteral("[WorkspaceAgent] request refused: ") + refused.message());
        return HttpResponse::text(400, refused.message());
    } catch (...) {
        core::QbLogger::error(QStringLiteral("[WorkspaceAgent] request failed"), failure, core::currentStackTrace());
    }
    return HttpResponse::text(500, core::describeException(failure));
}

QCoro::Task<HttpResponse> WorkspaceAgentRouter::handleRequest(HttpRequest request)
{
    if (const std::optional<HttpResponse> refused
        = AgentRequestGuard::fromConfig(*m_collaborators.config).refusal(request))
        co_return *refused;
    std::exception_ptr failure;
    try {
        co_return co_await answer(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failureResponse(failure);
}

void WorkspaceAgentRouter::handleUpgrade(const HttpRequest& request, QTcpSocket* socket)
{
    if (const std::optional<HttpResponse> refused
        = AgentRequestGuard::fromConfig(*m_collaborators.config).refusal(request)) {
        net::HttpServer::respondAndClose(socket, *refused);
        return;
    }
    // The agent's own routes answer plain requests only.
    std::optional<AgentRoutes::CodeServerRoute> route;
    if (agentRouteFor(request) == AgentRoute::none)
        route = AgentRoutes::codeServerRouteForRequest(m_collaborators.controller->listInstances(), request);
    if (!route) {
        net::HttpServer::respondAndClose(socket, emptyAnswer(404));
        return;
    }
    const QString path = QString::fromUtf8(AgentRoutes::rawPath(request));
    m_collaborators.proxy->handleUpgrade(route->instance,
        WorkspaceAgentCodeServerProxy::publicPrefixFor(route->instance.projectSlug, path), request, socket,
        route->stripPrefix);
}

bool WorkspaceAgentRouter::isProxied(const HttpRequest& request) const
{
    return agentRouteFor(request) == AgentRoute::none
        && AgentRoutes::codeServerRouteForRequest(m_collaborators.controller->listInstances(), request).has_value();
}

bool WorkspaceAgentRouter::streamsBody(const HttpRequest& head) const
{
    // Uploads to code-server pass on as they come; the agent's own routes
    // read small JSON bodies whole.
    return isProxied(head);
}

WorkspaceAgentRouter::AgentRoute WorkspaceAgentRouter::agentRouteFor(const HttpRequest& request) const
{
    const QByteArray path = AgentRoutes::rawPath(request);
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (get && AgentRoutes::isLegacyLanguageOverviewPath(path))
        return AgentRoute::legacyLanguage;
    if (get && AgentRoutes::isOverviewRequest(path))
        return AgentRoute::overview;
    if (AgentRoutes::projectPathTrailingSlashRedirect(request))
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

QCoro::Task<HttpResponse> WorkspaceAgentRouter::answer(HttpRequest request)
{
    const QByteArray path = AgentRoutes::rawPath(request);
    switch (agentRouteFor(request)) {
    case AgentRoute::legacyLanguage:
        co_return redirect(QByteArrayLiteral("/"));
    case AgentRoute::overview: {
        const QString html = co_await m_collaborators.projects->overviewHtml(languageForRequest(request));
        co_return unframeableHtml(html);
    }
    case AgentRoute::trailingSlash:
        co_return redirect(*AgentRoutes::projectPathTrailingSlashRedirect(request));
    case AgentRoute::health: {
        core::OrderedJsonObject body;
        body.insert(QStringLiteral("ok"), true);
        co_return jsonResponse(body);
    }
    case AgentRoute::status:
        co_return instances();
    case AgentRoute::overviewProjects:
        co_return co_await overviewProjects();
    case AgentRoute::start:
    case AgentRoute::stop: {
        const bool start = agentRouteFor(request) == AgentRoute::start;
        // The slug names a folder below the workspace: normalised here, once,
        // and only this value goes on.
        const ProjectSlug::Normalised normalised = ProjectSlug::fromPathSegment(
            *AgentRoutes::projectActionSlug(path, start ? QByteArrayLiteral("start") : QByteArrayLiteral("stop")));
        if (normalised.verdict != ProjectSlug::Verdict::valid)
            throw AgentRequestError(normalised.problem);
        const QString slug = normalised.slug;
        // Read before a start joins another one of the project: a body the
        // agent cannot read is this request's own refusal.
        const std::optional<QString> projectId = projectIdOfBody(request);
        if (!start)
            co_return co_await stopProject(projectId, slug);
        ProjectStartFlights::Start run
            = [this, request, projectId, slug]() { return guardedStart(request, projectId, slug); };
        co_return co_await m_starts.run(slug, std::move(run));
    }
    case AgentRoute::none:
        break;
    }
    const std::optional<AgentRoutes::CodeServerRoute> route
        = AgentRoutes::codeServerRouteForRequest(m_collaborators.controller->listInstances(), request);
    if (!route)
        co_return emptyAnswer(404);
    const QString prefix
        = WorkspaceAgentCodeServerProxy::publicPrefixFor(route->instance.projectSlug, QString::fromUtf8(path));
    co_return co_await m_collaborators.proxy->handle(route->instance, prefix, std::move(request), route->stripPrefix);
}

QCoro::Task<HttpResponse> WorkspaceAgentRouter::overviewProjects()
{
    const QList<WorkspaceAgentOverviewProject> projects = co_await m_collaborators.projects->loadOverviewProjects();
    co_return jsonResponse(WorkspaceAgentOverviewProject::listJson(projects));
}

HttpResponse WorkspaceAgentRouter::instances() const
{
    QList<core::OrderedJsonObject> list;
    for (const CodeServerInstance& instance : m_collaborators.controller->listInstances())
        list.append(instance.toJson());
    core::OrderedJsonObject body;
    body.insert(QStringLiteral("instances"), list);
    return jsonResponse(body);
}

QCoro::Task<HttpResponse> WorkspaceAgentRouter::guardedStart(
    HttpRequest request, std::optional<QString> bodyProjectId, QString slug)
{
    std::exception_ptr failure;
    try {
        co_return co_await startProject(std::move(request), bodyProjectId, slug);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failureResponse(failure);
}

QCoro::Task<HttpResponse> WorkspaceAgentRouter::startProject(
    HttpRequest request, std::optional<QString> bodyProjectId, QString slug)
{
    const std::weak_ptr<const bool> routerThere = m_lifetime;
    const std::optional<QJsonObject> config = co_await m_collaborators.reports->fetchWorkspaceConfig();
    if (routerThere.expired())
        co_return agentGone();
    const std::optional<QJsonObject> entry = WorkspaceAgentConfig::projectEntryFromConfig(config, bodyProjectId, slug);
    QString projectId = slug;
    if (bodyProjectId)
        projectId = *bodyProjectId;
    else if (entry) {
        if (const std::optional<QString> id
            = core::JsonReader(*entry).optionalTrimmedString(QStringLiteral("projectId")))
            projectId = *id;
    }

    const std::optional<workspace::WorkspaceProject> project
        = co_await m_collaborators.projects->resolveLocalProjectForStart(config, entry, projectId, slug);
    if (routerThere.expired())
        co_return agentGone();
    const std::unique_ptr<l10n::AppLocalizations> messages = l10nForRequest(request);
    if (!project)
        co_return refusal(messages->local_remote_agent_missing_project_info());

    // Whatever the configuration names, the folder made and opened lies
    // below the workspace root or the home folder.
    const QStringList roots = m_collaborators.projects->projectRoots();
    const QString& root = roots.first();
    const QString folder = project->localPath().trimmed();
    if (!AgentProjectFolders::liesBelow(folder.isEmpty() ? CodeServerPaths::joinPath(root, slug) : folder, roots))
        co_return HttpResponse::text(400, QStringLiteral("Der Projektordner liegt außerhalb des Workspace."));

    const QStringList missing = co_await m_collaborators.projects->missingDependencyLabelsForProject(project);
    if (routerThere.expired())
        co_return agentGone();
    if (!missing.isEmpty())
        co_return refusal(messages->local_remote_agent_missing_tools(missing.join(QStringLiteral(", "))));

    const bool folderWasThere = folder.isEmpty() || QFileInfo(folder).isDir();
    AgentProjectFolders::ensureLocalProjectDirectory(*project);
    CreatedFolder createdFolder(folderWasThere ? QString() : folder);
    if (m_collaborators.projects->projectNeedsClone(*project)) {
        const bool signedIn = co_await m_collaborators.signIn->ensureAuthenticated();
        if (routerThere.expired())
            co_return agentGone();
        if (!signedIn)
            co_return refusal(messages->local_remote_agent_not_authenticated());
        core::ServiceRegistry& registry = *m_collaborators.registry;
        const AgentProjectClone::Outcome outcome
            = co_await AgentProjectClone::cloneProjectForAgent(registry.get<session::AuthSessionService>(),
                registry.get<workspace::DeveloperWorkspaceService>(), *project, *messages);
        if (routerThere.expired())
            co_return agentGone();
        if (!outcome.success)
            co_return refusal(outcome.message);
    }

    // The port comes from the configuration or the controller, never from
    // the request.
    const std::optional<int> port = WorkspaceAgentConfig::upstreamPort(entry);
    const CodeServerInstance instance = co_await m_collaborators.controller->startLocal(
        projectId, project->localPath(), slug, project->repositories(), root, port);
    createdFolder.keep();
    if (routerThere.expired())
        co_return agentGone();
    co_await m_collaborators.reports->reportProjectStatus(instance.projectId, CodeServerInstance::running);
    co_return jsonResponse(instance.toJson());
}

QCoro::Task<HttpResponse> WorkspaceAgentRouter::stopProject(std::optional<QString> projectId, QString slug)
{
    const std::weak_ptr<const bool> routerThere = m_lifetime;
    const CodeServerInstance instance = co_await m_collaborators.controller->stopLocal(projectId, slug);
    if (routerThere.expired())
        co_return agentGone();
    co_await m_collaborators.reports->reportProjectStatus(instance.projectId, CodeServerInstance::stopped);
    co_return jsonResponse(instance.toJson());
}

} // namespace corvane::remote
