#pragma once

#include <chrono>

class QProcess;

namespace corvane::workspace {

// Sends a signal to the process group that a child of prepareChildProcess()
// leads (the child and everything it started). A process that leads no group
// gets the signal alone.
void killProcessGroup(const QProcess& process, int signal);

// Stops a running child and everything it started: the termination signal
// now, the kill signal after the grace period (at once when the termination
// signal could not be sent). Does nothing for a null or ended process.
void killProcessTree(QProcess* process, std::chrono::milliseconds grace = std::chrono::seconds(5));

} // namespace corvane::workspace
