#include "process_tree.h"

#include "owned_group_members.h"
#include "process_identity.h"

#include "core/signal_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace corvane::workspace {

namespace {

const char* const beyondReachProperty = "corvane.runsBeyondReach";

// How often a group that was asked to end is looked at.
constexpr std::chrono::milliseconds groupEndInterval { 50 };

bool signalGroup(pid_t leader, int signal)
{
    if (::kill(-leader, signal) == 0)
        return true;
    // No such group: the process does not lead one.
    return errno == ESRCH && ::kill(leader, signal) == 0;
}

} // namespace

void killProcessGroup(const QProcess& process, int signal)
{
    const qint64 id = process.processId();
    if (id > 0)
        signalGroup(static_cast<pid_t>(id), signal);
}

std::optional<OwnedGroupMembers> terminateProcessTree(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return std::nullopt;
    const qint64 leader = process->processId();
    if (leader <= 0)
        return std::nullopt;
    // Until the child is reaped, its id is not given out again, nor is the
    // group's (the same id): every member of the group is ours.
    OwnedGroupMembers members(leader, [leader, child = QPointer<QProcess>(process)] {
        return child && child->state() != QProcess::NotRunning && child->processId() == leader;
    });
    members.gather();
    if (!signalGroup(static_cast<pid_t>(leader), SIGTERM)) {
        signalGroup(static_cast<pid_t>(leader), SIGKILL);
        return std::nullopt;
    }
    // A process started between the look at the group and the signal got
    // the signal too: note it, so that what waits for the noted members
    // waits for it (it may still clean up, as git does).
    members.gather();
    return members;
}

bool killWhatIsLeft(OwnedGroupMembers& members)
{
    // The whole group at once, what was started meanwhile included.
    if (members.groupIsOurs())
        return signalGroup(static_cast<pid_t>(members.group()), SIGKILL);
    members.gather();
    return members.signalLeft(SIGKILL);
}

namespace {

// The default grace period of killProcessTree.
constexpr std::chrono::milliseconds defaultGrace = std::chrono::seconds(5);

// killProcessTree, answering the members it signalled (none when it sent
// nothing or the kill signal at once).
std::shared_ptr<OwnedGroupMembers> stopProcessTree(QProcess* process, std::chrono::milliseconds grace)
{
    std::optional<OwnedGroupMembers> terminated = terminateProcessTree(process);
    if (!terminated)
        return nullptr;
    auto members = std::make_shared<OwnedGroupMembers>(std::move(*terminated));
    // The group may outlive its leader (a grandchild that ignores SIGTERM),
    // so the follow-up is tied to the application, not to the process object.
    if (QCoreApplication* application = QCoreApplication::instance())
        QTimer::singleShot(grace, application, [members] { killWhatIsLeft(*members); });
    return members;
}

} // namespace

void killProcessTree(QProcess* process, std::chrono::milliseconds grace)
{
    (void)stopProcessTree(process, grace);
}

void CancellableChild::cancel()
{
    m_cancelled = true;
    stop(m_process.data());
}

void CancellableChild::take(QProcess* process)
{
    m_process = process;
    if (m_cancelled)
        stop(process);
}

void CancellableChild::stop(QProcess* process)
{
    if (std::shared_ptr<OwnedGroupMembers> members = stopProcessTree(process, defaultGrace))
        m_stopped = std::move(members);
}

QCoro::Task<> CancellableChild::untilStopped() const
{
    const std::shared_ptr<OwnedGroupMembers> members = m_stopped;
    if (!members)
        co_return;
    // A process the kill signal cannot end at once (in uninterruptible
    // sleep) is not waited for much beyond it.
    const std::chrono::milliseconds limit = defaultGrace + std::chrono::seconds(2);
    QElapsedTimer waited;
    waited.start();
    while (members->anyLeft() && std::chrono::milliseconds(waited.elapsed()) < limit)
        co_await core::sleepFor(groupEndInterval);
}

QCoro::Task<bool> endDetachedProcessGroup(
    qint64 group, qint64 program, qint64 programStartTime, std::chrono::milliseconds grace)
{
    // Never the app's own group; and -1 would reach every process.
    if (group <= 1 || group == ::getpgrp() || program <= 0)
        co_return false;
    // The program, with its start time, keeps the group's id while it runs
    // in the group.
    OwnedGroupMembers members(group, [group, program, programStartTime] {
        return ::getpgid(static_cast<pid_t>(program)) == group && processStartTime(program) == programStartTime;
    });
    OwnedGroupMembers::signalEach(members.gather(), SIGTERM);
    if (!members.contains(program))
        co_return false;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        co_await core::sleepFor(groupEndInterval);
        OwnedGroupMembers::signalEach(members.gather(), SIGTERM);
        if (!members.anyLeft())
            break;
        if (std::chrono::milliseconds(waited.elapsed()) >= grace) {
            members.signalLeft(SIGKILL);
            break;
        }
    }
    co_return true;
}

void markRunsBeyondReach(QProcess& process)
{
    process.setProperty(beyondReachProperty, true);
}

bool runsBeyondReach(const QProcess* process)
{
    return process && process->property(beyondReachProperty).toBool();
}

} // namespace corvane::workspace
