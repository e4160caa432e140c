/*
 * Splits a registration over two stores on writing and joins it again on reading. The token
 * travels through the secure store, with the preferences as a fallback that is emptied on the
 * first successful move; the other members are plain preferences. The public host name and
 * overview URL share their keys with RemoteDevelopmentConfigService, so a write here is what its
 * initialize() reads later.
 */
#include "developer_computer_registration_store.h"

#include "remote/config/remote_development_config_service.h"

#include "core/qb_logger.h"
#include "core/secure_store/secure_credential_store.h"
#include "core/secure_store/secure_store_exception.h"

#include "platform/plugins/preference_store.h"

namespace corvane::remote {

using core::QbLogger;

DeveloperComputerRegistrationStore::DeveloperComputerRegistrationStore(
    platform::PreferenceStore& preferences, std::shared_ptr<core::SecureCredentialStore> secure)
    : m_preferences(preferences)
    , m_secure(std::move(secure))
{
}

QCoro::Task<> DeveloperComputerRegistrationStore::persist(DeveloperComputerRegistration registration)
{
    if (registration.agentToken.isEmpty())
        co_await m_secure->remove(agentTokenKey);
    else
        co_await m_secure->write(agentTokenKey, registration.agentToken);
    // readAgentToken() falls back to this preference when the secure store has no entry, so a copy
    // left here could pair an old token with the new id.
    m_preferences.remove(agentTokenKey);
    m_preferences.setValue(idKey, registration.id);
    m_preferences.setValue(randomHostnameKey, registration.randomHostname);
    m_preferences.setValue(RemoteDevelopmentConfigService::publicHostnameKey, registration.publicHostname);
    m_preferences.setValue(RemoteDevelopmentConfigService::overviewUrlKey, registration.overviewUrl);
}

QCoro::Task<std::optional<DeveloperComputerRegistration>> DeveloperComputerRegistrationStore::load()
{
    // The id is checked first, so a computer without one never touches the secure store.
    const QString id = m_preferences.value(idKey).value_or(QString()).trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    const QString token = (co_await readAgentToken()).trimmed();
    if (token.isEmpty())
        co_return std::nullopt;

    DeveloperComputerRegistration registration;
    registration.id = id;
    registration.agentToken = token;
    registration.randomHostname = m_preferences.value(randomHostnameKey).value_or(QString());
    registration.publicHostname
        = m_preferences.value(RemoteDevelopmentConfigService::publicHostnameKey).value_or(QString());
    registration.overviewUrl
        = overviewUrlOrFallback(m_preferences.value(RemoteDevelopmentConfigService::overviewUrlKey).value_or(QString()),
            registration.publicHostname);
    co_return registration;
}

QCoro::Task<QString> DeveloperComputerRegistrationStore::readAgentToken()
{
    if (const std::optional<QString> stored = co_await m_secure->read(agentTokenKey))
        co_return *stored;
    // Reached only when the secure store has no entry at all; an entry that is there wins, even
    // over a differing preference.
    const std::optional<QString> legacy = m_preferences.value(agentTokenKey);
    if (!legacy)
        co_return QString();
    // A token an earlier version kept in the preferences moves into the
    // secure store; when that fails it stays where it is for this run.
    try {
        // The write comes before the removal, so the preference goes only once the secure store
        // has taken the token. After a failure, a later read that finds no secure entry tries the
        // move again.
        co_await m_secure->write(agentTokenKey, *legacy);
        m_preferences.remove(agentTokenKey);
    } catch (const core::SecureStoreException& error) {
        QbLogger::error(
            QStringLiteral("[DeveloperComputer] Moving the stored agent token into the secure credential store "
                           "failed: %1")
                .arg(error.detail()));
    }
    co_return *legacy;
}

} // namespace corvane::remote
