#include "process_tree.h"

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

// Whether a group that our child led (or, for a detached program, our
// program runs in) can still be ours. While our process runs in it, it is.
// Once that is gone, the group's id is free again unless another process
// took it, and a process with that id now is someone else's; without one,
// what is left of the group are our process's descendants.
bool groupCanBeOurs(pid_t group, bool oursRunsInIt)
{
    if (oursRunsInIt)
        return true;
    return !(::kill(group, 0) == 0 || errno == EPERM);
}

bool groupExists(pid_t group)
{
    return ::kill(-group, 0) == 0 || errno == EPERM;
}

} // namespace

void killProcessGroup(const QProcess& process, int signal)
{
    const qint64 id = process.processId();
    if (id > 0)
        signalGroup(static_cast<pid_t>(id), signal);
}

bool killGroupIfStillOurs(qint64 leader, const QPointer<QProcess>& child)
{
    if (leader <= 0)
        return false;
    const auto id = static_cast<pid_t>(leader);
    const bool childRuns = child && child->state() != QProcess::NotRunning && child->processId() == leader;
    return groupCanBeOurs(id, childRuns) && ::kill(-id, SIGKILL) == 0;
}

void killProcessTree(QProcess* process, std::chrono::milliseconds grace)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    const qint64 leader = process->processId();
    if (leader <= 0)
        return;
    if (!signalGroup(static_cast<pid_t>(leader), SIGTERM)) {
        signalGroup(static_cast<pid_t>(leader), SIGKILL);
        return;
    }
    // The group may outlive its leader (a grandchild that ignores SIGTERM),
    // so the follow-up is tied to the application, not to the process object.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QTimer::singleShot(
            grace, application, [leader, child = QPointer<QProcess>(process)] { killGroupIfStillOurs(leader, child); });
    }
}

void CancellableChild::cancel()
{
    m_cancelled = true;
    killProcessTree(m_process.data());
}

void CancellableChild::take(QProcess* process)
{
    m_process = process;
    if (m_cancelled)
        killProcessTree(process);
}

QCoro::Task<bool> endDetachedProcessGroup(qint64 group, qint64 program, std::chrono::milliseconds grace)
{
    // Never the app's own group; and -1 would reach every process.
    if (group <= 1 || group == ::getpgrp())
        co_return false;
    const auto id = static_cast<pid_t>(group);
    const auto stillOurs
        = [id, program] { return groupCanBeOurs(id, program > 0 && ::getpgid(static_cast<pid_t>(program)) == id); };
    if (!stillOurs() || ::kill(-id, SIGTERM) != 0)
        co_return false;
    QElapsedTimer waited;
    waited.start();
    while (groupExists(id)) {
        if (std::chrono::milliseconds(waited.elapsed()) >= grace) {
            if (stillOurs())
                ::kill(-id, SIGKILL);
            break;
        }
        co_await core::sleepFor(groupEndInterval);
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
