#pragma once

#include "install_step.h"

#include "workspace/models/developer_tool_status.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::workspace {

class PrivilegedInstallSteps;
class ShellScriptRunner;

// Runs the steps of an install or removal session one after another: each
// announced "Starte: " + label, each output line trimmed and sent unless it
// is blank or the session was cancelled, the step's child process stopped
// with its whole process group on cancel (one still starting then, as soon
// as it runs). The Homebrew, Docker Desktop and
// Docker engine steps run as the privileged steps; every other step is its
// script.
class InstallStepRunner final {
public:
    enum class Outcome { completed, failed, cancelled };
    // The cancelled event while a step's script runs with administrator
    // rights, where stopping the password dialog does not stop the script.
    static const QString cancelBeyondReachMessage;
    // The failure event of a step that found its tool in another state than
    // the one its card showed: nothing was done, and the card is read again
    // after the job.
    static const QString stateChangedMessage;
    // The failure message of a step that ended with a non-zero exit code.
    using FailureMessage = std::function<QString(const InstallStep& step, int exitCode)>;

    // Both must outlive the runner.
    InstallStepRunner(const ShellScriptRunner& scripts, const PrivilegedInstallSteps& privileged);

    // Sets the session's cancel handler and runs the steps. The first
    // failing step sends its failure event (the remaining steps do not run);
    // after a cancel nothing more is sent. shown: the tool's card whose
    // action started the session, none for work of the app's own; a step
    // that finds its tool in another state fails with stateChangedMessage.
    // Raises when a script cannot be started.
    QCoro::Task<Outcome> runSteps(InstallSteps steps, ToolInstallReporter reporter, FailureMessage failureMessage,
        std::optional<DeveloperToolStatus> shown = std::nullopt) const;

private:
    const ShellScriptRunner& m_scripts;
    const PrivilegedInstallSteps& m_privileged;
};

} // namespace corvane::workspace
