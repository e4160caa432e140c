// Browser sign-in, token keeping, logout, restore and the workspace bootstrap
// exchange, against the fake backend, the fake sign-in provider and the
// browser stand-in.

#include "session_fixture.h"

#include "support/condition_wait.h"

#include "fakes/http/answer_gate.h"

#include "core/json_format_error.h"
#include "core/signal_wait.h"
#include "session/backend_request_exception.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using session::AuthSessionService;
using session::SessionTokenStore;

namespace {

// The German sentence the tests look for in the page served by the loopback callback. Page bodies
// are compared as bytes, so the callers convert it with toUtf8 first.
const QString kCompletionText = QStringLiteral("Die Anmeldung wurde abgeschlossen.");

// Builds the message expected when the backend cannot be reached. The base URL is part of the
// text, so a test can only build it once its fixture runs.
QString connectionMessage(const QString& backendUrl)
{
    return QStringLiteral("Die Verbindung zum Backend unter %1 konnte nicht hergestellt werden.").arg(backendUrl);
}

// Returns the keys in the order they stand in the URL and keeps repeats, so comparing with a list
// also checks order and catches a key sent twice. "?next=%2Fhome&client_id=old" gives next,
// client_id.
QStringList queryKeys(const QUrl& url)
{
    QStringList keys;
    for (const auto& item : QUrlQuery(url).queryItems())
        keys.append(item.first);
    return keys;
}

// Decodes fully, so "next=%2Fhome" reads as "/home" and a redirect URI can be parsed as a URL
// again. A missing key gives an empty string, not an error.
QString queryValue(const QUrl& url, const QString& key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// The status of a GET, 0 when nothing answered.
QCoro::Task<int> statusOfGet(QUrl url)
{
    // The manager lives in the coroutine frame and so stays alive across the wait below. The URL
    // parameter is taken by value for the same reason: a caller's temporary may be gone by then.
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    co_await corvane::core::waitForReplyEnd(reply);
    // Without an HTTP answer the attribute is an invalid QVariant, and toInt turns that into 0. An
    // HTTP error such as 404 still carries its status, so 0 means that no server answered.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    co_return status;
}

// A session leaves traces in two places: tokens in the credential store and the session type in
// the preferences. A sign-out or a failed sign-in has to clear both, so both are checked together.
bool storeIsEmpty(const SessionFixture& f)
{
    return f.credentials->keys().isEmpty() && !f.preferences.contains(SessionTokenStore::sessionTypeKey);
}

// The fixture's in-memory store with one slow answer: the first read (its
// value taken at once, handed over late), the first write or the first
// removal (landing late) waits until the test opens the gate, as a keyring
// that takes its time does. Everything else passes at once.
class SlowCredentialStore final : public core::SecureCredentialStore {
public:
    // Names the kind of call that waits at the gate. A store holds one kind for its whole life,
    // chosen in the constructor.
    enum class Held { read, write, remove };

    SlowCredentialStore(std::shared_ptr<core::MemoryCredentialStore> inner, Held held)
        : m_inner(std::move(inner))
        , m_held(held)
    {
    }

    // Fetches the value before waiting, so a sign-out may empty the store meanwhile and the caller
    // still receives the old token. That is the stale answer aSignOutIsFinal needs for its restore
    // row.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const std::optional<QString> value = co_await m_inner->read(key);
        if (holds(Held::read))
            co_await gate.wait();
        co_return value;
    }
    // Waits before touching the inner store, so a held write lands after anything that ran in
    // between. A removal made during the wait would be undone by it unless the service guards
    // against that order.
    QCoro::Task<> write(QString key, QString value) override
    {
        if (holds(Held::write))
            co_await gate.wait();
        co_await m_inner->write(key, value);
    }
    // Like write, the removal takes effect only after the gate opens. Until then the tokens are
    // still in the inner store.
    QCoro::Task<> remove(QString key) override
    {
        if (holds(Held::remove))
            co_await gate.wait();
        co_await m_inner->remove(key);
    }

    // Public because the tests steer it: they poll waiting() until the operation has arrived here
    // and then call open().
    AnswerGate gate;

private:
    // Answers true once, for the first call of the held kind. With Held::write, a read gives false
    // and leaves the flag alone, the first write gives true, and a second write gives false. The
    // flag is set before the caller suspends, so a second write passes even while the first still
    // waits.
    bool holds(Held kind)
    {
        const bool hold = kind == m_held && !m_heldOnce;
        m_heldOnce = m_heldOnce || hold;
        return hold;
    }

    // Shared with the fixture, so a test can look at f.credentials to see what really reached the
    // store behind the delay.
    std::shared_ptr<core::MemoryCredentialStore> m_inner;
    Held m_held;
    bool m_heldOnce = false;
};

} // namespace

// Every test builds its own SessionFixture, so no tokens, routes or recorded requests carry over
// between tests or data rows. awaitTask runs an operation to its end; a test that must act in the
// middle keeps the task, polls for a visible state, acts, and awaits the task last.
class TestAuthSessionSignIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one successful sign-in from end to end: the authorize URL, the redirect to the
    // loopback callback, the code exchange, the stored tokens, the loaded projects and the closed
    // loopback server.
    void browserSignIn()
    {
        SessionFixture f;
        // The loading flag is sampled inside each notification, because the final state alone
        // would not show whether listeners ever saw the sign-in as loading.
        QList<bool> loadingAtNotification;
        QObject::connect(f.session.get(), &AuthSessionService::changed, f.session.get(),
            [&] { loadingAtNotification.append(f.session->isLoading()); });

        QVERIFY(awaitTask(f.session->startSignIn()));

        // The browser went to the provider and was sent back to the loopback
        // callback, which showed the completion page.
        QCOMPARE(f.browser.openedUrls().size(), 1);
        const QUrl authorize = f.browser.openedUrls().constFirst();
        QCOMPARE(authorize.adjusted(QUrl::RemoveQuery).toString(), f.provider.authorizeUrl());
        QCOMPARE(queryKeys(authorize),
            (QStringList { "client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                "code_challenge_method", "state" }));
        QCOMPARE(queryValue(authorize, "scope"), QStringLiteral("openid profile email offline_access"));
        QCOMPARE(queryValue(authorize, "code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(queryValue(authorize, "state").size(), 32);
        const QUrl redirect(queryValue(authorize, "redirect_uri"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(redirect.path(), QStringLiteral("/auth/callback"));
        // The port differs from run to run, so only its presence is checked. QUrl::port returns -1
        // when the URL has none, which fails here.
        QVERIFY(redirect.port() > 0);
        QTRY_COMPARE(f.browser.visits().size(), 2);
        QCOMPARE(f.browser.visits().at(0).status, 302);
        QCOMPARE(f.browser.visits().at(1).status, 200);
        QVERIFY(f.browser.visits().at(1).body.contains(kCompletionText.toUtf8()));

        // The code exchange carried the verifier of the challenge (the
        // provider checks it) and the same redirect URI.
        QCOMPARE(f.provider.codeExchangeCount(), 1);
        // The body is form-encoded, which has the syntax of a URL query, so QUrlQuery can take it
        // apart. This relies on the code exchange being the last request the provider received.
        const QUrlQuery exchange(QString::fromLatin1(f.provider.peer().lastRequest().body));
        QCOMPARE(exchange.queryItemValue("grant_type"), QStringLiteral("authorization_code"));
        QCOMPARE(exchange.queryItemValue("code_verifier").size(), 64);
        QCOMPARE(exchange.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirect.toString());

        // The id token is the bearer; the tokens are in the secure store.
        const FakeSignInProvider::Tokens issued = f.provider.lastIssued();
        // When the provider issues an id token, that token becomes the bearer and is stored under
        // the access token key as well as the id token key. The provider's own access token is not
        // what the service sends.
        QCOMPARE(f.session->accessToken(), std::optional<QString>(issued.idToken));
        QCOMPARE(f.credentials->value(SessionTokenStore::accessTokenKey), std::optional<QString>(issued.idToken));
        QCOMPARE(f.credentials->value(SessionTokenStore::idTokenKey), std::optional<QString>(issued.idToken));
        QCOMPARE(f.credentials->value(SessionTokenStore::refreshTokenKey), std::optional<QString>(issued.refreshToken));
        QCOMPARE(f.preferences.value(SessionTokenStore::sessionTypeKey), std::optional<QString>("oidc"));
        // The refresh token may live in the credential store only. Each preference value is
        // searched for it as a substring, so a token wrapped inside a longer value is found too.
        for (const QString& key : f.preferences.keys())
            QVERIFY2(!f.preferences.value(key)->contains(issued.refreshToken), qPrintable(key));

        QVERIFY(f.session->isSignedIn());
        QCOMPARE(f.session->projects().size(), 2);
        // Listeners are told four times: twice while loading and twice afterwards. A failed
        // sign-in gives two notifications and a bootstrap exchange with its reload three, so an
        // added or dropped signal in the service shows up in these counts.
        QCOMPARE(loadingAtNotification, (QList<bool> { true, true, false, false }));
        QCOMPARE(f.session->errorMessage(), std::nullopt);

        // The loopback server is gone.
        QCOMPARE(awaitTask(statusOfGet(redirect)), 0);
    }

    // Without an id token the access token takes over as bearer, and nothing is stored under the
    // id token key. The session type stays "oidc", so the session still belongs to the provider.
    void accessTokenOnlyAnswer()
    {
        SessionFixture f;
        f.provider.setIssueIdTokens(false);
        QVERIFY(awaitTask(f.session->startSignIn()));
        QCOMPARE(f.session->accessToken(), std::optional<QString>(f.provider.lastIssued().accessToken));
        QCOMPARE(f.credentials->value(SessionTokenStore::idTokenKey), std::nullopt);
        QCOMPARE(f.preferences.value(SessionTokenStore::sessionTypeKey), std::optional<QString>("oidc"));
    }

    void signInFailures_data()
    {
        // The first column picks what is broken, the second the message expected. "connection" is
        // a placeholder, replaced in the test because the real text contains the backend's URL.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("state changed") << "state"
                                       << "Der Authentik-Login wurde nicht bestaetigt.";
        QTest::newRow("no code") << "code"
                                 << "Der Authentik-Login wurde nicht bestaetigt.";
        QTest::newRow("no browser") << "browser"
                                    << "Der Authentik-Login konnte nicht im Browser geoeffnet werden.";
        QTest::newRow("no callback in time") << "timeout"
                                             << "connection";
        QTest::newRow("configuration refused") << "config"
                                               << "Wartung.";
        QTest::newRow("authorize URL not https") << "authorize"
                                                 << "Die Authentik-Konfiguration des Backends ist ungültig.";
        QTest::newRow("token URL not https") << "token"
                                             << "Die Authentik-Konfiguration des Backends ist ungültig.";
        QTest::newRow("refused code exchange") << "exchange"
                                               << "Backend request failed with status 400.";
    }

    void signInFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        // Only the row without a callback waits the sign-in out; the others
        // end on the callback or earlier, however slow the machine is.
        const std::chrono::milliseconds signInWait = failure == "timeout"
            ? std::chrono::milliseconds(400)
            : std::chrono::milliseconds(corvane::testing::conditionWaitMs);
        SessionFixture f(SessionFixture::Options { std::chrono::seconds(5), signInWait });
        const auto rewriteCallback = [](const QString& key, const QString& value) {
            return [key, value](const QUrl& url) {
                if (url.path() != QLatin1String("/auth/callback"))
                    return url;
                QUrl changed = url;
                QUrlQuery query(url);
                // The old item goes first because addQueryItem appends. Otherwise the callback
                // would carry two values for the key, the genuine one in front.
                query.removeAllQueryItems(key);
                if (!value.isEmpty())
                    query.addQueryItem(key, value);
                changed.setQuery(query);
                return changed;
            };
        };
        // Each branch breaks one step and leaves the others working. In the "exchange" row, for
        // instance, the state stays valid, so the callback is accepted and the failure comes from
        // the provider, which never issued that code.
        if (failure == "state")
            f.browser.setRewrite(rewriteCallback("state", "forged-state"));
        else if (failure == "code")
            f.browser.setRewrite(rewriteCallback("code", QString()));
        else if (failure == "browser")
            f.browser.setAvailable(false);
        else if (failure == "timeout")
            f.browser.setFollowLinks(false);
        else if (failure == "config")
            f.backend.peer().reply("GET", "/auth/oidc/config",
                net::HttpResponse::json(503, QJsonDocument(QJsonObject { { "message", "Wartung." } })));
        else if (failure == "authorize")
            f.backend.setOidcConfig({ { "authorizeUrl", "http://login.example.test/application/o/authorize/" } });
        else if (failure == "token")
            f.backend.setOidcConfig({ { "tokenUrl", "http://login.example.test/application/o/token/" } });
        else if (failure == "exchange")
            f.browser.setRewrite(rewriteCallback("code", "code-not-issued"));
        if (message == "connection")
            message = connectionMessage(f.backend.baseUrl());

        // Attached after the arrangements and before the sign-in, so it counts the notifications
        // of this attempt alone.
        QSignalSpy changes(f.session.get(), &AuthSessionService::changed);
        QCOMPARE(awaitTask(f.session->startSignIn()), false);
        QCOMPARE(f.session->errorMessage(), std::optional<QString>(message));
        QVERIFY(!f.session->isLoading());
        QVERIFY(!f.session->isSignedIn());
        QVERIFY(storeIsEmpty(f));
        // One notification for the start and one for the failure. No user data is loaded in
        // between, as it is after a successful sign-in.
        QCOMPARE(changes.size(), 2);
        if (failure == "state" || failure == "code") {
            // The completion page is shown all the same; no code is exchanged.
            QTRY_COMPARE(f.browser.visits().size(), 2);
            QVERIFY(f.browser.visits().at(1).body.contains(kCompletionText.toUtf8()));
            QCOMPARE(f.provider.codeExchangeCount(), 0);
        }
        if (failure == "authorize" || failure == "token" || failure == "config")
            QVERIFY(f.browser.openedUrls().isEmpty());
    }

    void otherRequestsOnTheLoopbackPortDoNotEndTheWait()
    {
        SessionFixture f;
        FakeBrowser realBrowser;
        f.browser.setFollowLinks(false);
        auto signIn = f.session->startSignIn();
        QTRY_COMPARE(f.browser.openedUrls().size(), 1);
        const QUrl authorize = f.browser.openedUrls().constFirst();
        const QUrl redirect(queryValue(authorize, "redirect_uri"));

        // Resolving "/favicon.ico" keeps the host and port and replaces the path, so the request
        // reaches the same loopback server. The 404 shows that the server is still up and does not
        // take the request for its callback.
        QCOMPARE(awaitTask(statusOfGet(redirect.resolved(QUrl("/favicon.ico")))), 404);
        realBrowser.launch(authorize);
        QVERIFY(awaitTask(std::move(signIn)));
        QVERIFY(f.session->isSignedIn());
        // The local browser is destroyed at the end of this test, so its page loads are allowed to
        // finish first.
        QVERIFY(corvane::testing::waitFor([&realBrowser] { return realBrowser.isIdle(); }));
    }

    // The app lets go of its session service (the window closes, a test ends)
    // while a sign-in waits: the sign-in ends at its next wake-up without
    // touching the service.
    void aSignInOutlivedByItsServiceEndsQuietly_data()
    {
        QTest::addColumn<QString>("waitingFor");
        QTest::newRow("the browser's callback") << "callback";
        QTest::newRow("the provider settings") << "settings";
    }
    void aSignInOutlivedByItsServiceEndsQuietly()
    {
        QFETCH(QString, waitingFor);
        // In the callback row no callback ever comes, because links are not followed. The limit of
        // 200 milliseconds keeps the sign-in from waiting long after the service is gone.
        SessionFixture f(SessionFixture::Options { std::chrono::seconds(5), std::chrono::milliseconds(200) });
        AnswerGate settings;
        if (waitingFor == "settings") {
            f.backend.peer().route(
                "GET", "/auth/oidc/config", [&settings](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
                    co_await settings.wait();
                    co_return net::HttpResponse::json(503, QJsonDocument(QJsonObject()));
                });
        }
        f.browser.setFollowLinks(false);
        QCoro::Task<bool> signIn = f.session->startSignIn();
        // The sign-in must have reached the chosen waiting point before the service is destroyed.
        // Resetting earlier would test some other step.
        if (waitingFor == "settings")
            QTRY_COMPARE(settings.waiting(), 1);
        else
            QTRY_COMPARE(f.browser.openedUrls().size(), 1);

        f.session.reset();
        // Releases the held settings answer in the settings row. In the callback row nothing waits
        // at this gate.
        settings.open();
        QCOMPARE(awaitTask(std::move(signIn)), false);
    }

    // A lifetime of 200 seconds is short enough for the service to want new tokens during the
    // sign-in itself. Without a refresh token it cannot ask for them, so it ends the session,
    // clears the store and sends the provider no refresh request.
    void providerSessionWithoutRefreshTokenExpires()
    {
        SessionFixture f;
        f.provider.setTokenLifetimeSeconds(200);
        f.provider.setIssueRefreshTokens(false);
        QCOMPARE(awaitTask(f.session->startSignIn()), false);
        QCOMPARE(
            f.session->errorMessage(), std::optional<QString>(QStringLiteral("Die Authentik-Session ist abgelaufen.")));
        QVERIFY(!f.session->accessToken().has_value());
        QVERIFY(storeIsEmpty(f));
        QCOMPARE(f.provider.refreshCount(), 0);
    }

    void refreshAnswerWithoutRefreshTokenKeepsTheOldOne()
    {
        SessionFixture f;
        f.signIn();
        const QString refresh = *f.credentials->value(SessionTokenStore::refreshTokenKey);
        f.provider.setRotateRefreshTokens(false);
        // Revoking the bearer makes the backend refuse the next request, which forces a refresh.
        // The same step is repeated below to reach a second refresh.
        f.provider.revoke(*f.session->accessToken());
        awaitTask(f.session->getJson(QStringLiteral("/auth/me")));
        QCOMPARE(f.provider.refreshCount(), 1);
        QCOMPARE(f.session->accessToken(), std::optional<QString>(f.provider.lastIssued().idToken));
        QCOMPARE(f.credentials->value(SessionTokenStore::refreshTokenKey), std::optional<QString>(refresh));
        // Kept in memory too: the next refresh sends it again.
        f.provider.revoke(*f.session->accessToken());
        awaitTask(f.session->getJson(QStringLiteral("/auth/me")));
        QCOMPARE(f.provider.refreshCount(), 2);
        const QUrlQuery second(
            QString::fromLatin1(f.provider.peer().requests("POST", "/application/o/token/").constLast().body));
        QCOMPARE(second.queryItemValue(QStringLiteral("refresh_token")), refresh);
    }

    void hostedServiceSessionIsNeverRefreshedByTheProvider()
    {
        SessionFixture f;
        // Same provider tokens as elsewhere, but stored under the session type "corvane". The type
        // alone decides that a refused request must not lead to a provider refresh, even though a
        // refresh token is present.
        f.storeTokens(f.provider.issueTokens(), QStringLiteral("corvane"));
        awaitTask(f.session->restoreSession());
        QVERIFY(f.session->isSignedIn());
        f.provider.revoke(*f.session->accessToken());
        // Drops the requests made by the restore, so the count at the end covers getJson alone.
        f.backend.peer().clearRequests();
        QVERIFY_THROWS_EXCEPTION(
            session::BackendRequestException, awaitTask(f.session->getJson(QStringLiteral("/auth/me"))));
        QCOMPARE(f.provider.refreshCount(), 0);
        // The refused request is sent a second time before the exception is thrown, although no
        // refresh took place in between.
        QCOMPARE(f.backend.peer().requests("GET", "/auth/me").size(), 2);
    }

    void logoutOpensTheEndSessionPage()
    {
        SessionFixture f;
        // The configured page already has a query with an outdated client id. The service has to
        // keep "next", replace "client_id" with the current one and add the hint, giving next,
        // client_id, id_token_hint without a duplicate.
        f.backend.setOidcConfig({ { "logoutUrl", f.provider.logoutUrl() + "?next=%2Fhome&client_id=old" } });
        QVERIFY(awaitTask(f.session->startSignIn()));
        // Copied now, because the sign-out empties the store and the hint is compared afterwards.
        const QString idToken = f.provider.lastIssued().idToken;
        QSignalSpy changes(f.session.get(), &AuthSessionService::changed);

        awaitTask(f.session->logout());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!f.session->isSignedIn());
        QVERIFY(f.session->organizations().isEmpty());
        QVERIFY(f.session->projects().isEmpty());
        QCOMPARE(f.session->selectedOrganizationId(), std::nullopt);
        QVERIFY(storeIsEmpty(f));

        // The authorize page was opened earlier in the same browser, so the end-session page is
        // the last URL and not the only one.
        const QUrl endSession = f.browser.openedUrls().constLast();
        QCOMPARE(endSession.adjusted(QUrl::RemoveQuery).toString(), f.provider.logoutUrl());
        QCOMPARE(queryKeys(endSession), (QStringList { "next", "client_id", "id_token_hint" }));
        QCOMPARE(queryValue(endSession, "next"), QStringLiteral("/home"));
        QCOMPARE(queryValue(endSession, "client_id"), f.provider.clientId());
        QCOMPARE(queryValue(endSession, "id_token_hint"), idToken);
    }

    void logoutNeverPutsAnotherTokenIntoTheBrowser()
    {
        // Without a stored id token there is no hint: the bearer token (an
        // access token) does not go into a browser URL.
        SessionFixture f;
        f.provider.setIssueIdTokens(false);
        f.signIn();
        const QString bearer = *f.session->accessToken();
        awaitTask(f.session->logout());
        const QUrl endSession = f.browser.openedUrls().constLast();
        QCOMPARE(queryKeys(endSession), QStringList { "client_id" });
        QVERIFY(!endSession.toString(QUrl::FullyEncoded).contains(bearer));
        QVERIFY(storeIsEmpty(f));
    }

    void logoutWithoutBrowserOrWithoutProviderPage()
    {
        SessionFixture f;
        f.signIn();
        // Passing false skips the provider page and signs out locally. The fixture's signIn opens
        // no browser page, unlike startSignIn, so an empty list here speaks for the logout alone.
        awaitTask(f.session->logout(false));
        QVERIFY(f.browser.openedUrls().isEmpty());
        QVERIFY(storeIsEmpty(f));

        // A logout URL that is not https is not opened; the sign-out holds.
        f.signIn();
        f.backend.setOidcConfig({ { "logoutUrl", "http://login.example.test/end-session/" } });
        awaitTask(f.session->logout());
        QVERIFY(f.browser.openedUrls().isEmpty());
        QVERIFY(!f.session->isSignedIn());
        QVERIFY(storeIsEmpty(f));
    }

    void restoreMovesTokensLeftInThePreferences()
    {
        SessionFixture f;
        const FakeSignInProvider::Tokens tokens = f.provider.issueTokens();
        // The access token key gets the id token, just as a sign-in would store it. No session
        // type is set, and the restore has to succeed without one.
        f.preferences.setValue(SessionTokenStore::accessTokenKey, tokens.idToken);
        f.preferences.setValue(SessionTokenStore::refreshTokenKey, tokens.refreshToken);
        f.preferences.setValue(SessionTokenStore::idTokenKey, tokens.idToken);

        awaitTask(f.session->restoreSession());
        QVERIFY(f.session->isSignedIn());
        QCOMPARE(f.credentials->value(SessionTokenStore::accessTokenKey), std::optional<QString>(tokens.idToken));
        QCOMPARE(f.credentials->value(SessionTokenStore::refreshTokenKey), std::optional<QString>(tokens.refreshToken));
        QCOMPARE(f.credentials->value(SessionTokenStore::idTokenKey), std::optional<QString>(tokens.idToken));
        // A copy in the credential store is not enough: the entries in the preferences must be
        // gone after the move.
        for (const QString& key :
            { SessionTokenStore::accessTokenKey, SessionTokenStore::refreshTokenKey, SessionTokenStore::idTokenKey })
            QVERIFY(!f.preferences.contains(key));
    }

    void restoreWithoutStoredSession()
    {
        SessionFixture f;
        QSignalSpy changes(f.session.get(), &AuthSessionService::changed);
        awaitTask(f.session->restoreSession());
        QVERIFY(f.session->isInitialized());
        QVERIFY(!f.session->isSignedIn());
        QCOMPARE(changes.size(), 1);
        // With nothing stored, the restore finishes without asking the backend and still marks the
        // session as initialized, with one notification.
        QCOMPARE(f.backend.peer().requestCount(), 0);
    }

    void restoreWhileTheBackendIsUnreachableKeepsTheStoredSession_data()
    {
        QTest::addColumn<QString>("outage");
        QTest::newRow("no connection") << "closed";
        QTest::newRow("server error") << "503";
        QTest::newRow("error page of a proxy") << "502";
        QTest::newRow("a page that is not JSON") << "200";
        QTest::newRow("secure store unavailable") << "store";
    }

    void restoreWhileTheBackendIsUnreachableKeepsTheStoredSession()
    {
        QFETCH(QString, outage);
        SessionFixture f;
        // Read before the outage is arranged, since one row closes the server.
        const QString backendUrl = f.backend.baseUrl();
        f.storeTokens(f.provider.issueTokens());
        // A snapshot of the stored keys. The restore may fail, but it must neither remove one nor
        // add one.
        const QStringList storedKeys = f.credentials->keys();
        if (outage == "closed")
            f.backend.peer().server().close();
        else if (outage == "503")
            f.backend.peer().reply("GET", "/auth/me",
                net::HttpResponse::json(503, QJsonDocument(QJsonObject { { "message", "Wartung." } })));
        else if (outage == "502")
            f.backend.peer().reply(
                "GET", "/auth/me", net::HttpResponse::html(502, QStringLiteral("<h1>Bad Gateway</h1>")));
        else if (outage == "200")
            f.backend.peer().reply(
                "GET", "/auth/me", net::HttpResponse::html(200, QStringLiteral("<h1>Sign in to the Wi-Fi</h1>")));
        else
            f.credentials->setUnavailable(true);

        QSignalSpy changes(f.session.get(), &AuthSessionService::changed);
        awaitTask(f.session->restoreSession());
        // Made available again before the checks, which read the store's keys, and for the second
        // restore in the "store" row.
        f.credentials->setUnavailable(false);

        QVERIFY(f.session->isInitialized());
        QVERIFY(!f.session->isSignedIn());
        // The tokens leave memory but stay stored, so the user appears signed out now and a later
        // restore can still succeed.
        QCOMPARE(f.session->accessToken(), std::nullopt);
        QCOMPARE(f.credentials->keys(), storedKeys);
        QVERIFY(f.preferences.contains(SessionTokenStore::sessionTypeKey));
        // HTML answers count as an unreachable backend, even with status 200, as a captive network
        // page would give. The 503 carries a JSON message, which is shown as it is. The message of
        // the "store" row is not checked.
        if (outage == "closed" || outage == "502" || outage == "200")
            QCOMPARE(f.session->errorMessage(), std::optional<QString>(connectionMessage(backendUrl)));
        if (outage == "503")
            QCOMPARE(f.session->errorMessage(), std::optional<QString>(QStringLiteral("Wartung.")));
        // The reload's start and failure, and the end of the restore.
        QCOMPARE(changes.size(), outage == "store" ? 1 : 3);

        // With the store back, the next restore brings the session back.
        if (outage == "store") {
            awaitTask(f.session->restoreSession());
            QVERIFY(f.session->isSignedIn());
        }
    }

    void restoreWithAnAnswerOfTheWrongKindSignsOut()
    {
        // The backend answered, with JSON it does not promise: that says no
        // more about reaching it later than a refusal does.
        SessionFixture f;
        f.storeTokens(f.provider.issueTokens());
        QJsonObject user = FakeBackend::defaultUser();
        // The email is a number where a string is expected. Unlike the HTML page in the outage
        // test, this is valid JSON from the backend, so the stored session is given up instead of
        // kept.
        user.insert(QStringLiteral("email"), 42);
        f.backend.setUser(user);
        awaitTask(f.session->restoreSession());
        QVERIFY(f.session->isInitialized());
        QVERIFY(!f.session->isSignedIn());
        QVERIFY(storeIsEmpty(f));
    }

    void restoreRefusedByTheProviderSignsOut()
    {
        SessionFixture f;
        f.storeTokens(f.provider.issueTokens());
        // Revoking the bearer forces a refresh, and the next line makes the provider refuse it.
        // With both ways closed, the stored session is removed, without opening the provider's
        // page.
        f.provider.revoke(f.provider.lastIssued().idToken);
        f.provider.setRefuseRefresh(true);
        awaitTask(f.session->restoreSession());
        QVERIFY(f.session->isInitialized());
        QVERIFY(!f.session->isSignedIn());
        QVERIFY(storeIsEmpty(f));
        QVERIFY(f.browser.openedUrls().isEmpty());
    }

    // A sign-out while the stored session is read, or while new tokens are
    // written, is final: nothing of that session comes back into memory or
    // into the store, whatever order the store answers in.
    void aSignOutIsFinal_data()
    {
        QTest::addColumn<QString>("race");
        QTest::newRow("restore reading the store") << "restore";
        QTest::newRow("bootstrap exchange writing the tokens") << "exchange";
        QTest::newRow("refresh writing the new tokens") << "refresh";
    }
    void aSignOutIsFinal()
    {
        QFETCH(QString, race);
        const bool restoring = race == QLatin1String("restore");
        SessionFixture f;
        // The restore row holds the first read, the other two the first write. The slow store
        // wraps f.credentials, so storeIsEmpty sees what remains in the end.
        auto slow = std::make_shared<SlowCredentialStore>(
            f.credentials, restoring ? SlowCredentialStore::Held::read : SlowCredentialStore::Held::write);
        std::unique_ptr<AuthSessionService> session = f.newSession(slow);
        f.backend.acceptBootstrapToken(QStringLiteral("boot-1"));
        // The exchange starts from an empty store, since it brings its own tokens. The other two
        // rows need a stored session to work on.
        if (race != QLatin1String("exchange"))
            f.storeTokens(f.provider.issueTokens());
        if (race == QLatin1String("refresh")) {
            // A restore only reads: it passes the gate on writes.
            awaitTask(session->restoreSession());
            QVERIFY(session->isSignedIn());
            f.provider.revoke(*session->accessToken());
        }

        // The racing operation waits for the store; the sign-out comes then.
        const auto racing = [&]() -> QCoro::Task<bool> {
            if (restoring) {
                co_await session->restoreSession();
                co_return session->isSignedIn();
            }
            if (race == QLatin1String("exchange"))
                co_return co_await session->restoreWorkspaceBootstrapSession(
                    QStringLiteral("boot-1"), QStringLiteral("device"));
            co_await session->getJson(QStringLiteral("/auth/me")); // 401: a forced refresh
            co_return session->isSignedIn();
        };
        QCoro::Task<bool> operation = racing();
        QTRY_COMPARE(slow->gate.waiting(), 1);
        // Started but not awaited, so that it overlaps with the operation held at the gate. It is
        // awaited only after the gate has opened and the operation has ended.
        QCoro::Task<> logout = session->logout(false);
        slow->gate.open();
        bool result = true;
        try {
            result = awaitTask(std::move(operation));
        } catch (const std::exception&) {
            result = false; // a request after the sign-out fails
        }
        awaitTask(std::move(logout));

        QVERIFY(!result);
        QVERIFY(!session->isSignedIn());
        QCOMPARE(session->accessToken(), std::nullopt);
        // On failure the message lists the keys still stored, which tells which token came back.
        QVERIFY2(storeIsEmpty(f), qPrintable(f.credentials->keys().join(QLatin1Char(' '))));
    }

    // The app lets go of its session service while a restore, a sign-out or
    // a bootstrap exchange waits for the store or for an answer: the
    // operation ends at its next wake-up without touching the service.
    void anOperationOutlivedByItsServiceEndsQuietly_data()
    {
        QTest::addColumn<QString>("operation");
        // "store" with the store operation held, else the backend path held.
        QTest::addColumn<QString>("waitingFor");
        QTest::addColumn<int>("held");
        // The enum travels through the data table as an int and is cast back when the store is
        // built.
        const int read = int(SlowCredentialStore::Held::read);
        const int write = int(SlowCredentialStore::Held::write);
        const int remove = int(SlowCredentialStore::Held::remove);
        QTest::newRow("restore reading the store") << "restore"
                                                   << "store" << read;
        // Rows that wait for the backend still have to name a held kind. They use write, because
        // their operations reach no write before the backend answers and so do not stop at the
        // store's gate, which these rows never open.
        QTest::newRow("restore loading the user") << "restore"
                                                  << "GET /auth/me" << write;
        QTest::newRow("sign-out reading the id token") << "logout"
                                                       << "store" << read;
        QTest::newRow("sign-out loading the provider settings") << "logout"
                                                                << "GET /auth/oidc/config" << write;
        QTest::newRow("sign-out removing the tokens") << "logout"
                                                      << "store" << remove;
        QTest::newRow("exchange waiting for the backend") << "exchange"
                                                          << "POST /auth/workspace-bootstrap/exchange" << write;
        QTest::newRow("exchange writing the tokens") << "exchange"
                                                     << "store" << write;
    }
    void anOperationOutlivedByItsServiceEndsQuietly()
    {
        QFETCH(QString, operation);
        QFETCH(QString, waitingFor);
        QFETCH(int, held);
        SessionFixture f;
        auto slow = std::make_shared<SlowCredentialStore>(f.credentials, SlowCredentialStore::Held(held));
        std::unique_ptr<AuthSessionService> session = f.newSession(slow);
        f.backend.acceptBootstrapToken(QStringLiteral("boot-1"));
        if (operation != QLatin1String("exchange"))
            f.storeTokens(f.provider.issueTokens());
        AnswerGate answer;
        // Points at the gate this row waits on: the store's by default, or the backend answer's
        // when a path is named. The steps further down then work the same for both.
        AnswerGate* gate = &slow->gate;
        if (waitingFor != QLatin1String("store")) {
            gate = &answer;
            // "GET /auth/me" splits at the space into the method and the path, which is what
            // route() takes.
            const QStringList route = waitingFor.split(QLatin1Char(' '));
            // Once the service is gone, a plain success is all it could read.
            f.backend.peer().route(
                route.at(0).toUtf8(), route.at(1), [&answer](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
                    co_await answer.wait();
                    co_return net::HttpResponse::json(
                        200, QJsonDocument(QJsonObject { { QStringLiteral("accessToken"), QStringLiteral("tok") } }));
                });
        }

        // The coroutine gets a plain pointer by value, because the owning pointer is reset while
        // it is suspended. After each await it returns without using the service again.
        AuthSessionService* service = session.get();
        const auto running = [&operation, service]() -> QCoro::Task<bool> {
            if (operation == QLatin1String("restore")) {
                co_await service->restoreSession();
                co_return false;
            }
            if (operation == QLatin1String("logout")) {
                co_await service->logout(true);
                co_return false;
            }
            co_return co_await service->restoreWorkspaceBootstrapSession(
                QStringLiteral("boot-1"), QStringLiteral("device"));
        };
        QCoro::Task<bool> task = running();
        QTRY_COMPARE(gate->waiting(), 1);

        session.reset();
        gate->open();
        // Restore and logout return nothing, so for them false only shows that the task ended
        // without an exception. For the exchange it is the service's own result.
        QCOMPARE(awaitTask(std::move(task)), false);
        // A sign-out that stopped opened no page either.
        QVERIFY(operation != QLatin1String("logout") || f.browser.openedUrls().isEmpty());
    }

    void workspaceBootstrapExchange()
    {
        SessionFixture f;
        f.backend.acceptBootstrapToken(QStringLiteral("boot-1"));
        QSignalSpy changes(f.session.get(), &AuthSessionService::changed);
        QVERIFY(awaitTask(f.session->restoreWorkspaceBootstrapSession(
            QStringLiteral("boot-1"), QStringLiteral("host-dev-local-client"))));
        const net::HttpRequest exchange
            = f.backend.peer().requests("POST", "/auth/workspace-bootstrap/exchange").constFirst();
        // Compared byte for byte: compact JSON with the keys in sorted order, as QJsonObject keeps
        // them. A further field or other spacing would fail here.
        QCOMPARE(exchange.body, QByteArray(R"({"bootstrapToken":"boot-1","deviceId":"host-dev-local-client"})"));
        QCOMPARE(exchange.header("Content-Type"), QByteArray("application/json"));
        // The exchange is sent without a bearer; the bootstrap token in the body is its only
        // proof.
        QCOMPARE(exchange.header("Authorization"), QByteArray());

        QVERIFY(f.session->isSignedIn());
        QVERIFY(f.session->isInitialized());
        QCOMPARE(f.session->projects().size(), 2);
        // The type "corvane" marks a session that did not come from the provider, so a later
        // refusal does not lead to a provider refresh.
        QCOMPARE(f.preferences.value(SessionTokenStore::sessionTypeKey), std::optional<QString>("corvane"));
        QCOMPARE(f.credentials->value(SessionTokenStore::accessTokenKey), f.session->accessToken());
        // Reload start, reload end, exchange end.
        QCOMPARE(changes.size(), 3);
    }

    void workspaceBootstrapExchangeRefused()
    {
        SessionFixture f;
        // An unknown bootstrap token gives false instead of an exception. The session also stays
        // uninitialized, whereas restoreSession initializes it even when it finds nothing.
        QCOMPARE(
            awaitTask(f.session->restoreWorkspaceBootstrapSession(QStringLiteral("unknown"), QStringLiteral("device"))),
            false);
        QVERIFY(storeIsEmpty(f));
        QVERIFY(!f.session->isInitialized());

        // Three malformed successes follow, with different outcomes: a JSON array gives false,
        // text that is not JSON throws JsonFormatError, and an object without an access token
        // throws BackendRequestException. Callers have to handle both the result and the
        // exceptions.
        f.backend.peer().reply("POST", "/auth/workspace-bootstrap/exchange",
            net::HttpResponse::json(200, QJsonDocument(QJsonArray { 1 })));
        QCOMPARE(
            awaitTask(f.session->restoreWorkspaceBootstrapSession(QStringLiteral("t"), QStringLiteral("d"))), false);
        f.backend.peer().reply(
            "POST", "/auth/workspace-bootstrap/exchange", net::HttpResponse::text(200, QStringLiteral("ok")));
        QVERIFY_THROWS_EXCEPTION(core::JsonFormatError,
            awaitTask(f.session->restoreWorkspaceBootstrapSession(QStringLiteral("t"), QStringLiteral("d"))));
        f.backend.peer().reply("POST", "/auth/workspace-bootstrap/exchange",
            net::HttpResponse::json(200, QJsonDocument(QJsonObject { { "refreshToken", "r" } })));
        QVERIFY_THROWS_EXCEPTION(session::BackendRequestException,
            awaitTask(f.session->restoreWorkspaceBootstrapSession(QStringLiteral("t"), QStringLiteral("d"))));
        // Checked after all four attempts, so the refresh token "r" from the last answer was not
        // stored on its own either.
        QVERIFY(storeIsEmpty(f));
    }
};

CORVANE_TEST_MAIN(TestAuthSessionSignIn)
#include "tst_auth_session_sign_in.moc"
