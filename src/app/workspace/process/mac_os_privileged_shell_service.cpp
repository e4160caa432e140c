#include "mac_os_privileged_shell_service.h"

#include "child_process.h"
#include "log_follower.h"
#include "process_output.h"
#include "process_start_error.h"
#include "shell_word.h"

#include "core/apple_script_quote.h"
#include "core/qb_logger.h"
#include "core/shell_quote.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <utility>

namespace corvane::workspace {

namespace {

const QString filePrefix = QStringLiteral("corvane-app-elevated-");

class ElevatedRunError : public core::AppException {
public:
    using core::AppException::AppException;
};

// Creates the file anew (never through an existing name) with only the
// owner's rights.
void writeNewFile(const QString& path, const QByteArray& contents, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(permissions)
        || file.write(contents) != contents.size() || !file.flush()) {
        throw ElevatedRunError(
            QStringLiteral("Datei für die Ausführung mit Administratorrechten konnte nicht angelegt werden: %1")
                .arg(file.errorString()));
    }
}

} // namespace

MacOsPrivilegedShellService::MacOsPrivilegedShellService(
    ProcessContext context, HomebrewShell homebrew, std::chrono::milliseconds logPollInterval)
    : m_context(std::move(context))
    , m_homebrew(std::move(homebrew))
    , m_logPollInterval(logPollInterval)
{
}

QString MacOsPrivilegedShellService::elevatedScriptText(
    const QString& home, const QString& user, const QString& script) const
{
    const QString pathPrefix = m_context.path(QStringLiteral("/usr/local/bin")) + QLatin1Char(':')
        + m_context.path(QStringLiteral("/opt/homebrew/bin")) + QLatin1Char(':');
    return QStringLiteral("#!/bin/bash\n"
                          "set -euo pipefail\n"
                          "export HOME=%1\n"
                          "export USER=%2\n"
                          "export PATH=%3\"${PATH}\"\n")
               .arg(core::shellQuote(home), core::shellQuote(user), core::shellQuote(pathPrefix))
        + script + QLatin1Char('\n');
}

QCoro::Task<int> MacOsPrivilegedShellService::runElevatedShellScript(
    QString script, LineCallback onLine, ProcessCallback onProcess)
{
    const auto tell = [&onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    const QString user = m_context.environmentValue(QStringLiteral("USER")).value_or(QString()).trimmed();
    if (user.isEmpty()) {
        tell(QStringLiteral("Kein macOS-Benutzername gefunden."));
        co_return 1;
    }
    const QString home = m_context.environmentValue(QStringLiteral("HOME")).value_or(QString());

    // The folder goes with this frame, and the files with it, whatever happens.
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + filePrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        throw ElevatedRunError(
            QStringLiteral("Ordner für die Ausführung mit Administratorrechten konnte nicht angelegt werden: %1")
                .arg(folder.errorString()));
    }
    const QString base
        = folder.path() + QLatin1Char('/') + filePrefix + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString scriptPath = base + QStringLiteral(".sh");
    const QString logPath = base + QStringLiteral(".log");
    writeNewFile(scriptPath, elevatedScriptText(home, user, script).toUtf8(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeNewFile(logPath, {}, QFile::ReadOwner | QFile::WriteOwner);

    const QString command = shellWord(m_context.path(QStringLiteral("/bin/bash"))) + QLatin1Char(' ')
        + core::shellQuote(scriptPath) + QStringLiteral(" >> ") + core::shellQuote(logPath) + QStringLiteral(" 2>&1");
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

QCoro::Task<bool> MacOsPrivilegedShellService::openElevatedTerminalScript(QString command)
{
    const QString osascript = m_context.path(QStringLiteral("/usr/bin/osascript"));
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
    QString groups;
    const QStringList arguments = { QStringLiteral("-Gn") };
    const QString id = m_context.path(QStringLiteral("/usr/bin/id"));
    const bool succeeded = co_await probe(id, arguments, &groups);
    if (!succeeded)
        co_return false;
    co_return groups.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
        .contains(QStringLiteral("admin"));
}

QCoro::Task<bool> MacOsPrivilegedShellService::hasCachedSudoCredentials()
{
    const QStringList arguments = { QStringLiteral("-n"), QStringLiteral("-v") };
    const QString sudo = m_context.path(QStringLiteral("/usr/bin/sudo"));
    co_return co_await probe(sudo, arguments);
}

QCoro::Task<bool> MacOsPrivilegedShellService::isHomebrewInstalled()
{
    const QStringList arguments = { QStringLiteral("-c"), m_homebrew.installedTest() };
    const QString bash = m_context.path(QStringLiteral("/bin/bash"));
    co_return co_await probe(bash, arguments);
}

QCoro::Task<bool> MacOsPrivilegedShellService::openManualHomebrewInstallTerminal()
{
    const QString command = m_homebrew.interactiveInstallCommand();
    co_return co_await openElevatedTerminalScript(command);
}

// True on exit code 0 within the probe limit. A probe that cannot start
// raises ProcessStartError.
QCoro::Task<bool> MacOsPrivilegedShellService::probe(QString program, QStringList arguments, QString* output) const
{
    const ProcessRun run = co_await runChildProcess(m_context, program, arguments, m_context.probeLimit());
    if (output)
        *output = decodeOutputBytes(run.standardOutput);
    co_return run.succeeded();
}

} // namespace corvane::workspace
