#pragma once

#include "git_credential_vault.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>

namespace corvane::workspace {

// The work of the app's Git credential helper program, which Git runs as
// "<helper> get|store|erase" with the credential's attributes on standard
// input ("key=value" lines up to an empty line). get answers user name and
// password of the stored item for the protocol and host; store keeps them;
// erase removes the item when it is the credential that Git rejects. An
// unknown operation, or a request without protocol or host, does nothing.
class GitCredentialHelper final {
public:
    // The store must outlive the helper.
    explicit GitCredentialHelper(core::SecureCredentialStore& store);
    Q_DISABLE_COPY_MOVE(GitCredentialHelper)

    // What the helper prints for the operation and its input. Raises
    // core::SecureStoreException when the store fails.
    QCoro::Task<QByteArray> handle(QString operation, QByteArray input);

    // The attributes of the input, up to the first empty line; lines without
    // "=" are passed over.
    static QMap<QString, QString> parseAttributes(const QByteArray& input);

private:
    GitCredentialVault m_vault;
};

} // namespace corvane::workspace
