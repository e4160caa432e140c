#pragma once

#include "authenticated_user.h"
#include "backend_answer.h"
#include "backend_http_client.h"
#include "core/ordered_json_object.h"
#include "core/shared_load.h"
#include "oidc_client_config.h"
#include "session_restore.h"
#include "user_organization.h"
#include "user_project.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::core {
class SecureCredentialStore;
class WorkspaceContextService;
} // namespace corvane::core
namespace corvane::platform {
class PreferenceStore;
class UrlLauncher;
} // namespace corvane::platform

namespace corvane::session {

class SessionTokenStore;

// The app's one sign-in session, shared by every subsystem: the bearer token,
// the signed-in user, the user's organizations, the selected organization and
// its projects; the client through which the app calls the hosted API with
// JSON; and the browser sign-in, token keeping and refresh, logout, restore
// and the workspace bootstrap exchange. Listeners rebuild on changed(); a
// silent token refresh never notifies.
class AuthSessionService final : public QObject, public SessionRestore {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRequestTimeLimit { std::chrono::seconds(20) };
    static constexpr std::chrono::milliseconds defaultSignInWait { std::chrono::seconds(180) };

    struct Dependencies {
        platform::PreferenceStore* preferences = nullptr; // required
        std::shared_ptr<core::SecureCredentialStore> credentials; // required
        platform::UrlLauncher* urlLauncher = nullptr; // opens the sign-in and end-session pages
        // Total time limit of every backend and provider request.
        std::chrono::milliseconds requestTimeLimit = defaultRequestTimeLimit;
        // How long the sign-in waits for the browser's callback.
        std::chrono::milliseconds signInWait = defaultSignInWait;
        // Largest answer body of a backend or provider request.
        qint64 maxAnswerBytes = BackendHttpClient::defaultMaxAnswerBytes;
    };

    explicit AuthSessionService(Dependencies dependencies, QObject* parent = nullptr);
    ~AuthSessionService() override;
    Q_DISABLE_COPY_MOVE(AuthSessionService)

    // State.
    bool isInitialized() const { return m_isInitialized; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& accessToken() const { return m_accessToken; }
    const std::optional<AuthenticatedUser>& user() const override { return m_user; }
    const QList<UserOrganization>& organizations() const { return m_organizations; }
    const QList<UserProject>& projects() const override { return m_projects; }
    const std::optional<QString>& selectedOrganizationId() const { return m_selectedOrganizationId; }
    // Signed in: both a bearer token and a user.
    bool isSignedIn() const override { return m_accessToken.has_value() && m_user.has_value(); }

    // Lookups.
    QString backendUrl() const;
    void configureWorkspaceBackendUrl(core::WorkspaceContextSource& context) override;
    std::optional<UserOrganization> selectedOrganization() const override;
    std::optional<UserProject> projectById(const QString& projectId) const;
    QString resolveBackendMediaUrl(const std::optional<QString>& path) const;

    // Authenticated JSON calls on backendUrl() + path, with the token refresh
    // check before and one forced refresh and retry after a 401. Backend
    // errors raise BackendRequestException, answers that are not JSON or of
    // the wrong kind core::JsonFormatError, missing answers BackendTransportError.
    QCoro::Task<QJsonObject> getJson(QString path);
    QCoro::Task<QJsonArray> getJsonList(QString path);
    QCoro::Task<QJsonObject> postJson(QString path, QJsonObject body);
    QCoro::Task<QJsonObject> postJson(QString path, core::OrderedJsonObject body);
    QCoro::Task<QJsonObject> patchJson(QString path, QJsonObject body);
    // The same authenticated POST, giving the answer whatever its status,
    // for callers that read error answers with texts of their own.
    QCoro::Task<BackendAnswer> postJsonForAnswer(QString path, core::OrderedJsonObject body);

    // Organizations and projects.
    QCoro::Task<> refreshSession();
    QCoro::Task<> refreshOrganizations();
    QCoro::Task<bool> refreshProjectsForSelectedOrganization();
    QCoro::Task<> selectOrganization(QString organizationId);
    QCoro::Task<bool> selectOrganizationForWorkspaceCorvaneId(QString workspaceId) override;

    // The project's clone repositories: the answer object, which the
    // workspace records read as ProjectCloneRepositoriesPayload.
    QCoro::Task<QJsonObject> fetchProjectCloneRepositories(QString projectId);
    QCoro::Task<QString> establishRemoteDevelopmentBrowserSession(QString returnUrl);
    // The registration answer, which parseDeveloperComputerRegistration reads.
    QCoro::Task<QJsonObject> registerDeveloperComputer(
        QString deviceId, QString displayName, QString organizationId, QString appVersion);
    QCoro::Task<> updateDeveloperComputer(QString computerId, bool remoteDevEnabled);

    // Sign-in and tokens.
    QCoro::Task<bool> startSignIn();
    QCoro::Task<> logout(bool openBrowser = true);
    QCoro::Task<> restoreSession() override;
    QCoro::Task<bool> restoreWorkspaceBootstrapSession(QString bootstrapToken, QString deviceId) override;

Q_SIGNALS:
    void changed();

private:
    // Backend client.
    BackendHttpClient::Headers headers() const;
    QUrl backendRequestUrl(const QString& path) const;
    QCoro::Task<BackendAnswer> sendAuthenticated(QByteArray method, QString path, QByteArray body);
    // Raises BackendTransportError when the service is gone (a wait outlived it).
    static void throwIfGone(const QPointer<AuthSessionService>& self);
    QCoro::Task<QList<UserProject>> loadProjects(QString organizationId);
    // Whether a selection that the new organization list still holds has its
    // projects loaded again.
    enum class KeptSelection { reloadProjects, keepProjects };
    // Loads the organization list and takes it: an empty list clears the
    // selection and the projects; a selection the list no longer holds (or
    // none) moves to its first organization, whose projects are loaded.
    // False when the service went or the session changed since epoch: what
    // came then is dropped. Errors propagate.
    QCoro::Task<bool> reloadOrganizations(quint64 epoch, KeptSelection kept);
    QString connectionFailureMessage() const;
    void notify();
    // A sign-out or a new sign-in starts another session: a reload that was
    // waiting meanwhile drops what it loaded.
    void beginNewSession() { ++m_sessionEpoch; }
    bool sessionChangedSince(quint64 epoch) const { return epoch != m_sessionEpoch; }

    // Tokens.
    QCoro::Task<OidcClientConfig> loadOidcConfig();
    QCoro::Task<BackendAnswer> postProviderForm(QString tokenUrl, QList<QPair<QString, QString>> form);
    QCoro::Task<bool> runSignIn();
    // A store that fails is logged and the session goes on in memory, unless
    // the tokens must be kept (the one-time bootstrap exchange): then the
    // failure propagates.
    enum class Keeping { bestEffort, required };
    QCoro::Task<> storeTokens(
        QJsonObject answer, std::optional<QString> sessionType, Keeping keeping = Keeping::bestEffort);
    bool isCorvaneSession() const;
    QCoro::Task<> refreshTokenIfNeeded(bool force = false);
    // The one refresh that every caller meanwhile waits for.
    QCoro::Task<> refreshTokenOnce();
    QCoro::Task<> performTokenRefresh();
    QCoro::Task<std::optional<QString>> readStoredToken(QString key);
    void clearSessionState();

    Dependencies m_dependencies;
    std::unique_ptr<BackendHttpClient> m_http;
    std::shared_ptr<SessionTokenStore> m_tokens;

    mutable std::optional<QString> m_compiledBackendUrl;
    std::optional<QString> m_backendUrlOverride;
    bool m_isInitialized = false;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<AuthenticatedUser> m_user;
    QList<UserOrganization> m_organizations;
    QList<UserProject> m_projects;
    std::optional<QString> m_selectedOrganizationId;
    core::SharedLoad<void> m_tokenRefresh { core::SharedLoadResult::dropped };
    quint64 m_sessionEpoch = 0;
};

} // namespace corvane::session
