#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::core {

// The platform's secure credential store (the user's keychain): one text item
// per key. Every operation is asynchronous; a failure of the store raises a
// SecureStoreException. Reading a key that holds nothing gives none.
class SecureCredentialStore {
public:
    SecureCredentialStore() = default;
    virtual ~SecureCredentialStore() = default;
    Q_DISABLE_COPY_MOVE(SecureCredentialStore)

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a key that holds nothing is no error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace corvane::core
