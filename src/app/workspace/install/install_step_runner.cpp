/*
 * Carries a list of install steps through to one outcome, as a coroutine that awaits each step's
 * exit code before it starts the next. Output lines and the child process come back through
 * callbacks that share the reporter and one CancellableChild, so a cancel can reach whichever step
 * is under way. The first non-zero exit code ends the run, and the cancel flag is tested before
 * and after each step.
 */
#include "install_step_runner.h"

#include "workspace/process/privileged_install_steps.h"
#include "workspace/process/process_tree.h"
#include "workspace/process/shell_script_runner.h"
#include "workspace/tools/docker_inspector.h"

#include <QProcess>

#include <memory>

namespace corvane::workspace {

const QString InstallStepRunner::cancelBeyondReachMessage
    = QStringLiteral("Abbruch angefordert. Ein Skript, das bereits mit Administratorrechten läuft, kann die App nicht "
                     "beenden: Es läuft bis zu seinem Ende weiter.");
const QString InstallStepRunner::stateChangedMessage
    = QStringLiteral("Nichts geändert: Das Tool ist nicht mehr in dem Zustand, den die Anzeige zeigte. Die Anzeige "
                     "wird aktualisiert.");

InstallStepRunner::InstallStepRunner(const ShellScriptRunner& scripts, const PrivilegedInstallSteps& privileged)
    : m_scripts(scripts)
    , m_privileged(privileged)
{
}

// The list, the reporter and the message callback are taken by value so that the coroutine frame
// owns them while it is suspended. The runner itself is not copied and has to live until the task
// is done.
QCoro::Task<InstallStepRunner::Outcome> InstallStepRunner::runSteps(InstallSteps steps, ToolInstallReporter reporter,
    FailureMessage failureMessage, std::optional<DeveloperToolStatus> shown) const
{
    // Empty when no card was given. The dockerEngine case alone passes it on.
    const std::optional<int> shownEngineState = shown ? DockerInspector::shownEngineState(*shown) : std::nullopt;
    // The child process of the step under way, for the cancel; a cancel that
    // comes while it is still starting stops it once it runs.
    const auto child = std::make_shared<CancellableChild>();
    // The handler shares ownership of the child, so a cancel that arrives after this coroutine has
    // ended still finds a valid object.
    reporter.setCancelHandler([child] { child->cancel(); });

    const LineCallback onLine = [reporter](const QString& line) {
        if (reporter.isCancelled())
            return;
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            reporter.emitProgress(trimmed);
    };
    // A step whose script runs as root behind the password dialog cannot be
    // stopped from here: a cancel then says that it runs on.
    const ProcessCallback onProcess = [child, reporter](QProcess* process) {
        child->take(process);
        if (runsBeyondReach(process))
            reporter.setCancelledMessageOverride(cancelBeyondReachMessage);
    };
    const PrivilegedInstallSteps::StopTest stopped = [reporter] { return reporter.isCancelled(); };

    for (const InstallStep& step : steps) {
        if (reporter.isCancelled())
            co_return Outcome::cancelled;
        reporter.emitProgress(QStringLiteral("Starte: ") + step.label);
        int exitCode = 0;
        switch (step.runner) {
        case InstallStep::Runner::homebrew:
            exitCode = co_await m_privileged.runMacOsBrewEnsureStep(onLine, onProcess, stopped);
            break;
        case InstallStep::Runner::dockerDesktop:
            exitCode = co_await m_privileged.runMacOsDockerInstallStep(onLine, onProcess, stopped);
            break;
        case InstallStep::Runner::dockerEngine:
            exitCode = co_await m_privileged.runLinuxDockerEngineStep(onLine, onProcess, stopped, shownEngineState);
            break;
        case InstallStep::Runner::script:
            // Two co_awaits in one conditional expression: GCC runs both.
            if (step.elevates)
                exitCode = co_await m_scripts.runElevatingScript(step.script, onLine, onProcess);
            else
                exitCode = co_await m_scripts.runShellScript(step.script, onLine, onProcess);
            break;
        }
        child->release();
        // The override belongs to one step. Left in place, a cancel during a later step without
        // root rights would still claim that a script runs on.
        reporter.setCancelledMessageOverride(std::nullopt);
        // Tested ahead of the exit code: a child stopped by the cancel may well end non-zero, and
        // that would otherwise be sent as a failure.
        if (reporter.isCancelled())
            co_return Outcome::cancelled;
        // The code has this meaning for the engine step only. The same number from a plain script
        // is an ordinary failure and goes to failureMessage below.
        if (step.runner == InstallStep::Runner::dockerEngine
            && exitCode == PrivilegedInstallSteps::stateChangedExitCode) {
            reporter.fail(stateChangedMessage);
            co_return Outcome::failed;
        }
        if (exitCode != 0) {
            reporter.fail(failureMessage(step, exitCode));
            co_return Outcome::failed;
        }
    }
    // An empty list comes straight here and counts as completed unless the session was cancelled.
    co_return reporter.isCancelled() ? Outcome::cancelled : Outcome::completed;
}

} // namespace corvane::workspace
