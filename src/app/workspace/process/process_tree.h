#pragma once

#include "owned_group_members.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;

namespace corvane::workspace {

// Sends a signal to the process group that a child of prepareChildProcess()
// leads (the child and everything it started). A process that leads no group
// gets the signal alone.
void killProcessGroup(const QProcess& process, int signal);

// Stops a running child and everything it started: the termination signal
// now (terminateProcessTree), the kill signal to what is left of it after the
// grace period (killWhatIsLeft; at once when the termination signal could not
// be sent). Does nothing for a null or ended process.
void killProcessTree(QProcess* process, std::chrono::milliseconds grace = std::chrono::seconds(5));

// The first step of killProcessTree: notes the members of the group that the
// running child leads (all ours while it runs), then sends the group the
// termination signal, or the kill signal when that cannot be sent, and notes
// the members again (one started between the look and the signal). Answers
// the noted members for the late kill signal; none for a null or ended
// process, or when the kill signal went out at once.
std::optional<OwnedGroupMembers> terminateProcessTree(QProcess* process);

// The late kill signal of killProcessTree. While our child runs, its group is
// ours and gets it as a whole. Once the child has ended and been reaped, the
// group's id is free again and may have been given to another program's
// group (a daemon that leads a new group with it and whose first process has
// ended); then only each noted process that still runs with its start time,
// and what those started meanwhile, get it (OwnedGroupMembers), never the
// group by its id. Answers whether it was sent.
bool killWhatIsLeft(OwnedGroupMembers& members);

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
    // Waits (on the event loop) until what the cancel stopped has ended: the
    // child and everything it started, as noted when the termination signal
    // went out (the child may end before what it started). Bounded by the
    // kill signal that follows the grace period; at once when nothing was
    // stopped.
    QCoro::Task<> untilStopped() const;

private:
    void stop(QProcess* process);

    QPointer<QProcess> m_process;
    bool m_cancelled = false;
    // What the last stop signalled.
    std::shared_ptr<OwnedGroupMembers> m_stopped;
};

// Ends the process group of a detached program (startDetachedProcess) with
// everything the program started in it: the termination signal now, then,
// once the grace period has passed with some of it left, the kill signal.
// Waits (on the event loop) until it is gone or the kill signal went out.
// Only what is provably the program's is signalled, each process by its id
// and start time (OwnedGroupMembers): the group's members while the program,
// with its start time, or another of its noted processes runs in the group,
// and the children these start. Nothing when the program does not run in
// the group: a group whose members are all gone may have been given to
// another program, and one without its leader (the short-lived process that
// led it is gone from the start) is no proof. Never the app's own group.
// Answers whether the program was found in it.
QCoro::Task<bool> endDetachedProcessGroup(
    qint64 group, qint64 program, qint64 programStartTime, std::chrono::milliseconds grace);

// Marks a child whose work runs with administrator rights in a process the
// app cannot signal (the root script behind the password dialog): stopping
// the child does not stop that work.
void markRunsBeyondReach(QProcess& process);
bool runsBeyondReach(const QProcess* process);

} // namespace corvane::workspace
