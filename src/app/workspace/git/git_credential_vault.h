#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::core {
class SecureCredentialStore;
}

namespace corvane::workspace {

// The Git credentials in the platform's secure credential store: one item
// per protocol and host, holding user name and password (the token). The app
// reads and writes it directly; Git reaches it through the app's credential
// helper program, which uses this same class.
class GitCredentialVault final {
public:
    struct Credential {
        QString username;
        QString password;
    };

    // The store must outlive the vault.
    explicit GitCredentialVault(core::SecureCredentialStore& store);
    Q_DISABLE_COPY_MOVE(GitCredentialVault)

    // The item's key: "git-credential:" + protocol + "://" + host.
    static QString itemKey(const QString& protocol, const QString& host);

    // None when nothing (or something unreadable) is stored. Raises
    // core::SecureStoreException when the store fails.
    QCoro::Task<std::optional<Credential>> read(QString protocol, QString host);
    QCoro::Task<> write(QString protocol, QString host, Credential credential);
    QCoro::Task<> remove(QString protocol, QString host);

private:
    core::SecureCredentialStore& m_store;
};

} // namespace corvane::workspace
