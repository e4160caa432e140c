// The sign-in half of AuthSessionService: browser sign-in with PKCE and a
// loopback redirect, token keeping and refresh, logout, restore and the
// workspace bootstrap exchange.

#include "auth_session_service.h"

#include "backend_request_exception.h"
#include "backend_transport_error.h"
#include "core/json_reader.h"
#include "core/json_syntax_error.h"
#include "jwt_claims.h"
#include "loopback_callback_server.h"
#include "pkce.h"
#include "session_token_store.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/secure_store/secure_store_exception.h"

#include "platform/plugins/url_launcher.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace corvane::session {

using core::QbLogger;

namespace {

// String literals stay out of co_await expressions: GCC 12 cannot keep a
// literal array alive across a suspension point.
const BackendHttpClient::Headers kJsonHeaders { { "Content-Type", "application/json" } };
const BackendHttpClient::Headers kFormHeaders { { "Content-Type", "application/x-www-form-urlencoded" } };
const QString kOidcConfigPath = QStringLiteral("/auth/oidc/config");
const QString kBootstrapExchangePath = QStringLiteral("/auth/workspace-bootstrap/exchange");
const QString kSessionTypeCorvane = QStringLiteral("corvane");
const QString kSessionTypeOidc = QStringLiteral("oidc");

using QueryMembers = QList<QPair<QString, QString>>;

QByteArray encodeMembers(const QueryMembers& members)
{
    QByteArray encoded;
    for (const auto& [key, value] : members) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

QString decodedKey(const QByteArray& encodedMember)
{
    const QByteArray key = encodedMember.left(encodedMember.indexOf('='));
    return QUrl::fromPercentEncoding(QByteArray(key).replace('+', ' '));
}

// The URL with the given members set: a member of the same name that the URL
// already has is replaced; with keepOthers false the URL's own query goes.
QUrl withQueryMembers(QUrl url, const QueryMembers& members, bool keepOthers)
{
    QList<QByteArray> kept;
    if (keepOthers && url.hasQuery()) {
        for (const QByteArray& member : url.query(QUrl::FullyEncoded).toLatin1().split('&')) {
            if (member.isEmpty())
                continue;
            const QString key = decodedKey(member);
            const bool replaced
                = std::any_of(members.begin(), members.end(), [&key](const auto& entry) { return entry.first == key; });
            if (!replaced)
                kept.append(member);
        }
    }
    QByteArray query = kept.join('&');
    const QByteArray added = encodeMembers(members);
    if (!query.isEmpty() && !added.isEmpty())
        query += '&';
    query += added;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QUrl requireTrustedEndpoint(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!OidcClientConfig::isTrustedEndpoint(parsed))
        throw BackendRequestException(QStringLiteral("Die Authentik-Konfiguration des Backends ist ungültig."));
    return parsed;
}

// A failure of restoring that says nothing about the stored session: the
// backend or the provider could not be reached, failed on its side, or
// something other than it answered (such as a proxy's error page). An answer
// that is JSON but not what the backend promises (a member of the wrong
// kind) came from the backend: like any other refusal, it ends the session.
bool isUnreachable(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendTransportError&) {
        return true;
    } catch (const core::JsonSyntaxError&) {
        return true;
    } catch (const BackendRequestException& backendError) {
        return backendError.statusCode().value_or(0) >= 500;
    } catch (...) {
        return false;
    }
}

} // namespace

// ---- Provider settings and requests -----------------------------------------

QCoro::Task<OidcClientConfig> AuthSessionService::loadOidcConfig()
{
    const QUrl url = withQueryMembers(
        backendRequestUrl(kOidcConfigPath), { { QStringLiteral("native"), QStringLiteral("1") } }, true);
    const BackendAnswer answer = co_await m_http->send(BackendHttpClient::get, url, kJsonHeaders);
    co_return OidcClientConfig::fromJson(answer.decodeObject());
}

QCoro::Task<BackendAnswer> AuthSessionService::postProviderForm(QString tokenUrl, QList<QPair<QString, QString>> form)
{
    const QUrl url = requireTrustedEndpoint(tokenUrl);
    const QByteArray body = encodeMembers(form);
    co_return co_await m_http->send(BackendHttpClient::post, url, kFormHeaders, body);
}

// ---- Sign-in ----------------------------------------------------------------

QCoro::Task<bool> AuthSessionService::startSignIn()
{
    const QPointer<AuthSessionService> self(this);
    m_isLoading = true;
    m_errorMessage.reset();
    notify();
    const bool signedIn = co_await runSignIn();
    if (!self)
        co_return false;
    m_isLoading = false;
    notify();
    co_return signedIn;
}

// The sign-in waits minutes for the browser: when the service is gone by the
// time a wait ends, it stops there and touches nothing of it.
QCoro::Task<bool> AuthSessionService::runSignIn()
{
    const QPointer<AuthSessionService> self(this);
    LoopbackCallbackServer server;
    try {
        const OidcClientConfig config = co_await loadOidcConfig();
        if (!self)
            co_return false;
        const QUrl authorizeUrl = requireTrustedEndpoint(config.authorizeUrl);
        requireTrustedEndpoint(config.tokenUrl);

        server.listen();
        const QString verifier = Pkce::generateRandomString(Pkce::verifierLength);
        const QString state = Pkce::generateRandomString(Pkce::stateLength);
        const QString redirectUri = server.redirectUri();
        const QUrl browserUrl = withQueryMembers(authorizeUrl,
            { { QStringLiteral("client_id"), config.clientId }, { QStringLiteral("redirect_uri"), redirectUri },
                { QStringLiteral("response_type"), QStringLiteral("code") }, { QStringLiteral("scope"), config.scope },
                { QStringLiteral("code_challenge"), Pkce::codeChallenge(verifier) },
                { QStringLiteral("code_challenge_method"), QStringLiteral("S256") },
                { QStringLiteral("state"), state } },
            false);
        platform::UrlLauncher* launcher = m_dependencies.urlLauncher;
        if (!launcher || !launcher->launch(browserUrl))
            throw BackendRequestException(
                QStringLiteral("Der Authentik-Login konnte nicht im Browser geoeffnet werden."));

        const std::optional<LoopbackCallbackServer::Callback> callback
            = co_await server.waitForCallback(m_dependencies.signInWait);
        if (!self)
            co_return false;
        if (!callback)
            throw BackendTransportError(QStringLiteral("No sign-in callback arrived in time."));
        if (callback->code.isEmpty() || callback->state != state)
            throw BackendRequestException(QStringLiteral("Der Authentik-Login wurde nicht bestaetigt."));

        const QueryMembers form { { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
            { QStringLiteral("client_id"), config.clientId }, { QStringLiteral("code"), callback->code },
            { QStringLiteral("redirect_uri"), redirectUri }, { QStringLiteral("code_verifier"), verifier } };
        const BackendAnswer answer = co_await postProviderForm(config.tokenUrl, form);
        if (!self)
            co_return false;
        const QJsonObject tokens = answer.decodeObject();
        beginNewSession();
        co_await storeTokens(tokens, std::nullopt);
        if (!self)
            co_return false;
        co_await refreshSession();
        server.close();
        co_return true;
    } catch (const BackendRequestException& error) {
        if (!self)
            co_return false;
        m_errorMessage = error.message();
    } catch (...) {
        if (!self)
            co_return false;
        QbLogger::error(
            QStringLiteral("[AuthSession] Sign-in failed: %1").arg(core::describeException(std::current_exception())));
        m_errorMessage = connectionFailureMessage();
    }
    server.close();
    co_return false;
}

// ---- Tokens -----------------------------------------------------------------

QCoro::Task<> AuthSessionService::storeTokens(QJsonObject answer, std::optional<QString> sessionType, Keeping keeping)
{
    const core::JsonReader reader(answer);
    const std::optional<QString> id = reader.optionalTrimmedString(QStringLiteral("id_token"));
    std::optional<QString> access = reader.optionalTrimmedString(QStringLiteral("access_token"));
    if (!access)
        access = reader.optionalTrimmedString(QStringLiteral("accessToken"));
    const bool hasIdToken = id && !id->isEmpty();
    const QString bearer = hasIdToken ? *id : access.value_or(QString());
    if (bearer.isEmpty())
        throw BackendRequestException(QStringLiteral("OIDC-Tokenantwort ohne JWT."));

    m_accessToken = bearer;
    std::optional<QString> refresh = reader.optionalTrimmedString(QStringLiteral("refresh_token"));
    if (!refresh)
        refresh = reader.optionalTrimmedString(QStringLiteral("refreshToken"));
    if (refresh && !refresh->isEmpty())
        m_refreshToken = refresh;
    const QString refreshToKeep = m_refreshToken.value_or(QString());

    QString type = sessionType.value_or(QString());
    if (type.isEmpty())
        type = hasIdToken ? kSessionTypeOidc
                          : (JwtClaims::hasCorvaneSession(bearer) ? kSessionTypeCorvane : kSessionTypeOidc);
    m_tokens->setSessionType(type);

    // A sign-out (or another session) while a write waits ends the keeping:
    // the store runs its operations in the order asked, so the sign-out's
    // removal lands after every write asked for before it, and no write is
    // asked for after it. The session works in memory even when the secure
    // store fails; it just cannot be restored at the next start then.
    // A service that went meanwhile ends the keeping too.
    const QPointer<AuthSessionService> self(this);
    const quint64 epoch = m_sessionEpoch;
    const auto goesOn = [&self, epoch] { return self && !self->sessionChangedSince(epoch); };
    try {
        co_await m_tokens->writeToken(SessionTokenStore::accessTokenKey, bearer);
        if (hasIdToken && goesOn())
            co_await m_tokens->writeToken(SessionTokenStore::idTokenKey, *id);
        if (!refreshToKeep.isEmpty() && goesOn())
            co_await m_tokens->writeToken(SessionTokenStore::refreshTokenKey, refreshToKeep);
    } catch (const core::SecureStoreException& error) {
        QbLogger::error(QStringLiteral("[AuthSession] Storing the session tokens failed: %1").arg(error.detail()));
        if (keeping == Keeping::required)
            throw;
    }
}

bool AuthSessionService::isCorvaneSession() const
{
    const QString type = m_tokens->sessionType().value_or(QString()).trimmed();
    if (type == kSessionTypeCorvane)
        return true;
    if (type == kSessionTypeOidc)
        return false;
    return JwtClaims::hasCorvaneSession(m_accessToken.value_or(QString()).trimmed());
}

QCoro::Task<> AuthSessionService::refreshTokenIfNeeded(bool force)
{
    const auto currentToken = [this] { return m_accessToken.value_or(QString()).trimmed(); };
    if (currentToken().isEmpty())
        co_return;
    if (!force && !JwtClaims::shouldRefresh(currentToken(), QDateTime::currentDateTimeUtc()))
        co_return;
    const QPointer<AuthSessionService> self(this);
    const core::SharedLoad<void>::Load refresh = [this] { return refreshTokenOnce(); };
    if (m_tokenRefresh.isRunning()) {
        QCoro::Task<> running = m_tokenRefresh.get(refresh);
        co_await std::move(running);
        throwIfGone(self);
        if (!force || !JwtClaims::shouldRefresh(currentToken(), QDateTime::currentDateTimeUtc()))
            co_return;
    }
    // Joins the next refresh when another waiter has started it already.
    QCoro::Task<> refreshing = m_tokenRefresh.get(refresh);
    co_await std::move(refreshing);
}

QCoro::Task<> AuthSessionService::refreshTokenOnce()
{
    const QPointer<AuthSessionService> self(this);
    co_await performTokenRefresh();
    throwIfGone(self);
}

QCoro::Task<> AuthSessionService::performTokenRefresh()
{
    if (isCorvaneSession())
        co_return;
    const QString refresh = m_refreshToken.value_or(QString()).trimmed();
    if (refresh.isEmpty()) {
        co_await logout(false);
        throw BackendRequestException(QStringLiteral("Die Authentik-Session ist abgelaufen."));
    }
    const QPointer<AuthSessionService> self(this);
    const quint64 epoch = m_sessionEpoch;
    const OidcClientConfig config = co_await loadOidcConfig();
    throwIfGone(self);
    const QueryMembers form { { QStringLiteral("grant_type"), QStringLiteral("refresh_token") },
        { QStringLiteral("client_id"), config.clientId }, { QStringLiteral("refresh_token"), refresh } };
    const BackendAnswer answer = co_await postProviderForm(config.tokenUrl, form);
    throwIfGone(self);
    // Signed out meanwhile: the new tokens would undo the sign-out.
    if (sessionChangedSince(epoch))
        co_return;
    co_await storeTokens(answer.decodeObject(), std::nullopt);
}

// ---- Logout, restore, bootstrap exchange ------------------------------------

void AuthSessionService::clearSessionState()
{
    beginNewSession();
    m_isLoading = false;
    m_accessToken.reset();
    m_refreshToken.reset();
    m_user.reset();
    m_selectedOrganizationId.reset();
    m_errorMessage.reset();
    m_organizations.clear();
    m_projects.clear();
}

QCoro::Task<std::optional<QString>> AuthSessionService::readStoredToken(QString key)
{
    try {
        co_return co_await m_tokens->readToken(key);
    } catch (const core::SecureStoreException& error) {
        QbLogger::error(QStringLiteral("[AuthSession] Reading a stored token failed: %1").arg(error.detail()));
    }
    co_return std::nullopt;
}

QCoro::Task<> AuthSessionService::logout(bool openBrowser)
{
    // A service that is gone when a wait ends has nothing left to sign out.
    const QPointer<AuthSessionService> self(this);
    // The hint is the provider's id token only: another token (an access
    // token, or a session of the hosted service) never goes into a browser
    // URL.
    const QString hint = (co_await readStoredToken(SessionTokenStore::idTokenKey)).value_or(QString()).trimmed();
    if (!self)
        co_return;

    std::optional<QUrl> endSessionUrl;
    if (openBrowser) {
        try {
            const OidcClientConfig config = co_await loadOidcConfig();
            throwIfGone(self);
            const QUrl logoutUrl(config.logoutUrl.trimmed(), QUrl::StrictMode);
            if (OidcClientConfig::isTrustedEndpoint(logoutUrl)) {
                QueryMembers members;
                if (!config.clientId.isEmpty())
                    members.append({ QStringLiteral("client_id"), config.clientId });
                if (!hint.isEmpty())
                    members.append({ QStringLiteral("id_token_hint"), hint });
                endSessionUrl = withQueryMembers(logoutUrl, members, true);
            }
        } catch (...) {
            // Signed out locally all the same, without a browser page.
        }
        if (!self)
            co_return;
    }

    clearSessionState();
    try {
        co_await m_tokens->removeAll();
    } catch (const core::SecureStoreException& error) {
        QbLogger::error(QStringLiteral("[AuthSession] Removing the stored tokens failed: %1").arg(error.detail()));
    }
    if (!self)
        co_return;
    notify();

    if (endSessionUrl && m_dependencies.urlLauncher)
        m_dependencies.urlLauncher->launch(*endSessionUrl);
}

QCoro::Task<> AuthSessionService::restoreSession()
{
    // A service that is gone when a wait ends is not restored any more.
    const QPointer<AuthSessionService> self(this);
    beginNewSession();
    const quint64 epoch = m_sessionEpoch;
    std::optional<QString> access = co_await readStoredToken(SessionTokenStore::accessTokenKey);
    if (!self)
        co_return;
    std::optional<QString> refresh = co_await readStoredToken(SessionTokenStore::refreshTokenKey);
    if (!self)
        co_return;
    if (sessionChangedSince(epoch)) {
        // Signed out (or signed in anew) while the store was read: what was
        // read belongs to a session that is gone.
        m_isInitialized = true;
        notify();
        co_return;
    }
    m_accessToken = std::move(access);
    m_refreshToken = std::move(refresh);

    if (m_accessToken) {
        std::exception_ptr failure;
        try {
            co_await refreshSession();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // A failure of a session that ended meanwhile is that session's.
        if (sessionChangedSince(epoch))
            failure = nullptr;
        if (failure && isUnreachable(failure)) {
            // Offline or a backend outage: start signed out, but keep the
            // stored session for the next attempt.
            QbLogger::error(QStringLiteral("[AuthSession] Session restore could not reach the backend; the stored "
                                           "session is kept: %1")
                                .arg(core::describeException(failure)));
            clearSessionState();
            try {
                std::rethrow_exception(failure);
            } catch (const BackendRequestException& error) {
                m_errorMessage = error.message();
            } catch (...) {
                m_errorMessage = connectionFailureMessage();
            }
        } else if (failure) {
            std::exception_ptr logoutFailure;
            try {
                co_await logout(false);
            } catch (...) {
                logoutFailure = std::current_exception();
            }
            if (!self)
                co_return;
            if (logoutFailure) {
                m_isInitialized = true;
                notify();
                std::rethrow_exception(logoutFailure);
            }
        }
    }
    m_isInitialized = true;
    notify();
}

QCoro::Task<bool> AuthSessionService::restoreWorkspaceBootstrapSession(QString bootstrapToken, QString deviceId)
{
    // A service that is gone when a wait ends gets no session: false, and
    // the caller keeps the token file.
    const QPointer<AuthSessionService> self(this);
    const QByteArray body = core::OrderedJsonObject()
                                .insert(QStringLiteral("bootstrapToken"), bootstrapToken)
                                .insert(QStringLiteral("deviceId"), deviceId)
                                .toJson();
    const BackendAnswer answer
        = co_await m_http->send(BackendHttpClient::post, backendRequestUrl(kBootstrapExchangePath), kJsonHeaders, body);
    if (!self)
        co_return false;
    if (!answer.isSuccess() || answer.body.isEmpty())
        co_return false;
    const QJsonValue value = core::JsonReader::parseAnyJson(answer.body);
    if (!value.isObject())
        co_return false;
    // The bootstrap token is used up: a session that cannot be kept would be
    // lost at the next start, so a failing store fails the exchange (and the
    // caller keeps the token file).
    beginNewSession();
    const quint64 epoch = m_sessionEpoch;
    try {
        co_await storeTokens(value.toObject(), kSessionTypeCorvane, Keeping::required);
    } catch (const core::SecureStoreException&) {
        if (!self)
            co_return false;
        if (!sessionChangedSince(epoch))
            clearSessionState();
        throw;
    }
    // Signed out meanwhile: the exchange gave no session that lasts.
    if (!self || sessionChangedSince(epoch))
        co_return false;
    std::exception_ptr failure;
    try {
        co_await refreshSession();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || sessionChangedSince(epoch))
        co_return false;
    if (failure)
        std::rethrow_exception(failure);
    m_isInitialized = true;
    notify();
    co_return true;
}

} // namespace corvane::session
