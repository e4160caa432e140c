/*
 * Holds the state of the signed-in session (user, organizations, selected organization, projects)
 * and loads it from the backend. The JSON helpers go through sendAuthenticated(), which refreshes
 * the token and repeats a request once after a 401. Loaders keep results in locals while they
 * wait, then compare the service pointer, the session epoch and, for projects, the selected
 * organization before storing them. That way a late answer cannot overwrite a newer session or
 * selection. Listeners learn of stored changes through notify().
 */
#include "auth_session_service.h"

#include "backend_path.h"
#include "backend_request_exception.h"
#include "backend_transport_error.h"
#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "session_token_store.h"

#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "core/workspace_backend_url.h"
#include "core/workspace_context_source.h"

#include <QJsonDocument>

namespace corvane::session {

using core::QbLogger;

// String literals stay out of co_await expressions: GCC 12 cannot keep a
// literal array alive across a suspension point.
namespace {

// backendRequestUrl() appends these directly to the base URL, so each needs its leading slash.
const QString kMePath = QStringLiteral("/auth/me");
const QString kOrganizationsPath = QStringLiteral("/my/organizations");
const QString kWorkspacesPath = QStringLiteral("/my/workspaces");
const QString kRemoteDevelopmentSessionPath = QStringLiteral("/auth/remote-development/session");

QString projectsPath(const QString& organizationId)
{
    return QStringLiteral("/my/organizations/") + backendPathSegment(organizationId) + QStringLiteral("/projects");
}

QString cloneRepositoriesPath(const QString& projectId)
{
    return QStringLiteral("/my/local-app/projects/") + backendPathSegment(projectId)
        + QStringLiteral("/clone-repositories");
}

QString registerComputerPath(const QString& organizationId)
{
    return QStringLiteral("/my/organizations/") + backendPathSegment(organizationId)
        + QStringLiteral("/computers/register");
}

QString updateComputerPath(const QString& computerId)
{
    return QStringLiteral("/my/computers/") + backendPathSegment(computerId) + QStringLiteral("/update-computer");
}

core::OrderedJsonObject registrationBody(const QString& deviceId, const QString& displayName, const QString& appVersion)
{
    core::OrderedJsonObject body;
    body.insert(QStringLiteral("deviceId"), deviceId);
    // A name or version that is blank after trimming is left out of the body instead of being sent
    // as an empty string; " Mac " is sent as "Mac". The device id goes out exactly as given.
    if (const QString name = displayName.trimmed(); !name.isEmpty())
        body.insert(QStringLiteral("displayName"), name);
    if (const QString version = appVersion.trimmed(); !version.isEmpty())
        body.insert(QStringLiteral("corvaneAppVersion"), version);
    body.insert(QStringLiteral("operatingSystem"), QStringLiteral("macos"));
    return body;
}

} // namespace

AuthSessionService::AuthSessionService(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_http(std::make_unique<BackendHttpClient>(m_dependencies.requestTimeLimit, m_dependencies.maxAnswerBytes))
{
    // Both must be set: the token store takes the preferences by reference, and Q_ASSERT checks
    // nothing in a release build.
    Q_ASSERT(m_dependencies.preferences);
    Q_ASSERT(m_dependencies.credentials);
    m_tokens = std::make_shared<SessionTokenStore>(*m_dependencies.preferences, m_dependencies.credentials);
}

AuthSessionService::~AuthSessionService() = default;

// ---- State and lookups ------------------------------------------------------

QString AuthSessionService::backendUrl() const
{
    // The workspace's override wins over the compiled URL, which is worked out on first use and
    // then kept.
    if (m_backendUrlOverride)
        return *m_backendUrlOverride;
    if (!m_compiledBackendUrl)
        m_compiledBackendUrl = core::WorkspaceBackendUrl::normalizeBackendBaseUrl();
    return *m_compiledBackendUrl;
}

void AuthSessionService::configureWorkspaceBackendUrl(core::WorkspaceContextSource& context)
{
    // Computed here and not taken from backendUrl(), which would return an earlier override once
    // one is set and so feed it back in as the default.
    if (!m_compiledBackendUrl)
        m_compiledBackendUrl = core::WorkspaceBackendUrl::normalizeBackendBaseUrl();
    m_backendUrlOverride = context.apiBackendUrl(*m_compiledBackendUrl);
}

std::optional<UserOrganization> AuthSessionService::selectedOrganization() const
{
    if (!m_selectedOrganizationId)
        return std::nullopt;
    // The selected id need not be in the list, since selectOrganization() stores what it is given.
    // Such an id gives no organization here.
    for (const UserOrganization& organization : m_organizations) {
        if (organization.id == *m_selectedOrganizationId)
            return organization;
    }
    return std::nullopt;
}

std::optional<UserProject> AuthSessionService::projectById(const QString& projectId) const
{
    // The id asked for is trimmed, but the ids in the list are compared as they are. A blank id
    // never matches.
    const QString id = projectId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    for (const UserProject& project : m_projects) {
        if (project.id == id)
            return project;
    }
    return std::nullopt;
}

QString AuthSessionService::resolveBackendMediaUrl(const std::optional<QString>& path) const
{
    const QString trimmed = path.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return {};
    // Paths that already carry one of these schemes come back trimmed but otherwise unchanged. The
    // comparison is case-sensitive.
    for (const char* scheme : { "http://", "https://", "file://" }) {
        if (trimmed.startsWith(QLatin1String(scheme)))
            return trimmed;
    }
    // Exactly one slash joins the two parts: with a base of "B" or "B/", both "img/a.png" and
    // "/img/a.png" give "B/img/a.png".
    QString base = backendUrl();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return trimmed.startsWith(QLatin1Char('/')) ? base + trimmed : base + QLatin1Char('/') + trimmed;
}

void AuthSessionService::notify()
{
    Q_EMIT changed();
}

QString AuthSessionService::connectionFailureMessage() const
{
    return QStringLiteral("Die Verbindung zum Backend unter %1 konnte nicht hergestellt werden.").arg(backendUrl());
}

// ---- Backend client ---------------------------------------------------------

BackendHttpClient::Headers AuthSessionService::headers() const
{
    // Built anew for each send, so that the repeat after a token refresh carries the new token.
    // Without an access token the Authorization header is absent.
    BackendHttpClient::Headers result { { "Content-Type", "application/json" } };
    if (m_accessToken)
        result.append({ "Authorization", "Bearer " + m_accessToken->toUtf8() });
    return result;
}

QUrl AuthSessionService::backendRequestUrl(const QString& path) const
{
    // In strict mode a malformed URL becomes an invalid QUrl, where Qt's tolerant mode would try
    // to repair it.
    return QUrl(backendUrl() + path, QUrl::StrictMode);
}

// Every coroutine of the service checks after each wait that the service is
// still there (`self`): the app may let go of it while a request runs, and
// nothing of it may be touched then.
QCoro::Task<BackendAnswer> AuthSessionService::sendAuthenticated(QByteArray method, QString path, QByteArray body)
{
    // Turns null when the service is destroyed. It lives in the coroutine's frame and so can still
    // be read after the service is gone.
    const QPointer<AuthSessionService> self(this);
    co_await refreshTokenIfNeeded();
    throwIfGone(self);
    BackendAnswer answer = co_await m_http->send(method, backendRequestUrl(path), headers(), body);
    throwIfGone(self);
    // Repeats once, and just when there is a refresh token to use. A 401 followed by a 200 returns
    // the 200; a second 401 is returned as it is. The method and body are passed by value, so they
    // are still there for the second send.
    if (answer.status == 401 && !m_refreshToken.value_or(QString()).trimmed().isEmpty()) {
        co_await refreshTokenIfNeeded(true);
        throwIfGone(self);
        answer = co_await m_http->send(method, backendRequestUrl(path), headers(), body);
    }
    // No check is needed after the second send, because the local answer is all that is touched.
    co_return answer;
}

void AuthSessionService::throwIfGone(const QPointer<AuthSessionService>& self)
{
    // Throwing unwinds the waiting coroutine before it reaches a member. Callers that catch must
    // test their own pointer before they use the service.
    if (!self)
        throw BackendTransportError(QStringLiteral("The session service was closed while a request ran."));
}

// The path is taken by value because a reference could dangle while the coroutine is suspended.
// After the wait only the local answer is read, so whoever awaits this has to check the service
// itself.
QCoro::Task<QJsonObject> AuthSessionService::getJson(QString path)
{
    const BackendAnswer answer = co_await sendAuthenticated(BackendHttpClient::get, path, {});
    co_return answer.decodeObject();
}

QCoro::Task<QJsonArray> AuthSessionService::getJsonList(QString path)
{
    const BackendAnswer answer = co_await sendAuthenticated(BackendHttpClient::get, path, {});
    co_return answer.decodeList();
}

QCoro::Task<QJsonObject> AuthSessionService::postJson(QString path, QJsonObject body)
{
    // QJsonObject keeps its keys sorted by name; the overload for OrderedJsonObject is for bodies
    // whose key order matters.
    const BackendAnswer answer
        = co_await sendAuthenticated(BackendHttpClient::post, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_return answer.decodeObject();
}

QCoro::Task<QJsonObject> AuthSessionService::postJson(QString path, core::OrderedJsonObject body)
{
    const BackendAnswer answer = co_await sendAuthenticated(BackendHttpClient::post, path, body.toJson());
    co_return answer.decodeObject();
}

// Returns the answer undecoded, so the caller can look at its status and decide what to do with
// the body.
QCoro::Task<BackendAnswer> AuthSessionService::postJsonForAnswer(QString path, core::OrderedJsonObject body)
{
    co_return co_await sendAuthenticated(BackendHttpClient::post, path, body.toJson());
}

QCoro::Task<QJsonObject> AuthSessionService::patchJson(QString path, QJsonObject body)
{
    const BackendAnswer answer = co_await sendAuthenticated(
        BackendHttpClient::patch, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_return answer.decodeObject();
}

// ---- Organizations and projects ---------------------------------------------

namespace {

QList<UserOrganization> readOrganizations(const QJsonArray& list)
{
    QList<UserOrganization> organizations;
    organizations.reserve(list.size());
    for (const QJsonValue& element : list)
        organizations.append(UserOrganization::fromJson(core::JsonReader::objectElement(element)));
    return organizations;
}

bool containsOrganization(const QList<UserOrganization>& organizations, const std::optional<QString>& id)
{
    // Without a selection the answer is false, which makes reloadOrganizations() pick the first
    // organization.
    if (!id)
        return false;
    for (const UserOrganization& organization : organizations) {
        if (organization.id == *id)
            return true;
    }
    return false;
}

} // namespace

// Returns the list and stores nothing: the selection may change during the wait, so each caller
// decides whether the result is still wanted.
QCoro::Task<QList<UserProject>> AuthSessionService::loadProjects(QString organizationId)
{
    const QJsonArray list = co_await getJsonList(projectsPath(organizationId));
    QList<UserProject> projects;
    projects.reserve(list.size());
    for (const QJsonValue& element : list)
        projects.append(UserProject::fromJson(core::JsonReader::objectElement(element)));
    co_return projects;
}

QCoro::Task<> AuthSessionService::refreshSession()
{
    // Without an access token there is no session to load, so what the last one left is cleared
    // and listeners are told at once.
    if (!m_accessToken) {
        m_user.reset();
        m_organizations.clear();
        m_projects.clear();
        m_selectedOrganizationId.reset();
        notify();
        co_return;
    }
    // A sign-out (which also ends the loading) or a new sign-in while this
    // reload waits: what it loaded belongs to a session that is gone.
    const QPointer<AuthSessionService> self(this);
    // Taken before the first wait, as the later comparisons need the epoch this reload started in.
    const quint64 epoch = m_sessionEpoch;
    m_isLoading = true;
    m_errorMessage.reset();
    notify();
    try {
        co_await refreshTokenIfNeeded();
        throwIfGone(self);
        const QJsonObject me = co_await getJson(kMePath);
        // The pointer is tested first, because the epoch comparison uses the service itself. A
        // stale result ends quietly, without a notification.
        if (!self || sessionChangedSince(epoch))
            co_return;
        m_user = AuthenticatedUser::fromJson(me);
        // The user may have access to different organizations and projects by now, so the projects
        // are loaded again even if the selection stays.
        const bool current = co_await reloadOrganizations(epoch, KeptSelection::reloadProjects);
        if (!current)
            co_return;
    } catch (...) {
        // A failure from an earlier session leaves the loading flag alone, as it may now belong to
        // another reload. The exception reaches the caller in both cases.
        if (self && !sessionChangedSince(epoch)) {
            m_isLoading = false;
            notify();
        }
        throw;
    }
    m_isLoading = false;
    notify();
}

// The light counterpart of refreshSession(): user, loading flag and error message stay as they
// are, and the projects are loaded only if the selection has to change. A failure goes to the
// caller.
QCoro::Task<> AuthSessionService::refreshOrganizations()
{
    if (!m_accessToken)
        co_return;
    const quint64 epoch = m_sessionEpoch;
    const bool current = co_await reloadOrganizations(epoch, KeptSelection::keepProjects);
    // False can also mean that the service is gone, so no member may be touched in that case.
    if (current)
        notify();
}

// Returns true when the state still belongs to the session of `epoch`, and false when the service
// or that session is gone. It does not notify; that is left to the callers.
QCoro::Task<bool> AuthSessionService::reloadOrganizations(quint64 epoch, KeptSelection kept)
{
    const QPointer<AuthSessionService> self(this);
    QList<UserOrganization> organizations = readOrganizations(co_await getJsonList(kOrganizationsPath));
    if (!self || sessionChangedSince(epoch))
        co_return false;
    m_organizations = std::move(organizations);
    // With no organizations, neither a selection nor its projects can remain.
    if (m_organizations.isEmpty()) {
        m_selectedOrganizationId.reset();
        m_projects.clear();
        co_return true;
    }
    // If "b" is selected and the new list holds "a" and "c", "a" becomes the selection and its
    // projects are loaded, even with keepProjects. That option skips the load only when the
    // selection survived.
    if (!containsOrganization(m_organizations, m_selectedOrganizationId))
        m_selectedOrganizationId = m_organizations.first().id;
    else if (kept == KeptSelection::keepProjects)
        co_return true;
    // Copied, since the member can change while the projects load and is compared with this value
    // afterwards.
    const QString organizationId = *m_selectedOrganizationId;
    QList<UserProject> projects = co_await loadProjects(organizationId);
    if (!self || sessionChangedSince(epoch))
        co_return false;
    // Another selection made meanwhile keeps its own projects.
    if (m_selectedOrganizationId == organizationId)
        m_projects = std::move(projects);
    co_return true;
}

// True means that listeners were notified: the list changed, or the load failed and left an error
// message. Unlike in selectOrganization(), a failed load is not thrown on but ends up in
// m_errorMessage.
QCoro::Task<bool> AuthSessionService::refreshProjectsForSelectedOrganization()
{
    if (!m_accessToken)
        co_return false;
    // Projects without a selected organization are leftovers. They are cleared, and reported only
    // if there were some.
    if (!m_selectedOrganizationId) {
        const bool hadProjects = !m_projects.isEmpty();
        m_projects.clear();
        if (hadProjects)
            notify();
        co_return hadProjects;
    }
    const QString organizationId = *m_selectedOrganizationId;
    const QPointer<AuthSessionService> self(this);
    const quint64 epoch = m_sessionEpoch;
    try {
        QList<UserProject> projects = co_await loadProjects(organizationId);
        if (!self || sessionChangedSince(epoch) || m_selectedOrganizationId != organizationId)
            co_return false; // the selection moved on; its own load fills the list
        m_errorMessage.reset();
        // Compared before the move, which replaces the old list. An unchanged list causes no
        // notification, so a periodic call does not make listeners redraw.
        const bool listChanged = !UserProject::listsEqual(m_projects, projects);
        m_projects = std::move(projects);
        if (listChanged)
            notify();
        co_return listChanged;
    } catch (const BackendRequestException& error) {
        // The wait may have failed because the service went away, so this comes before the first
        // use of a member.
        if (!self)
            co_return false;
        m_errorMessage = error.message();
    } catch (...) {
        if (!self)
            co_return false;
        // Every other failure, an answer that cannot be decoded included, is shown as a connection
        // problem.
        m_errorMessage = connectionFailureMessage();
    }
    if (sessionChangedSince(epoch)) {
        // The failure belongs to a session that is gone.
        m_errorMessage.reset();
        co_return false;
    }
    notify();
    co_return true;
}

QCoro::Task<> AuthSessionService::selectOrganization(QString organizationId)
{
    // Selecting the current organization again does not reload its projects;
    // refreshProjectsForSelectedOrganization() does that.
    if (m_selectedOrganizationId == organizationId)
        co_return;
    // Set before the wait, so that overlapping calls can tell which is the latest. If A and then B
    // are selected, A's late answer finds B here and is dropped.
    m_selectedOrganizationId = organizationId;
    m_errorMessage.reset();
    const QPointer<AuthSessionService> self(this);
    const quint64 epoch = m_sessionEpoch;
    QList<UserProject> projects;
    try {
        projects = co_await loadProjects(organizationId);
    } catch (...) {
        // The new selection stays although its projects did not load, so listeners are told of it
        // before the error goes to the caller.
        if (self && !sessionChangedSince(epoch))
            notify();
        throw;
    }
    if (!self)
        co_return;
    // A later selection made while this one loaded wins: its projects are not
    // replaced by the ones of an organization no longer selected. Nor are
    // they put into a session that ended meanwhile.
    if (sessionChangedSince(epoch) || m_selectedOrganizationId != organizationId)
        co_return;
    m_projects = std::move(projects);
    notify();
}

QCoro::Task<bool> AuthSessionService::selectOrganizationForWorkspaceCorvaneId(QString workspaceId)
{
    const QString id = workspaceId.trimmed();
    // Without a token or an id no request is made.
    if (id.isEmpty() || !m_accessToken)
        co_return false;
    const QPointer<AuthSessionService> self(this);
    const quint64 epoch = m_sessionEpoch;
    try {
        const QJsonArray workspaces = co_await getJsonList(kWorkspacesPath);
        if (!self || sessionChangedSince(epoch))
            co_return false;
        for (const QJsonValue& element : workspaces) {
            const QJsonObject workspace = core::JsonReader::objectElement(element);
            const core::JsonReader reader(workspace);
            // Both sides are trimmed, so surrounding spaces do not prevent a match.
            if (reader.trimmedString(QStringLiteral("id")) != id)
                continue;
            const QString organizationId = reader.trimmedString(QStringLiteral("organizationId"));
            // A workspace that names no organization ends the search, as there is nothing to
            // select.
            if (organizationId.isEmpty())
                co_return false;
            // Must be awaited inside the try block: a failed load of the projects is then logged
            // and answered with false, like a failure of the workspace list.
            co_await selectOrganization(organizationId);
            co_return true;
        }
        co_return false;
    } catch (...) {
        // Not thrown on, so the caller sees false both for a failure and for an unknown workspace;
        // the log tells them apart.
        QbLogger::error(QStringLiteral("[AuthSession] selectOrganizationForWorkspaceCorvaneId failed"),
            std::current_exception(), core::currentStackTrace());
    }
    co_return false;
}

QCoro::Task<QJsonObject> AuthSessionService::fetchProjectCloneRepositories(QString projectId)
{
    const QString id = projectId.trimmed();
    // Refused before any request, because the path would otherwise have an empty segment in place
    // of the id.
    if (id.isEmpty())
        throw BackendRequestException(QStringLiteral("Projekt-ID fehlt."));
    co_return co_await getJson(cloneRepositoriesPath(id));
}

QCoro::Task<QString> AuthSessionService::establishRemoteDevelopmentBrowserSession(QString returnUrl)
{
    core::OrderedJsonObject body;
    body.insert(QStringLiteral("returnUrl"), returnUrl);
    const QJsonObject answer = co_await postJson(kRemoteDevelopmentSessionPath, body);
    const QString establishUrl = core::JsonReader(answer).trimmedString(QStringLiteral("establishUrl"));
    // An answer without a usable address counts as a failure, so callers never get an empty
    // string.
    if (establishUrl.isEmpty())
        throw BackendRequestException(QStringLiteral("Remote-Entwicklungs-Session konnte nicht erstellt werden."));
    co_return establishUrl;
}

QCoro::Task<QJsonObject> AuthSessionService::registerDeveloperComputer(
    QString deviceId, QString displayName, QString organizationId, QString appVersion)
{
    co_return co_await postJson(
        registerComputerPath(organizationId), registrationBody(deviceId, displayName, appVersion));
}

QCoro::Task<> AuthSessionService::updateDeveloperComputer(QString computerId, bool remoteDevEnabled)
{
    const QJsonObject body { { QStringLiteral("remoteDevEnabled"), remoteDevEnabled } };
    // The decoded answer is not used, but the await still matters: it passes a failed request on
    // to the caller as an exception.
    co_await patchJson(updateComputerPath(computerId), body);
}

} // namespace corvane::session

#include "moc_auth_session_service.cpp"
