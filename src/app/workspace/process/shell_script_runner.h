#pragma once

#include "homebrew_shell.h"
#include "process_callbacks.h"
#include "process_context.h"

#include <QCoroTask>
#include <QString>

namespace corvane::workspace {

// Runs the generated bash scripts of installs, removals and clones, and hands
// every output line to its caller as it arrives.
class ShellScriptRunner final {
public:
    ShellScriptRunner(ProcessContext context, HomebrewShell homebrew);

    // Runs the script with "/bin/bash -c" after the Homebrew environment line.
    // The process callback gets the started process before the first line.
    // Lines of standard output and standard error go to the line callback as
    // they come (the two streams are not ordered against each other), empty
    // lines too; every line the script printed is delivered before the exit
    // code returns, a last line without line end included. No time limit:
    // the script runs until it ends or the caller stops it. Raises
    // ProcessStartError when bash cannot be started.
    QCoro::Task<int> runShellScript(QString script, LineCallback onLine, ProcessCallback onProcess) const;
    // For a script that calls sudo itself (cached rights): runs as
    // runShellScript() does, but nothing of the user's runs in its shell
    // before its root calls: no Homebrew line (whose output, the user's to
    // change, could define a function under the name of the system's sudo),
    // and bash in privileged mode (-p: no BASH_ENV file, no function from
    // the environment), started in the root folder, where its root calls
    // start too.
    QCoro::Task<int> runElevatingScript(QString script, LineCallback onLine, ProcessCallback onProcess) const;

private:
    ProcessContext m_context;
    HomebrewShell m_homebrew;
};

} // namespace corvane::workspace
