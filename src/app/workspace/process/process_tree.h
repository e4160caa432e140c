#pragma once

#include <QCoroTask>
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

// The child process of a cancellable operation while it runs, for the
// operation's cancel. The runners hand a child over only once it runs (their
// process callback), so a cancel may come while it is still starting: the
// child is then stopped as soon as it is handed over. Shared between the
// cancel handler and the process callback.
class CancellableChild final {
public:
    // Stops the child under way (killProcessTree), and every child handed
    // over from now on.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // The process callback's part: the child that now runs.
    void take(QProcess* process);
    // The child has ended.
    void release() { m_process = nullptr; }

private:
    QPointer<QProcess> m_process;
    bool m_cancelled = false;
};

// Ends the process group of a detached program (startDetachedProcess) with
// everything the program started in it: the termination signal now, then,
// once the grace period has passed with some of it left, the kill signal.
// Waits (on the event loop) until it is gone or the kill signal went out.
// Only what is provably the program's is signalled, each process by its id
// and start time (signalProcess): the group's members while the program,
// with its start time, runs in the group (a group's id is not given out
// again while it has members), and the children these start. Nothing when
// the program does not run in the group: a group whose members are all gone
// may have been given to another program, and one without its leader (the
// short-lived process that led it is gone from the start) is no proof.
// Never the app's own group. Answers whether the program was found in it.
QCoro::Task<bool> endDetachedProcessGroup(
    qint64 group, qint64 program, qint64 programStartTime, std::chrono::milliseconds grace);

// Marks a child whose work runs with administrator rights in a process the
// app cannot signal (the root script behind the password dialog): stopping
// the child does not stop that work.
void markRunsBeyondReach(QProcess& process);
bool runsBeyondReach(const QProcess* process);

} // namespace corvane::workspace
