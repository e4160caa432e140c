/*
 * Answers Git's credential requests from the vault. handle() parses the request, stops with empty
 * output when protocol or host is missing, and otherwise reads, writes or removes the vault's item
 * for that pair.
 */
#include "git_credential_helper.h"

namespace corvane::workspace {

GitCredentialHelper::GitCredentialHelper(core::SecureCredentialStore& store)
    : m_vault(store)
{
}

QMap<QString, QString> GitCredentialHelper::parseAttributes(const QByteArray& input)
{
    QMap<QString, QString> attributes;
    for (QByteArray line : input.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        const qsizetype separator = line.indexOf('=');
        // This also skips a line that starts with "=", whose key would be empty.
        if (separator <= 0)
            continue;
        // Only the first "=" separates, so "password=a=b" keeps "a=b". A repeated key keeps its
        // last value.
        attributes.insert(QString::fromUtf8(line.left(separator)), QString::fromUtf8(line.mid(separator + 1)));
    }
    return attributes;
}

QCoro::Task<QByteArray> GitCredentialHelper::handle(QString operation, QByteArray input)
{
    const QMap<QString, QString> attributes = parseAttributes(input);
    const QString protocol = attributes.value(QStringLiteral("protocol"));
    const QString host = attributes.value(QStringLiteral("host"));
    const QString username = attributes.value(QStringLiteral("username"));
    const QString password = attributes.value(QStringLiteral("password"));
    if (protocol.isEmpty() || host.isEmpty())
        co_return QByteArray();

    if (operation == QLatin1String("get")) {
        const std::optional<GitCredentialVault::Credential> stored = co_await m_vault.read(protocol, host);
        // A user name in the request must match the stored one. Empty output tells Git that this
        // helper has no answer, so it goes on to its next source.
        if (!stored || stored->password.isEmpty() || (!username.isEmpty() && username != stored->username))
            co_return QByteArray();
        co_return QStringLiteral("username=%1\npassword=%2\n").arg(stored->username, stored->password).toUtf8();
    }
    if (operation == QLatin1String("store")) {
        const GitCredentialVault::Credential credential { username, password };
        // An empty password is never written, as get would treat such an item as absent.
        if (!password.isEmpty())
            co_await m_vault.write(protocol, host, credential);
        co_return QByteArray();
    }
    if (operation == QLatin1String("erase")) {
        // The stored item is read first so it can be compared; a user name or password missing
        // from the request matches any stored value.
        const std::optional<GitCredentialVault::Credential> stored = co_await m_vault.read(protocol, host);
        // Only the credential Git names: a token stored since then stays.
        if (stored && (username.isEmpty() || username == stored->username)
            && (password.isEmpty() || password == stored->password))
            co_await m_vault.remove(protocol, host);
    }
    co_return QByteArray();
}

} // namespace corvane::workspace
