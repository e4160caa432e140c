/*
 * Runs an install script as administrator by the first route that is open and reports the outcome
 * as an exit code. runMacOsPrivilegedWithTerminalFallback is the shared path: a presence test, a
 * run with cached sudo rights or through the dialog, then a terminal window that is polled. The
 * Homebrew, Docker Desktop and Linux engine steps each prepare a script, notices and a test for
 * it, and do their own last check once it gives 0. The stop test is asked around the terminal
 * part, while a running script is stopped through its process callback.
 */
#include "privileged_install_steps.h"

#include "executable_lookup.h"

#include "core/home_directory.h"
#include "core/shell_quote.h"
#include "core/signal_wait.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <csignal>
#include <utility>

namespace corvane::workspace {

namespace {

// What the Terminal fallback tells while an installer runs there, for the
// product's installer: they differ only in the product's name.
struct InstallerTerminalNotices {
    QString waiting;
    QString fallback;
    QString timeout;
};

// product: the name as it joins "-Installation" and "-Installer".
InstallerTerminalNotices installerTerminalNotices(const QString& product)
{
    // The name is joined with a hyphen, so "Docker-Desktop" gives "Docker-Desktop-Installation";
    // the dialog notice takes the spelling with a space instead.
    return {
        QStringLiteral("Warte auf Abschluss der %1-Installation im Terminal...").arg(product),
        QStringLiteral("Administrator-Dialog nicht verfügbar oder abgebrochen. Terminal wird mit dem %1-Installer "
                       "geöffnet.")
            .arg(product),
        QStringLiteral("%1-Installation im Terminal nicht rechtzeitig abgeschlossen (Timeout nach 15 Minuten).")
            .arg(product),
    };
}

} // namespace

// m_docker and m_engine are built from the members, since the parameters have been moved from by
// then. This relies on m_context and m_homebrew being declared before them in the class.
PrivilegedInstallSteps::PrivilegedInstallSteps(ProcessContext context, HomebrewShell homebrew,
    const ShellScriptRunner& runner, PrivilegedShell& shell, InstalledTest homebrewPresent, Timing timing)
    : m_context(std::move(context))
    , m_homebrew(std::move(homebrew))
    , m_runner(runner)
    , m_shell(shell)
    , m_homebrewPresent(std::move(homebrewPresent))
    , m_timing(timing)
    , m_docker(m_context.paths(), m_homebrew, timing.docker)
    , m_engine(m_context.paths())
{
}

QCoro::Task<int> PrivilegedInstallSteps::runMacOsPrivilegedWithTerminalFallback(QString dialogNotice, QString script,
    InstalledTest installed, LineCallback onLine, ProcessCallback onProcess, QString waitingNotice,
    QString fallbackNotice, QString terminalCommand, QString timeoutNotice, StopTest stopped,
    TerminalAfterFailure terminalAfterFailure) const
{
    const auto tell = [&onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    const auto stopRequested = [&stopped] { return stopped && stopped(); };
    // Tested before any rights are asked for, so a tool that is already there costs the user no
    // password and starts no script.
    const bool presentAtStart = co_await installed();
    if (presentAtStart)
        co_return 0;

    const bool cachedSudo = co_await m_shell.hasCachedSudoCredentials();
    bool dialog = false;
    if (!cachedSudo)
        dialog = co_await m_shell.canUsePrivilegedDialog();
    // With neither cached rights nor a dialog this block is skipped and the terminal opens, also
    // under TerminalAfterFailure::no, which is read only after a failed run.
    if (cachedSudo || dialog) {
        int exitCode = 0;
        if (cachedSudo) {
            // As the user: the script's own sudo calls need no password now.
            // USER names the account of the app's own user id, as in the
            // root routes, never the one the app's environment gives.
            const QString asAccount
                = QStringLiteral("export USER=%1\n").arg(core::shellQuote(m_context.accountName())) + script;
            exitCode = co_await m_runner.runElevatingScript(asAccount, onLine, onProcess);
        } else {
            tell(dialogNotice);
            exitCode = co_await m_shell.runElevatedShellScript(script, onLine, onProcess);
        }
        // Stopped through the process callback (a cancelled install): no
        // Terminal after the user said stop.
        if (exitCode == 128 + SIGTERM || exitCode == 128 + SIGKILL)
            co_return exitCode;
        // Exit code 0 is taken at its word here, without asking the test again; a caller that
        // needs proof has to test afterwards, as the Linux engine step does.
        if (exitCode == 0)
            co_return 0;
        // A failed script may still have put the tool in place, for example when only a later
        // command of it failed. That counts as success and spares the user the terminal.
        const bool presentAfterRun = co_await installed();
        if (presentAfterRun)
            co_return 0;
        if (terminalAfterFailure == TerminalAfterFailure::no)
            co_return exitCode;
    }

    // Catches a stop that came while no child process was there to signal, such as during the test
    // above; without it a window would still open after a cancel.
    if (stopRequested())
        co_return stoppedExitCode;
    tell(fallbackNotice);
    const bool terminalAsked = co_await m_shell.openElevatedTerminalScript(script, terminalCommand, onLine);
    if (!terminalAsked) {
        tell(QStringLiteral("Terminal konnte nicht geöffnet werden."));
        co_return 1;
    }
    tell(waitingNotice);
    // The time starts once the terminal has taken the script. It is checked only between rounds,
    // so the last sleep and test may end after the deadline, and a tool found then still counts.
    const QDeadlineTimer deadline(m_timing.terminalDeadline);
    while (!deadline.hasExpired()) {
        if (stopRequested())
            co_return stoppedExitCode;
        co_await core::sleepFor(m_timing.terminalPollInterval);
        // A stop during the sleep wins over a tool that has meanwhile appeared: the step then ends
        // with 143 (128 + 15), not 0.
        if (stopRequested())
            co_return stoppedExitCode;
        const bool present = co_await installed();
        if (present) {
            tell(QStringLiteral("Installation im Terminal abgeschlossen erkannt."));
            co_return 0;
        }
    }
    tell(timeoutNotice);
    co_return 1;
}

// Every argument of a co_await call below is a named value: GCC 12 can
// destroy temporaries of such a call twice.

QCoro::Task<int> PrivilegedInstallSteps::runMacOsBrewEnsureStep(
    LineCallback onLine, ProcessCallback onProcess, StopTest stopped) const
{
    const bool present = co_await m_homebrewPresent();
    if (!present) {
        const QString dialogNotice = m_shell.passwordDialogNotice(QStringLiteral("Homebrew"));
        const QString script = m_homebrew.installScript(userHome());
        const InstalledTest installed = m_homebrewPresent;
        const InstallerTerminalNotices notices = installerTerminalNotices(QStringLiteral("Homebrew"));
        const QString terminalCommand = m_homebrew.interactiveInstallCommand();
        const int result = co_await runMacOsPrivilegedWithTerminalFallback(dialogNotice, script, installed, onLine,
            onProcess, notices.waiting, notices.fallback, terminalCommand, notices.timeout, stopped);
        if (result != 0)
            co_return result;
    }
    // Runs also when Homebrew was there from the start, and its exit code is the step's: an
    // installed brew that cannot print its version fails the step.
    const QString versionScript = m_homebrew.environmentLine() + QStringLiteral("\nbrew --version\n");
    co_return co_await m_runner.runShellScript(versionScript, onLine, onProcess);
}

QCoro::Task<int> PrivilegedInstallSteps::runMacOsDockerInstallStep(
    LineCallback onLine, ProcessCallback onProcess, StopTest stopped) const
{
    const QString checkScript = m_docker.checkScript();
    const int checked = co_await m_runner.runShellScript(checkScript, onLine, onProcess);
    // Only the code for a missing app leads to the install. Any other one ends the step as it is,
    // 0 as well as a failure or a stop.
    if (checked != DockerDesktopScripts::desktopMissingExitCode)
        co_return checked;

    const QString dialogNotice = m_shell.passwordDialogNotice(QStringLiteral("Docker Desktop"));
    const QString installScript = m_docker.installScript(userHome());
    const InstalledTest installed = [this] { return macOsDockerAppInstalled(); };
    const InstallerTerminalNotices notices = installerTerminalNotices(QStringLiteral("Docker-Desktop"));
    const QString terminalCommand = m_docker.terminalCommand();
    const int result = co_await runMacOsPrivilegedWithTerminalFallback(dialogNotice, installScript, installed, onLine,
        onProcess, notices.waiting, notices.fallback, terminalCommand, notices.timeout, stopped);
    if (result != 0)
        co_return result;
    // The installed app is not yet a usable Docker, so the step's result is the exit code of this
    // script, not that of the install.
    const QString waitScript = m_docker.waitScript();
    co_return co_await m_runner.runShellScript(waitScript, onLine, onProcess);
}

QCoro::Task<int> PrivilegedInstallSteps::runLinuxDockerEngineStep(
    LineCallback onLine, ProcessCallback onProcess, StopTest stopped, std::optional<int> shownState) const
{
    const auto tell = [&onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    const ExecutableLookup lookup(m_context);
    const DockerEngineScripts::StateReading reading = co_await m_engine.readingFor(lookup);
    const int state = co_await m_runner.runShellScript(reading.script, onLine, onProcess);
    // Only a code that names a state is compared. A stopped or faulty reading script passes on to
    // the code below, which returns its exit code instead of reporting a changed state.
    if (shownState && DockerEngineScripts::isState(state) && state != *shownState) {
        tell(QStringLiteral("Docker ist nicht mehr in dem Zustand, den die Anzeige zeigte. Es wurde nichts geändert."));
        co_return stateChangedExitCode;
    }
    if (state == DockerEngineScripts::ready || state == DockerEngineScripts::loginNeeded)
        co_return 0;
    const std::optional<DockerEngineScripts::Remedy> remedy = m_engine.remedyFor(state);
    if (!remedy) {
        // No package manager (the script said so), stopped, or a fault of
        // the script's own.
        co_return state == DockerEngineScripts::cannotInstall ? 1 : state;
    }
    const QString dialogNotice = remedy->subject
        + QStringLiteral(" Bitte bestätigen Sie das Administratorpasswort in der Passwortabfrage des Systems.");
    const QString script = remedy->script;
    const QString test = remedy->doneTest;
    // Holds the test script by value, and scriptSucceeds takes its own copy, so the text stays
    // valid while the task is suspended. The same test serves as presence test, terminal poll and
    // final check.
    const InstalledTest reached = [this, test] { return scriptSucceeds(test); };
    const QString waitingNotice = QStringLiteral("Warte auf den Abschluss im Terminal...");
    const QString fallbackNotice
        = QStringLiteral("Keine Passwortabfrage verfügbar. Ein Terminal wird geöffnet, das nach dem Passwort fragt.");
    // Stays empty: LinuxPrivilegedShell hands the script itself to the terminal and ignores the
    // command.
    const QString terminalCommand;
    const QString timeoutNotice
        = QStringLiteral("Docker-Einrichtung im Terminal nicht rechtzeitig abgeschlossen (Timeout nach 15 Minuten).");
    // With TerminalAfterFailure::no a dismissed pkexec dialog ends the step with 126, unless the
    // test finds the remedy done anyway; no terminal asks for the password a second time.
    const int result = co_await runMacOsPrivilegedWithTerminalFallback(dialogNotice, script, reached, onLine, onProcess,
        waitingNotice, fallbackNotice, terminalCommand, timeoutNotice, stopped, TerminalAfterFailure::no);
    if (result != 0)
        co_return result;
    // Done is what the test finds afterwards, not what the commands said.
    const bool done = co_await scriptSucceeds(test);
    if (!done) {
        tell(remedy->notDone);
        co_return 1;
    }
    if (state == DockerEngineScripts::noAccess)
        tell(
            QStringLiteral("Der Benutzer ist jetzt in der Gruppe docker. Das gilt ab der nächsten Anmeldung: bitte ab- "
                           "und wieder anmelden."));
    co_return 0;
}

QString PrivilegedInstallSteps::userHome() const
{
    return core::homeDirectoryFrom(m_context.environmentValue(QStringLiteral("HOME")));
}

QCoro::Task<bool> PrivilegedInstallSteps::scriptSucceeds(QString script) const
{
    // The empty callbacks keep the probe's output and its process from the caller, so repeated
    // polls write nothing to the install log.
    const int exitCode = co_await m_runner.runShellScript(script, {}, {});
    co_return exitCode == 0;
}

QCoro::Task<bool> PrivilegedInstallSteps::macOsDockerAppInstalled() const
{
    // An application on macOS is a folder, so a plain file of this name does not count as
    // installed.
    co_return QFileInfo(m_context.path(QStringLiteral("/Applications/Docker.app"))).isDir();
}

QCoro::Task<bool> PrivilegedInstallSteps::openManualHomebrewInstallTerminal() const
{
    co_return co_await m_shell.openManualHomebrewInstallTerminal();
}

} // namespace corvane::workspace
