#include "session_token_store.h"

#include "core/qb_logger.h"
#include "core/secure_store/secure_credential_store.h"
#include "core/secure_store/secure_store_exception.h"

#include "platform/plugins/preference_store.h"

namespace corvane::session {

using core::QbLogger;

SessionTokenStore::SessionTokenStore(
    platform::PreferenceStore& preferences, std::shared_ptr<core::SecureCredentialStore> secure)
    : m_preferences(preferences)
    , m_secure(std::move(secure))
{
}

QCoro::Task<std::optional<QString>> SessionTokenStore::readToken(QString key)
{
    const std::shared_ptr<SessionTokenStore> keep = shared_from_this();
    const SerialOperations::Turn turn = co_await m_turns.waitForTurn();
    co_await moveLegacyPreferenceTokens();
    co_return co_await m_secure->read(key);
}

QCoro::Task<> SessionTokenStore::writeToken(QString key, QString value)
{
    const std::shared_ptr<SessionTokenStore> keep = shared_from_this();
    const SerialOperations::Turn turn = co_await m_turns.waitForTurn();
    co_await m_secure->write(key, value);
}

QCoro::Task<> SessionTokenStore::removeAll()
{
    const std::shared_ptr<SessionTokenStore> keep = shared_from_this();
    // The preferences go at once, in the order of the calls (the session
    // type is set at once too). Values an earlier version left there go as
    // well, whether or not they were moved already.
    for (const QString& key : { accessTokenKey, refreshTokenKey, idTokenKey, sessionTypeKey })
        m_preferences.remove(key);
    const SerialOperations::Turn turn = co_await m_turns.waitForTurn();
    std::exception_ptr firstError;
    for (const QString& key : { accessTokenKey, refreshTokenKey, idTokenKey }) {
        // Every item is tried, also after one failed.
        try {
            co_await m_secure->remove(key);
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

std::optional<QString> SessionTokenStore::sessionType() const
{
    return m_preferences.value(sessionTypeKey);
}

void SessionTokenStore::setSessionType(const QString& type)
{
    m_preferences.setValue(sessionTypeKey, type);
}

QCoro::Task<> SessionTokenStore::moveLegacyPreferenceTokens()
{
    if (m_legacyMoved)
        co_return;
    m_legacyMoved = true;
    for (const QString& key : { accessTokenKey, refreshTokenKey, idTokenKey }) {
        const std::optional<QString> legacy = m_preferences.value(key);
        if (!legacy)
            continue;
        try {
            co_await m_secure->write(key, *legacy);
            m_preferences.remove(key);
        } catch (const core::SecureStoreException& error) {
            // The value stays where it was; the next run tries again.
            m_legacyMoved = false;
            QbLogger::error(QStringLiteral("[AuthSession] Moving a stored token into the secure credential store "
                                           "failed: %1")
                                .arg(error.detail()));
        }
    }
}

} // namespace corvane::session
