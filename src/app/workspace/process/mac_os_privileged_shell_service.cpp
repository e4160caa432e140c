#include "mac_os_privileged_shell_service.h"

#include "child_process.h"
#include "elevated_script.h"
#include "log_follower.h"
#include "process_output.h"
#include "process_start_error.h"
#include "process_tree.h"
#include "shell_word.h"

#include "core/apple_script_quote.h"
#include "core/qb_logger.h"
#include "core/shell_quote.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <utility>

namespace corvane::workspace {

MacOsPrivilegedShellService::MacOsPrivilegedShellService(
    ProcessContext context, HomebrewShell homebrew, std::chrono::milliseconds logPollInterval)
    : m_context(std::move(context))
    , m_homebrew(std::move(homebrew))
    , m_logPollInterval(logPollInterval)
{
}

QCoro::Task<int> MacOsPrivilegedShellService::runElevatedShellScript(
    QString script, LineCallback onLine, ProcessCallback onProcess)
{
    const auto tell = [&onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    const QString user = m_context.accountName();
    if (user.isEmpty()) {
        tell(QStringLiteral("Kein macOS-Benutzername gefunden."));
        co_return 1;
    }
    // The log goes with this frame, whatever happens.
    const ElevatedScript files;
    const QString& logPath = files.logPath();

    // The script goes to root as an argument, from an empty environment
    // with literals only (ElevatedScript::emptyEnvironment): nothing of the
    // app's environment (no BASH_ENV, no configuration folder of the
    // user's). Its output reaches the log through a writer
    // that runs as the user: root never opens a path in a folder the user's
    // processes can change (a link put there would have root append to a
    // file of their choosing).
    const QString bash = m_context.path(QStringLiteral("/bin/bash"));
    const QString text = ElevatedScript::text(user, m_context.paths(), core::Platform::macOs, script);
    const QString wrapper
        = QStringLiteral("cd / || exit 1\n"
                         "set -o pipefail\n"
                         "\"$1\" -c \"$2\" 2>&1 | \"$3\" -n -u \"$4\" \"$1\" -c "
                         "'while IFS= read -r line || [ -n \"$line\" ]; do printf \"%s\\n\" \"$line\"; done >> \"$1\"' "
                         "corvane-log \"$5\"");
    QStringList words;
    for (const QString& word : ElevatedScript::emptyEnvironment(m_context.paths(), core::Platform::macOs))
        words << shellWord(word);
    words << shellWord(bash) << QStringLiteral("-c") << core::shellQuote(wrapper) << QStringLiteral("corvane-elevated")
          << core::shellQuote(bash) << core::shellQuote(text)
          << core::shellQuote(m_context.path(QStringLiteral("/usr/bin/sudo"))) << core::shellQuote(user)
          << core::shellQuote(logPath);
    const QString command = words.join(QLatin1Char(' '));
    const QString statement = QStringLiteral("do shell script ") + core::appleScriptQuote(command)
        + QStringLiteral(" user name ") + core::appleScriptQuote(user)
        + QStringLiteral(" with administrator privileges");

    LogFollower log(logPath, onLine, m_logPollInterval);
    const QString osascript = m_context.path(QStringLiteral("/usr/bin/osascript"));
    const ChildProcessHandle process = createChildProcess(m_context);
    const QStringList arguments = { QStringLiteral("-e"), statement };
    const bool started = co_await startChildProcess(*process, osascript, arguments);
    if (!started)
        throw ProcessStartError(osascript, process->errorString());
    // Stopping osascript ends the dialog, not a root script that already runs.
    markRunsBeyondReach(*process);
    if (onProcess)
        onProcess(process.get());

    co_await awaitProcessEnd(*process, std::nullopt);
    // osascript returns once the elevated bash has ended, so the log is
    // complete now: read it to its end instead of hoping a follower caught up.
    log.finish();

    const int exitCode = exitCodeOf(*process);
    if (exitCode != 0) {
        QStringList errorLines;
        for (const QString& line : decodeOutputBytes(process->readAllStandardError()).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                errorLines.append(trimmed);
        }
        if (!errorLines.isEmpty())
            tell(errorLines.join(QLatin1Char('\n')).trimmed());
    }
    co_return exitCode;
}

QCoro::Task<bool> MacOsPrivilegedShellService::openElevatedTerminalScript(
    QString script, QString command, LineCallback onLine)
{
    Q_UNUSED(script)
    const QString osascript = m_context.path(QStringLiteral("/usr/bin/osascript"));
    if (!QFileInfo(osascript).isExecutable()) {
        if (onLine)
            onLine(QStringLiteral("osascript nicht gefunden (%1).").arg(osascript));
        co_return false;
    }
    const QStringList arguments = {
        QStringLiteral("-e"),
        QStringLiteral("tell application \"Terminal\" to do script ") + core::appleScriptQuote(command),
        QStringLiteral("-e"),
        QStringLiteral("tell application \"Terminal\" to activate"),
    };
    try {
        // No limit: the system may first ask the user to let the app control
        // the Terminal.
        const ProcessRun run = co_await runChildProcess(m_context, osascript, arguments, std::nullopt);
        co_return run.succeeded();
    } catch (const ProcessStartError& error) {
        core::QbLogger::error(QStringLiteral("[PrivilegedShell] Could not ask the Terminal to run a command"),
            std::make_exception_ptr(error));
    }
    co_return false;
}

QCoro::Task<bool> MacOsPrivilegedShellService::canUsePrivilegedDialog()
{
    const bool cached = co_await hasCachedSudoCredentials();
    if (cached)
        co_return true;
    co_return co_await isAdministrator();
}

QCoro::Task<bool> MacOsPrivilegedShellService::isAdministrator()
{
    const QStringList arguments = { QStringLiteral("-Gn") };
    const std::optional<QString> groups
        = co_await probeProgram(m_context, m_context.path(QStringLiteral("/usr/bin/id")), arguments);
    if (!groups)
        co_return false;
    co_return groups->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
        .contains(QStringLiteral("admin"));
}

QCoro::Task<bool> MacOsPrivilegedShellService::hasCachedSudoCredentials()
{
    const QStringList arguments = { QStringLiteral("-n"), QStringLiteral("-v") };
    const std::optional<QString> answered
        = co_await probeProgram(m_context, m_context.path(QStringLiteral("/usr/bin/sudo")), arguments);
    co_return answered.has_value();
}

QCoro::Task<bool> MacOsPrivilegedShellService::openManualHomebrewInstallTerminal()
{
    const QString command = m_homebrew.interactiveInstallCommand();
    co_return co_await openElevatedTerminalScript(QString(), command, {});
}

QString MacOsPrivilegedShellService::passwordDialogNotice(const QString& subject) const
{
    return QStringLiteral("%1 wird installiert. Bitte bestätigen Sie das Administratorpasswort im macOS-Dialog.")
        .arg(subject);
}

} // namespace corvane::workspace
