// Administrator rights on a Linux desktop.

#include "privileged_shell_linux.h"

#include "child_process.h"
#include "elevated_script.h"
#include "process_tree.h"
#include "streaming_process.h"

#include "core/home_directory.h"

#include <QFileInfo>
#include <QRandomGenerator>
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
    return ElevatedScript::text(user, m_context.paths(), core::Platform::otherUnix, script);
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
    const QString user = m_context.accountName();
    if (user.isEmpty()) {
        tell(QStringLiteral("Kein Benutzername gefunden."));
        co_return 1;
    }
    // pkexec answers 126 and 127 itself when it runs nothing, and passes on
    // the exit code of what it ran, the same numbers included. So the root
    // shell first prints a line of its own, unguessable and taken out of the
    // output here: with it, every exit code is the script's own. The script
    // goes to root as an argument: no file that the user's processes could
    // rewrite while the dialog waits.
    const QString startedMark = QStringLiteral("corvane-elevated-started-%1%2")
                                    .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                                    .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    const QString bash = m_context.path(QStringLiteral("/bin/bash"));
    const QStringList arguments { bash, QStringLiteral("-c"),
        QStringLiteral("echo ") + startedMark + QLatin1Char('\n') + rootScript(user, script) };
    bool scriptRan = false;
    const LineCallback passOn = [&scriptRan, &startedMark, &onLine](const QString& line) {
        if (!scriptRan && line == startedMark) {
            scriptRan = true;
            return;
        }
        if (onLine)
            onLine(line);
    };
    // pkexec becomes the root script: the app cannot signal it.
    const std::function<void(QProcess&)> mark = [](QProcess& process) { markRunsBeyondReach(process); };
    const int exitCode = co_await runStreamingProcess(m_context, pkexec, arguments, passOn, onProcess, mark);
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
    // The terminal takes the root script and the password typed into it:
    // the system's own, never one named by TERMINAL or found on the user's
    // PATH.
    if (m_terminal.findSystemTerminal().isEmpty()) {
        tell(m_terminal.missingSystemTerminalText());
        co_return false;
    }
    const QString user = m_context.accountName();
    const QString text = rootScript(user, script);
    // Root's shell starts from an empty environment, also where sudo keeps
    // the caller's; the terminal's type is the one literal more, for what
    // root's commands show in the window. "-p": root's shell reads no
    // BASH_ENV file and imports no function whatever reaches it.
    QStringList run { sudo, QStringLiteral("-H") };
    run << ElevatedScript::emptyEnvironment(m_context.paths(), core::Platform::otherUnix, QStringLiteral("xterm"));
    run << m_context.path(QStringLiteral("/bin/bash")) << QStringLiteral("-p") << QStringLiteral("-c") << text;
    co_return co_await m_terminal.runInSystemWindow(home(), run);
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
