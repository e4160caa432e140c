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
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QStringLiteral("user");
    return QSysInfo::machineHostName() + QLatin1Char('-') + user + QStringLiteral("-local-client");
}

QCoro::Task<bool> WorkspaceBootstrapSignIn::exchangeTokenFile(AuthSessionService& session, QString tokenPath)
{
    const QString path = tokenPath.trimmed();
    const std::optional<QString> token = readTokenFile(path);
    if (!token || token->isEmpty())
        co_return false;
    const bool exchanged = co_await session.restoreWorkspaceBootstrapSession(*token, deviceIdentifier());
    if (exchanged && !QFile::remove(path))
        core::QbLogger::error(QStringLiteral("[main] The used workspace bootstrap token file could not be deleted"));
    co_return exchanged;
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
    return QString::fromUtf8(file.readAll()).trimmed();
}

void WorkspaceBootstrapSignIn::removeTokenFile(const QString& tokenPath)
{
    const QString path = tokenPath.trimmed();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.remove())
        throw core::AppException(
            QStringLiteral("The used workspace bootstrap token file cannot be deleted: %1").arg(file.errorString()));
}

} // namespace corvane::session
