/*
 * Trades the token in a file for a session and then deletes the file. The overload for a session
 * wraps the service's own exchange and hands it to the general one, which reads the file, awaits
 * the exchange and only then removes the file. An error from reading or exchanging leaves before
 * the removal, so the token is still there for another try.
 */
#include "workspace_bootstrap_sign_in.h"

#include "auth_session_service.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"

#include <QFile>
#include <QSysInfo>

namespace corvane::session {

QString WorkspaceBootstrapSignIn::deviceIdentifier()
{
    QString user = qEnvironmentVariable("USER");
    // A variable that is set but empty counts as missing.
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QStringLiteral("user");
    return QSysInfo::machineHostName() + QLatin1Char('-') + user + QStringLiteral("-local-client");
}

// Both parameters are taken by value: the coroutine's frame then owns them while it is suspended.
QCoro::Task<bool> WorkspaceBootstrapSignIn::exchangeTokenFile(QString tokenPath, Exchange exchange)
{
    const QString path = tokenPath.trimmed();
    const std::optional<QString> token = readTokenFile(path);
    if (!token || token->isEmpty())
        co_return false;
    const bool exchanged = co_await exchange(*token, deviceIdentifier());
    if (!exchanged)
        co_return false;
    QFile used(path);
    // A file that vanished during the exchange is no error, hence the check before removing.
    if (used.exists() && !used.remove())
        core::QbLogger::error(
            QStringLiteral("[AuthSession] The used workspace bootstrap token file could not be deleted: %1")
                .arg(used.errorString()));
    co_return true;
}

QCoro::Task<bool> WorkspaceBootstrapSignIn::exchangeTokenFile(AuthSessionService& session, QString tokenPath)
{
    // Captures the session by reference, so the service must live until the exchange has ended.
    Exchange exchange = [&session](QString token, QString deviceId) {
        return session.restoreWorkspaceBootstrapSession(std::move(token), std::move(deviceId));
    };
    co_return co_await exchangeTokenFile(std::move(tokenPath), std::move(exchange));
}

std::optional<QString> WorkspaceBootstrapSignIn::readTokenFile(const QString& tokenPath)
{
    const QString path = tokenPath.trimmed();
    if (path.isEmpty() || !QFile::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::AppException(
            QStringLiteral("The workspace bootstrap token file cannot be read: %1").arg(file.errorString()));
    // Trimming drops a final line break: "abc\n" gives "abc". A file of blanks gives an empty
    // text, which exchangeTokenFile treats like a missing file.
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace corvane::session
