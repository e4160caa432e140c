/*
 * Talks to the backend over HTTP: two POSTs carry the heartbeat and a project's status, one GET
 * brings the configuration. Each request first asks target() for the base URL, workspace id and
 * token, and is skipped without a log entry when it gives none. Exceptions end in the log, so a
 * caller sees a finished task or an empty result. workspaceConfig() answers from a cache while it
 * is fresh; otherwise fetchWorkspaceConfig() joins or starts a fetch, whose result keepConfig()
 * stores. Members are read before a request's first wait, because the request may outlast the
 * object.
 */
#include "workspace_agent_reports.h"

#include "login_password_script.h"
#include "tailscale_address.h"

#include "core/json_reader.h"
#include "core/ordered_json_object.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "core/workspace_context_service.h"
#include "session/auth_session_service.h"
#include "session/backend_http_client.h"
#include "session/backend_path.h"

#include <QFile>
#include <QJsonDocument>

namespace corvane::remote {

using core::QbLogger;

namespace {

const QString kVersion = QStringLiteral("local-client");

} // namespace

// The context service and the session are held by reference, so both must outlive every call made
// on this object.
WorkspaceAgentReports::WorkspaceAgentReports(core::WorkspaceContextService& contextService,
    std::function<core::WorkspaceContext()> context, session::AuthSessionService& session,
    workspace::ProcessContext processContext, Limits limits)
    : m_contextService(contextService)
    , m_context(std::move(context))
    , m_session(session)
    , m_processContext(std::move(processContext))
    , m_limits(limits)
{
}

std::optional<QString> WorkspaceAgentReports::workspaceApiBackend()
{
    // Must run before backendUrl() is read below, so that the URL includes whatever this call sets
    // up.
    m_session.configureWorkspaceBackendUrl(m_contextService);
    const QString url = m_session.backendUrl().trimmed();
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> WorkspaceAgentReports::readFile(const std::optional<QString>& path)
{
    const QString trimmedPath = path.value_or(QString()).trimmed();
    if (trimmedPath.isEmpty())
        return std::nullopt;
    QFile file(trimmedPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An existing but empty file gives an empty string, not none, so target() tests the token for
    // both.
    return QString::fromUtf8(file.readAll()).trimmed();
}

QUrl WorkspaceAgentReports::Target::url(const QString& leaf) const
{
    // The id as one path segment, whatever it holds.
    return QUrl(baseUrl + QStringLiteral("/workspace-agent/") + session::backendPathSegment(workspaceId) + leaf);
}

std::optional<WorkspaceAgentReports::Target> WorkspaceAgentReports::target()
{
    // One copy serves the mode check, the id and the token path, so all three come from the same
    // context.
    const core::WorkspaceContext context = m_context();
    if (!context.isWorkspace())
        return std::nullopt;
    const std::optional<QString> base = workspaceApiBackend();
    const QString workspaceId = context.workspaceCorvaneId.value_or(QString()).trimmed();
    const std::optional<QString> token = readFile(context.agentTokenPath);
    if (!base || workspaceId.isEmpty() || !token || token->isEmpty())
        return std::nullopt;
    return Target { *base, workspaceId, *token };
}

QCoro::Task<> WorkspaceAgentReports::reportHeartbeat()
{
    // Resolved before the first wait because target() uses members; the result holds its own
    // strings and stays valid afterwards.
    std::optional<Target> destination;
    try {
        destination = target();
    } catch (...) {
        QbLogger::error(
            QStringLiteral("[WorkspaceAgent] heartbeat failed"), std::current_exception(), core::currentStackTrace());
        co_return;
    }
    if (!destination)
        co_return;
    // Everything after the first wait is a copy: the agent need not outlive
    // a heartbeat under way.
    const workspace::ProcessContext processContext = m_processContext;
    const Limits limits = m_limits;
    std::exception_ptr failure;
    try {
        const std::optional<QString> tailnetAddress = co_await TailscaleAddress::resolveIpv4(processContext);
        core::OrderedJsonObject body;
        body.insert(QStringLiteral("agentToken"), destination->agentToken);
        body.insert(QStringLiteral("version"), kVersion);
        // Without a Tailscale address the field is left out and the heartbeat still goes out.
        if (tailnetAddress)
            body.insert(QStringLiteral("tailscaleIp"), *tailnetAddress);
        const session::BackendHttpClient::Headers headers { { "Content-Type", "application/json" } };
        session::BackendHttpClient client(limits.heartbeat);
        const session::BackendAnswer answer = co_await client.send(
            QByteArrayLiteral("POST"), destination->url(QStringLiteral("/heartbeat")), headers, body.toJson());
        // A password is taken only from a success answer. Applying it is part of this task and has
        // its own time limit, apart from the request's; an exception from it is logged as a failed
        // heartbeat.
        if (answer.isSuccess()) {
            if (const std::optional<QString> password = loginPasswordFromAnswer(answer.body))
                co_await LoginPasswordScript::apply(processContext, *password, limits.loginPassword);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        QbLogger::error(QStringLiteral("[WorkspaceAgent] heartbeat failed"), failure, core::currentStackTrace());
}

std::optional<QString> WorkspaceAgentReports::loginPasswordFromAnswer(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QStringLiteral("applyLoginPassword"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The value need not be a JSON string, since textForm() turns it into text first. For example,
    // "  abc " gives "abc", and "   " gives none.
    const QString password = core::JsonReader::textForm(value).trimmed();
    if (password.isEmpty())
        return std::nullopt;
    return password;
}

// The strings are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<> WorkspaceAgentReports::reportProjectStatus(QString projectId, QString status)
{
    std::exception_ptr failure;
    try {
        if (const std::optional<Target> destination = target()) {
            core::OrderedJsonObject body;
            body.insert(QStringLiteral("projectId"), projectId);
            body.insert(QStringLiteral("status"), status);
            const session::BackendHttpClient::Headers headers { { "Content-Type", "application/json" },
                { "X-Workspace-Agent-Token", destination->agentToken.toUtf8() } };
            session::BackendHttpClient client(m_limits.status);
            // The answer is not read, whatever its status.
            co_await client.send(QByteArrayLiteral("POST"), destination->url(QStringLiteral("/code-server-status")),
                headers, body.toJson());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        QbLogger::error(QStringLiteral("[WorkspaceAgent] status report failed"), failure, core::currentStackTrace());
}

QCoro::Task<std::optional<QJsonObject>> WorkspaceAgentReports::workspaceConfig()
{
    const ConfigCache& cache = *m_configCache;
    // An invalid age means no answer has come yet. While a fetch runs, the caller joins it instead
    // of taking the older copy. With the default 5 s, an answer 4999 ms old is returned and one
    // 5000 ms old is fetched again. A kept "none" counts as an answer too, so a failed fetch is
    // not repeated within that time.
    if (cache.age.isValid() && !cache.fetch.isRunning()
        && std::chrono::milliseconds(cache.age.elapsed()) < m_limits.configCacheTime)
        co_return cache.config;
    co_return co_await fetchWorkspaceConfig();
}

QCoro::Task<std::optional<QJsonObject>> WorkspaceAgentReports::fetchWorkspaceConfig()
{
    // The fetch starts here, before the first wait: it uses this object only
    // then.
    const std::shared_ptr<ConfigCache> cache = m_configCache;
    return cache->fetch.get([this, cache] { return keepConfig(cache, fetchConfigOnce()); });
}

// Static, with the cache passed as a shared pointer, so the answer can still be stored after the
// agent's object is gone.
QCoro::Task<std::optional<QJsonObject>> WorkspaceAgentReports::keepConfig(
    std::shared_ptr<ConfigCache> cache, QCoro::Task<std::optional<QJsonObject>> fetching)
{
    std::optional<QJsonObject> config = co_await std::move(fetching);
    // A failed fetch replaces an earlier good configuration with none. The age restarts when the
    // answer arrives, not when the request was sent, so a slow request does not shorten the time
    // it is kept.
    cache->config = config;
    cache->age.start();
    co_return config;
}

QCoro::Task<std::optional<QJsonObject>> WorkspaceAgentReports::fetchConfigOnce()
{
    std::exception_ptr failure;
    try {
        if (const std::optional<Target> destination = target()) {
            const session::BackendHttpClient::Headers headers { { "X-Workspace-Agent-Token",
                destination->agentToken.toUtf8() } };
            session::BackendHttpClient client(m_limits.config);
            const session::BackendAnswer answer
                = co_await client.send(QByteArrayLiteral("GET"), destination->url(QStringLiteral("/config")), headers);
            // Stricter than the heartbeat's success test: any status but 200 gives none, without a
            // log entry.
            if (answer.status != 200)
                co_return std::nullopt;
            // Malformed JSON yields a null document, which the object test below turns into none.
            const QJsonDocument document = QJsonDocument::fromJson(answer.body);
            if (!document.isObject())
                co_return std::nullopt;
            co_return document.object();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        QbLogger::error(QStringLiteral("[WorkspaceAgent] config fetch failed"), failure, core::currentStackTrace());
    // Reached when there is no target, or after an exception was logged; keepConfig() stores this
    // none like any other answer.
    co_return std::nullopt;
}

} // namespace corvane::remote
