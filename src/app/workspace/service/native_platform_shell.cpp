#include "native_platform_shell.h"

#include "l10n/app_localizations.h"

#include "child_process_runner.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::workspace {

NativePlatformShell::NativePlatformShell(ChildProcessRunner& runner)
    : m_runner(runner)
{
}

QCoro::Task<bool> NativePlatformShell::revealPathInFileManager(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const QFileInfo info(trimmed);
    if (info.isFile()) {
        const QStringList arguments { QStringLiteral("-R"), trimmed };
        co_return co_await runOpen(arguments);
    }
    if (info.isDir())
        co_return co_await openPathInFileManager(trimmed);
    const QString parent = info.absolutePath();
    if (QFileInfo(parent).isDir())
        co_return co_await openPathInFileManager(parent);
    co_return false;
}

QCoro::Task<bool> NativePlatformShell::openPathInFileManager(QString path, bool createDirectoryIfMissing)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    if (createDirectoryIfMissing && !QFileInfo(trimmed).isDir() && !QDir().mkpath(trimmed))
        co_return false;
    const QStringList arguments { trimmed };
    co_return co_await runOpen(arguments);
}

QCoro::Task<std::optional<QString>> NativePlatformShell::pickDirectory(QString initialPath, QString prompt)
{
    const QStringList arguments { QStringLiteral("-e"), chooseFolderScript(initialPath, prompt) };
    const std::optional<ChildProcessResult> result = co_await m_runner.run(QStringLiteral("osascript"), arguments);
    if (!result || !result->succeeded())
        co_return std::nullopt;
    const QString chosen = QString::fromUtf8(result->standardOutput).trimmed();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

QString NativePlatformShell::copyPathLabel(const l10n::AppLocalizations& localizations)
{
    return localizations.local_shell_copy_path();
}

QString NativePlatformShell::chooseFolderScript(const QString& initialPath, const QString& prompt)
{
    const QString initial = initialPath.trimmed();
    QString script = QStringLiteral("POSIX path of (choose folder with prompt \"") + escapeAppleScriptString(prompt)
        + QLatin1Char('"');
    if (!initial.isEmpty())
        script
            += QStringLiteral(" default location POSIX file \"") + escapeAppleScriptString(initial) + QLatin1Char('"');
    return script + QLatin1Char(')');
}

QString NativePlatformShell::escapeAppleScriptString(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return escaped;
}

QCoro::Task<bool> NativePlatformShell::runOpen(QStringList arguments)
{
    const std::optional<ChildProcessResult> result = co_await m_runner.run(QStringLiteral("open"), arguments);
    const bool succeeded = result && result->succeeded();
    co_return succeeded;
}

} // namespace corvane::workspace
