// Administrator rights on a Linux desktop.

#include "privileged_shell_linux.h"

#include "child_process.h"
#include "elevated_script.h"
#include "process_tree.h"
#include "streaming_process.h"

#include "core/account_name.h"
#include "core/home_directory.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace corvane::workspace {

namespace {

// pkexec's exit codes when the program did not run.
constexpr int pkexecDismissed = 126;
constexpr int pkexecNotAuthorized = 127;

bool isExecutableFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

} // namespace

LinuxPrivilegedShell::LinuxPrivilegedShell(
    ProcessContext context, HomebrewShell homebrew, std::chrono::milliseconds terminalWait)
    : m_context(std::move(context))
    , m_homebrew(std::move(homebrew))
    , m_terminal(m_context, terminalWait)
{
}

QString LinuxPrivilegedShell::home() const
{
    return core::homeDirectoryFrom(m_context.environmentValue(QStringLiteral("HOME")));
}

QString LinuxPrivilegedShell::rootScript(const QString& user, const QString& script) const
{
    return ElevatedScript::text(home(), user, m_context.paths(), core::Platform::otherUnix, script);
}

QCoro::Task<int> LinuxPrivilegedShell::runElevatedShellScript(
    QString script, LineCallback onLine, ProcessCallback onProcess)
{
    const auto tell = [&onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    const QString pkexec = m_context.path(QStringLiteral("/usr/bin/pkexec"));
    if (!isExecutableFile(pkexec)) {
        tell(QStringLiteral("pkexec nicht gefunden (%1).").arg(pkexec));
        co_return pkexecNotAuthorized;
    }
    const QString user = core::accountNameFrom(m_context.environmentValue(QStringLiteral("USER")));
    if (user.isEmpty()) {
        tell(QStringLiteral("Kein Benutzername gefunden."));
        co_return 1;
    }
    // The folder goes with this frame, and the script with it, whatever
    // happens.
    const ElevatedScript files(rootScript(user, script), false);
    // pkexec answers 126 and 127 itself when it runs nothing, and passes on
    // the exit code of what it ran, the same numbers included. So the root
    // shell first leaves a mark in the run's private folder, where pkexec
    // puts nothing ("set -C": never through an existing file or link), and
    // then becomes the script: with the mark, every exit code is the
    // script's own.
    const QString startedMark = files.folder() + QStringLiteral("/started");
    const QString bash = m_context.path(QStringLiteral("/bin/bash"));
    const QStringList arguments { bash, QStringLiteral("-c"),
        QStringLiteral("set -C; : > \"$1\" || exit 1; exec \"$2\" \"$3\""), QStringLiteral("corvane-elevated"),
        startedMark, bash, files.scriptPath() };
    // pkexec becomes the root script: the app cannot signal it.
    const std::function<void(QProcess&)> mark = [](QProcess& process) { markRunsBeyondReach(process); };
    const int exitCode = co_await runStreamingProcess(m_context, pkexec, arguments, onLine, onProcess, mark);
    const bool scriptRan = QFileInfo::exists(startedMark);
    if (!scriptRan && exitCode == pkexecDismissed)
        tell(QStringLiteral("Passwortabfrage abgebrochen."));
    else if (!scriptRan && exitCode == pkexecNotAuthorized)
        tell(QStringLiteral("Keine Berechtigung über pkexec erhalten (keine Passwortabfrage möglich oder abgelehnt)."));
    co_return exitCode;
}

QCoro::Task<bool> LinuxPrivilegedShell::openElevatedTerminalScript(QString script, QString command, LineCallback onLine)
{
    Q_UNUSED(command)
    const auto tell = [&onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    const QString sudo = m_context.path(QStringLiteral("/usr/bin/sudo"));
    if (!isExecutableFile(sudo)) {
        tell(QStringLiteral("sudo nicht gefunden (%1).").arg(sudo));
        co_return false;
    }
    if (m_terminal.findTerminal().isEmpty()) {
        tell(m_terminal.missingTerminalText());
        co_return false;
    }
    const QString user = core::accountNameFrom(m_context.environmentValue(QStringLiteral("USER")));
    const QString text = rootScript(user, script);
    const QStringList run { sudo, m_context.path(QStringLiteral("/bin/bash")), QStringLiteral("-c"), text };
    co_return co_await m_terminal.runInWindow(home(), run);
}

QCoro::Task<bool> LinuxPrivilegedShell::canUsePrivilegedDialog()
{
    co_return isExecutableFile(m_context.path(QStringLiteral("/usr/bin/pkexec")));
}

QCoro::Task<bool> LinuxPrivilegedShell::isAdministrator()
{
    const QStringList arguments = { QStringLiteral("-Gn") };
    const std::optional<QString> groups
        = co_await probeProgram(m_context, m_context.path(QStringLiteral("/usr/bin/id")), arguments);
    if (!groups)
        co_return false;
    const QStringList names = groups->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    co_return names.contains(QStringLiteral("sudo")) || names.contains(QStringLiteral("wheel"))
        || names.contains(QStringLiteral("admin"));
}

QCoro::Task<bool> LinuxPrivilegedShell::hasCachedSudoCredentials()
{
    const QStringList arguments = { QStringLiteral("-n"), QStringLiteral("-v") };
    const std::optional<QString> answered
        = co_await probeProgram(m_context, m_context.path(QStringLiteral("/usr/bin/sudo")), arguments);
    co_return answered.has_value();
}

QCoro::Task<bool> LinuxPrivilegedShell::openManualHomebrewInstallTerminal()
{
    const QStringList run { m_context.path(QStringLiteral("/bin/bash")), QStringLiteral("-c"),
        m_homebrew.interactiveInstallCommand() };
    co_return co_await m_terminal.runInWindow(home(), run);
}

QString LinuxPrivilegedShell::passwordDialogNotice(const QString& subject) const
{
    return QStringLiteral("%1 wird installiert. Bitte bestätigen Sie das Administratorpasswort in der "
                          "Passwortabfrage des Systems.")
        .arg(subject);
}

} // namespace corvane::workspace
