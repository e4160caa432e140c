#pragma once

#include "secure_credential_store.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace corvane::core {

// The secure credential store of the platform through QtKeychain: the
// Keychain on macOS, the Secret Service on Linux. Its insecure fallback (plain
// text in a settings file) is never used: without a secure backend every
// operation fails.
class KeychainCredentialStore final : public SecureCredentialStore {
public:
    static inline const QString defaultServiceName = QStringLiteral("corvane");

    explicit KeychainCredentialStore(QString serviceName = defaultServiceName);
    ~KeychainCredentialStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // How long an operation waits for the keyring; none (the default): as
    // long as it takes, such as an unlock prompt the user answers. An
    // operation without an answer in time fails as an unavailable store; the
    // keyring's job goes on and is cleaned up when it ends.
    void setAnswerTimeLimit(std::optional<std::chrono::milliseconds> limit) { m_answerTimeLimit = limit; }

private:
    QString m_serviceName;
    std::optional<std::chrono::milliseconds> m_answerTimeLimit;
    // Parent of the running jobs, so that none outlives the store.
    QObject m_jobs;
};

} // namespace corvane::core
