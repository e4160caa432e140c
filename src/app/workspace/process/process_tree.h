#pragma once

#include <QPointer>

#include <chrono>

class QProcess;

namespace corvane::workspace {

// Sends a signal to the process group that a child of prepareChildProcess()
// leads (the child and everything it started). A process that leads no group
// gets the signal alone.
void killProcessGroup(const QProcess& process, int signal);

// Stops a running child and everything it started: the termination signal
// now, the kill signal after the grace period (at once when the termination
// signal could not be sent). The late kill signal goes out only while the
// group is still ours (see killGroupIfStillOurs). Does nothing for a null or
// ended process.
void killProcessTree(QProcess* process, std::chrono::milliseconds grace = std::chrono::seconds(5));

// The late kill signal of killProcessTree: sent to the group that our child
// (leader) led, but only while that group can still be ours. While the child
// runs, it is. Once it has ended and been reaped, its id is free again: a
// process that now has that id is someone else's (the id was reused), and
// its group must not be touched; without such a process, what is left of
// the group are the child's own descendants. Answers whether it was sent.
bool killGroupIfStillOurs(qint64 leader, const QPointer<QProcess>& child);

// Marks a child whose work runs with administrator rights in a process the
// app cannot signal (the root script behind the password dialog): stopping
// the child does not stop that work.
void markRunsBeyondReach(QProcess& process);
bool runsBeyondReach(const QProcess* process);

} // namespace corvane::workspace
