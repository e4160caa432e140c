#include "native_platform_shell.h"

#include "core/apple_script_quote.h"
#include "l10n/app_localizations.h"

#include "workspace/process/child_process.h"
#include "workspace/process/path_operand.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::workspace {

NativePlatformShell::NativePlatformShell(ProcessContext context)
    : m_context(std::move(context))
{
}

QCoro::Task<bool> NativePlatformShell::revealPathInFileManager(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const QFileInfo info(trimmed);
    if (info.isFile()) {
        const QStringList arguments = QStringList { QStringLiteral("-R") } + PathOperand::arguments(trimmed);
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
    const QStringList arguments = PathOperand::arguments(trimmed);
    co_return co_await runOpen(arguments);
}

QCoro::Task<bool> NativePlatformShell::openPathInTerminal(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const QStringList arguments
        = QStringList { QStringLiteral("-a"), QStringLiteral("Terminal") } + PathOperand::arguments(trimmed);
    co_return co_await runOpen(arguments);
}

QCoro::Task<std::optional<QString>> NativePlatformShell::pickDirectory(QString initialPath, QString prompt)
{
    const QStringList arguments { QStringLiteral("-e"), chooseFolderScript(initialPath, prompt) };
    const std::optional<ProcessRun> result
        = co_await tryRunProgram(m_context, QStringLiteral("osascript"), arguments, std::nullopt);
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
    QString script = QStringLiteral("POSIX path of (choose folder with prompt ") + core::appleScriptQuote(prompt);
    if (!initial.isEmpty())
        script += QStringLiteral(" default location POSIX file ") + core::appleScriptQuote(initial);
    return script + QLatin1Char(')');
}

QCoro::Task<bool> NativePlatformShell::runOpen(QStringList arguments)
{
    const std::optional<ProcessRun> result
        = co_await tryRunProgram(m_context, QStringLiteral("open"), std::move(arguments), std::nullopt);
    const bool succeeded = result && result->succeeded();
    co_return succeeded;
}

} // namespace corvane::workspace
