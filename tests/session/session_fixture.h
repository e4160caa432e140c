#pragma once

#include "fakes/backend/fake_backend.h"
#include "fakes/backend/fake_browser.h"
#include "fakes/backend/fake_sign_in_provider.h"
#include "support/await_task.h"

#include "core/build_settings.h"
#include "core/secure_store/memory_credential_store.h"
#include "session/auth_session_service.h"
#include "session/session_token_store.h"

#include "platform/plugins/memory_preference_store.h"

#include <QTest>

#include <chrono>
#include <memory>

namespace corvane::testing {

// A session service wired to a fake backend and a fake sign-in provider on
// 127.0.0.1, with in-memory preferences and credential store and the browser
// stand-in as URL launcher. The compiled API base URL points at the fake
// backend while the fixture lives.
class SessionFixture final {
public:
    struct Options {
        std::chrono::milliseconds requestTimeLimit = std::chrono::seconds(5);
        std::chrono::milliseconds signInWait = std::chrono::seconds(5);
        // The session's credential store; none: the in-memory `credentials`.
        std::shared_ptr<core::SecureCredentialStore> credentialStore;
    };

    SessionFixture()
        : SessionFixture(Options {})
    {
    }

    explicit SessionFixture(Options options)
        : backend(provider)
        , credentials(std::make_shared<core::MemoryCredentialStore>())
    {
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.setApiBaseUrl(backend.baseUrl());
        core::BuildSettings::overrideForTesting(settings);
        std::shared_ptr<core::SecureCredentialStore> store = options.credentialStore;
        if (!store)
            store = credentials;
        session = newSession(store, options);
    }

    // Another session service on the same stores, backend and browser, as a
    // restart of the app builds it.
    std::unique_ptr<session::AuthSessionService> newSession(std::shared_ptr<core::SecureCredentialStore> store)
    {
        return newSession(std::move(store), Options {});
    }
    std::unique_ptr<session::AuthSessionService> newSession(
        std::shared_ptr<core::SecureCredentialStore> store, const Options& options)
    {
        return std::make_unique<session::AuthSessionService>(session::AuthSessionService::Dependencies {
            &preferences, std::move(store), &browser, options.requestTimeLimit, options.signInWait });
    }

    ~SessionFixture()
    {
        // The browser may still be reading a page the app's server sent.
        [[maybe_unused]] const bool idle = QTest::qWaitFor([this] { return browser.isIdle(); }, 5000);
        session.reset();
        core::BuildSettings::overrideForTesting(std::nullopt);
    }

    // Tokens as an earlier sign-in left them in the stores.
    void storeTokens(const FakeSignInProvider::Tokens& tokens, const QString& sessionType = QStringLiteral("oidc"))
    {
        using session::SessionTokenStore;
        credentials->setValue(
            SessionTokenStore::accessTokenKey, tokens.idToken.isEmpty() ? tokens.accessToken : tokens.idToken);
        if (!tokens.idToken.isEmpty())
            credentials->setValue(SessionTokenStore::idTokenKey, tokens.idToken);
        if (!tokens.refreshToken.isEmpty())
            credentials->setValue(SessionTokenStore::refreshTokenKey, tokens.refreshToken);
        preferences.setValue(SessionTokenStore::sessionTypeKey, sessionType);
    }

    // Signed in through a restore of freshly issued tokens.
    void signIn()
    {
        storeTokens(provider.issueTokens());
        awaitTask(session->restoreSession());
    }

    FakeSignInProvider provider;
    FakeBackend backend;
    platform::MemoryPreferenceStore preferences;
    std::shared_ptr<core::MemoryCredentialStore> credentials;
    FakeBrowser browser;
    std::unique_ptr<session::AuthSessionService> session;
};

} // namespace corvane::testing
