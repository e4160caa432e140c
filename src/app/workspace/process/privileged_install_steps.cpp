#include "privileged_install_steps.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <utility>

namespace corvane::workspace {

PrivilegedInstallSteps::PrivilegedInstallSteps(ProcessContext context, HomebrewShell homebrew,
    const ShellScriptRunner& runner, PrivilegedShell& shell, Timing timing)
    : m_context(std::move(context))
    , m_homebrew(std::move(homebrew))
    , m_runner(runner)
    , m_shell(shell)
    , m_timing(timing)
    , m_docker(m_context.paths(), m_homebrew, timing.docker)
{
}

QCoro::Task<int> PrivilegedInstallSteps::runMacOsPrivilegedWithTerminalFallback(QString dialogNotice, QString script,
    InstalledTest installed, LineCallback onLine, ProcessCallback onProcess, QString waitingNotice,
    QString fallbackNotice, QString terminalCommand, QString timeoutNotice) const
{
    const auto tell = [&onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    if (co_await installed())
        co_return 0;

    if (co_await m_shell.hasCachedSudoCredentials()) {
        // As the user: the script's own sudo calls need no password now.
        if (co_await m_runner.runShellScript(script, onLine, onProcess) == 0 || co_await installed())
            co_return 0;
    } else if (co_await m_shell.canUsePrivilegedDialog()) {
        tell(dialogNotice);
        if (co_await m_shell.runElevatedShellScript(script, onLine, onProcess) == 0 || co_await installed())
            co_return 0;
    }

    tell(fallbackNotice);
    if (!co_await m_shell.openElevatedTerminalScript(terminalCommand)) {
        tell(QStringLiteral("Terminal konnte nicht geöffnet werden."));
        co_return 1;
    }
    tell(waitingNotice);
    const QDeadlineTimer deadline(m_timing.terminalDeadline);
    while (!deadline.hasExpired()) {
        co_await QCoro::sleepFor(m_timing.terminalPollInterval);
        if (co_await installed()) {
            tell(QStringLiteral("Installation im Terminal abgeschlossen erkannt."));
            co_return 0;
        }
    }
    tell(timeoutNotice);
    co_return 1;
}

QCoro::Task<int> PrivilegedInstallSteps::runMacOsBrewEnsureStep(LineCallback onLine, ProcessCallback onProcess) const
{
    if (!co_await m_shell.isHomebrewInstalled()) {
        const int result = co_await runMacOsPrivilegedWithTerminalFallback(
            QStringLiteral(
                "Homebrew wird installiert. Bitte bestätigen Sie das Administratorpasswort im macOS-Dialog."),
            m_homebrew.installScript(), [this] { return m_shell.isHomebrewInstalled(); }, onLine, onProcess,
            QStringLiteral("Warte auf Abschluss der Homebrew-Installation im Terminal..."),
            QStringLiteral("Administrator-Dialog nicht verfügbar oder abgebrochen. Terminal wird mit dem "
                           "Homebrew-Installer geöffnet."),
            m_homebrew.interactiveInstallCommand(),
            QStringLiteral(
                "Homebrew-Installation im Terminal nicht rechtzeitig abgeschlossen (Timeout nach 15 Minuten)."));
        if (result != 0)
            co_return result;
    }
    co_return co_await m_runner.runShellScript(
        m_homebrew.environmentLine() + QStringLiteral("\nbrew --version\n"), onLine, onProcess);
}

QCoro::Task<int> PrivilegedInstallSteps::runMacOsDockerInstallStep(LineCallback onLine, ProcessCallback onProcess) const
{
    const int checked = co_await m_runner.runShellScript(m_docker.checkScript(), onLine, onProcess);
    if (checked != DockerDesktopScripts::desktopMissingExitCode)
        co_return checked;

    const int installed = co_await runMacOsPrivilegedWithTerminalFallback(
        QStringLiteral(
            "Docker Desktop wird installiert. Bitte bestätigen Sie das Administratorpasswort im macOS-Dialog."),
        m_docker.installScript(), [this] { return macOsDockerAppInstalled(); }, onLine, onProcess,
        QStringLiteral("Warte auf Abschluss der Docker-Desktop-Installation im Terminal..."),
        QStringLiteral("Administrator-Dialog nicht verfügbar oder abgebrochen. Terminal wird mit dem "
                       "Docker-Desktop-Installer geöffnet."),
        m_docker.terminalCommand(),
        QStringLiteral(
            "Docker-Desktop-Installation im Terminal nicht rechtzeitig abgeschlossen (Timeout nach 15 Minuten)."));
    if (installed != 0)
        co_return installed;
    co_return co_await m_runner.runShellScript(m_docker.waitScript(), onLine, onProcess);
}

QCoro::Task<bool> PrivilegedInstallSteps::macOsDockerAppInstalled() const
{
    co_return QFileInfo(m_context.path(QStringLiteral("/Applications/Docker.app"))).isDir();
}

QCoro::Task<bool> PrivilegedInstallSteps::openManualHomebrewInstallTerminal() const
{
    co_return co_await m_shell.openManualHomebrewInstallTerminal();
}

} // namespace corvane::workspace
