#pragma once

#include "developer_computer_registration.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::core {
class SecureCredentialStore;
}
namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::remote {

// Where this computer's registration is kept: the agent token in the secure
// credential store, the id and host names in the preferences. A token that
// an earlier version left in the preferences is moved into the secure store
// when it is read.
class DeveloperComputerRegistrationStore final {
public:
    static inline const QString idKey = QStringLiteral("developer_computer_id");
    static inline const QString agentTokenKey = QStringLiteral("developer_computer_agent_token");
    static inline const QString randomHostnameKey = QStringLiteral("developer_computer_random_hostname");

    DeveloperComputerRegistrationStore(
        platform::PreferenceStore& preferences, std::shared_ptr<core::SecureCredentialStore> secure);
    Q_DISABLE_COPY_MOVE(DeveloperComputerRegistrationStore)

    // Replaces the stored registration. The token goes first: when the secure
    // store fails, the error reaches the caller and the earlier registration
    // stays whole.
    QCoro::Task<> persist(DeveloperComputerRegistration registration);
    // None unless both the stored id and token are non-blank. Raises the
    // secure store's error.
    QCoro::Task<std::optional<DeveloperComputerRegistration>> load();

private:
    QCoro::Task<QString> readAgentToken();

    platform::PreferenceStore& m_preferences;
    std::shared_ptr<core::SecureCredentialStore> m_secure;
};

} // namespace corvane::remote
