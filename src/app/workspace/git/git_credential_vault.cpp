/*
 * Keeps a user name and password for each protocol and host as a small JSON text in the secure
 * store. Reading, writing and removing build their key with one shared function, and neither part
 * is trimmed or lower-cased there, so an item is found again only under the exact spelling it was
 * written with.
 */
#include "git_credential_vault.h"

#include "core/json_reader.h"
#include "core/ordered_json_object.h"
#include "core/secure_store/secure_credential_store.h"

#include <QJsonDocument>

namespace corvane::workspace {

GitCredentialVault::GitCredentialVault(core::SecureCredentialStore& store)
    : m_store(store)
{
}

QString GitCredentialVault::itemKey(const QString& protocol, const QString& host)
{
    return QStringLiteral("git-credential:") + protocol + QStringLiteral("://") + host;
}

QCoro::Task<std::optional<GitCredentialVault::Credential>> GitCredentialVault::read(QString protocol, QString host)
{
    const std::optional<QString> stored = co_await m_store.read(itemKey(protocol, host));
    if (!stored)
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject())
        co_return std::nullopt;
    // An exception while the fields are read counts as nothing stored. A failure of the store
    // itself arises before this block and goes on to the caller.
    try {
        const core::JsonReader reader(document.object());
        co_return Credential { reader.string(QStringLiteral("username")), reader.string(QStringLiteral("password")) };
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> GitCredentialVault::write(QString protocol, QString host, Credential credential)
{
    core::OrderedJsonObject item;
    item.insert(QStringLiteral("username"), credential.username);
    item.insert(QStringLiteral("password"), credential.password);
    co_await m_store.write(itemKey(protocol, host), QString::fromUtf8(item.toJson()));
}

QCoro::Task<> GitCredentialVault::remove(QString protocol, QString host)
{
    co_await m_store.remove(itemKey(protocol, host));
}

} // namespace corvane::workspace
