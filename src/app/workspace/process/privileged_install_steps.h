#pragma once

#include "docker_desktop_scripts.h"
#include "docker_engine_scripts.h"
#include "homebrew_shell.h"
#include "privileged_shell.h"
#include "process_callbacks.h"
#include "process_context.h"
#include "shell_script_runner.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::workspace {

// The install steps that need administrator rights (Homebrew, Docker
// Desktop, the Docker engine on Linux): with cached sudo rights as the user,
// else through the password dialog, and when neither works in the Terminal,
// whose result is awaited by polling for the tool.
class PrivilegedInstallSteps final {
public:
    struct Timing {
        // How often and how long the Terminal fallback looks for the tool.
        std::chrono::milliseconds terminalPollInterval = std::chrono::seconds(3);
        std::chrono::milliseconds terminalDeadline = std::chrono::minutes(15);
        DockerDesktopScripts::Waiting docker;
    };

    // The runner and the shell must outlive the steps. homebrewPresent is
    // the app's one test whether Homebrew is there (the install gate's).
    PrivilegedInstallSteps(ProcessContext context, HomebrewShell homebrew, const ShellScriptRunner& runner,
        PrivilegedShell& shell, InstalledTest homebrewPresent, Timing timing);

    // Answers true once the caller no longer wants the step (a cancelled
    // install): no process of the app runs while the Terminal is awaited, so
    // the wait asks this before and after every poll.
    using StopTest = std::function<bool()>;
    // The exit code of a step that stopped because the stop test said so.
    static constexpr int stoppedExitCode = 128 + 15;

    // When the Terminal takes over from a failed run with cached rights or
    // through the dialog.
    enum class TerminalAfterFailure {
        // Always (the installer may need the user's answers).
        yes,
        // Never: the run's exit code ends the step; the Terminal only serves
        // where neither cached rights nor a dialog are there.
        no,
    };

    // Runs the script with administrator rights unless the tool is already
    // there; 0 when the tool is present at the end, else 1. A script or
    // dialog stopped through the process callback ends the step with its
    // exit code (128 + signal), without the Terminal; a stop test that
    // answers true ends the Terminal wait with stoppedExitCode.
    QCoro::Task<int> runMacOsPrivilegedWithTerminalFallback(QString dialogNotice, QString script,
        InstalledTest installed, LineCallback onLine, ProcessCallback onProcess, QString waitingNotice,
        QString fallbackNotice, QString terminalCommand, QString timeoutNotice, StopTest stopped = {},
        TerminalAfterFailure terminalAfterFailure = TerminalAfterFailure::yes) const;

    // Installs Homebrew when it is missing, then prints its version.
    QCoro::Task<int> runMacOsBrewEnsureStep(
        LineCallback onLine, ProcessCallback onProcess, StopTest stopped = {}) const;
    // Makes Docker Desktop ready: starts it, or installs it first.
    QCoro::Task<int> runMacOsDockerInstallStep(
        LineCallback onLine, ProcessCallback onProcess, StopTest stopped = {}) const;
    QCoro::Task<bool> macOsDockerAppInstalled() const;
    // The exit code of a step that found its tool in another state than the
    // one its card showed: it did nothing.
    static constexpr int stateChangedExitCode = 75;
    // Linux: reads the engine's state as the user (as the tool's card reads
    // it), then gives the user access (the group docker; a new login is
    // needed), starts the service, or installs the engine from the system's
    // packages and starts it. 0 when the engine is ready, or when only the
    // new login is missing. shownState: the state the card showed, whose
    // action the user chose; another state ends the step with
    // stateChangedExitCode, before anything runs as root.
    QCoro::Task<int> runLinuxDockerEngineStep(LineCallback onLine, ProcessCallback onProcess, StopTest stopped = {},
        std::optional<int> shownState = std::nullopt) const;
    // Asks the Terminal to run the interactive Homebrew installer.
    QCoro::Task<bool> openManualHomebrewInstallTerminal() const;

private:
    // The user's home folder, for the scripts that may run as root.
    QString userHome() const;
    // The script, run as the user, ends with 0.
    QCoro::Task<bool> scriptSucceeds(QString script) const;

    ProcessContext m_context;
    HomebrewShell m_homebrew;
    const ShellScriptRunner& m_runner;
    PrivilegedShell& m_shell;
    InstalledTest m_homebrewPresent;
    Timing m_timing;
    DockerDesktopScripts m_docker;
    DockerEngineScripts m_engine;
};

} // namespace corvane::workspace
