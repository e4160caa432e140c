#pragma once

#include "secure_credential_store.h"

#include <QObject>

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

private:
    QString m_serviceName;
    // Parent of the running jobs, so that none outlives the store.
    QObject m_jobs;
};

} // namespace corvane::core
