#include "process_tree.h"

#include "process_identity.h"

#include "core/signal_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTimer>

#include <algorithm>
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

// Whether a group that our child led can still be ours. While our process runs in it, it is.
// Once that is gone, the group's id is free again unless another process
// took it, and a process with that id now is someone else's; without one,
// what is left of the group are our process's descendants.
bool groupCanBeOurs(pid_t group, bool oursRunsInIt)
{
    if (oursRunsInIt)
        return true;
    return !(::kill(group, 0) == 0 || errno == EPERM);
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

QCoro::Task<bool> endDetachedProcessGroup(
    qint64 group, qint64 program, qint64 programStartTime, std::chrono::milliseconds grace)
{
    // Never the app's own group; and -1 would reach every process.
    if (group <= 1 || group == ::getpgrp() || program <= 0)
        co_return false;
    // The program's processes, by id and start time.
    QHash<qint64, qint64> ours;
    const auto programRunsInIt = [group, program, programStartTime] {
        return processStartTime(program) == programStartTime && ::getpgid(static_cast<pid_t>(program)) == group;
    };
    const auto isOurs = [&ours](qint64 processId) {
        return ours.contains(processId) && processStartTime(processId) == ours.value(processId);
    };
    // Adds the group's members that are provably the program's and answers
    // the ones new to the list: every member while the program runs in the
    // group before and after the look (a group's id is not given out again
    // while it has members), else each child of one of ours.
    const auto gather = [&] {
        const bool before = programRunsInIt();
        const QList<ProcessMark> members = processesInGroup(group);
        const bool whole = before && programRunsInIt();
        QList<ProcessMark> added;
        for (bool grew = true; grew;) {
            grew = false;
            for (const ProcessMark& member : members) {
                if (ours.contains(member.processId) || !(whole || isOurs(member.parentId)))
                    continue;
                ours.insert(member.processId, member.startTime);
                added.append(member);
                grew = true;
            }
        }
        return added;
    };
    const auto signalEach = [](const QList<ProcessMark>& processes, int signal) {
        for (const ProcessMark& process : processes)
            signalProcess(process.processId, process.startTime, signal);
    };

    signalEach(gather(), SIGTERM);
    if (!ours.contains(program))
        co_return false;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        co_await core::sleepFor(groupEndInterval);
        signalEach(gather(), SIGTERM);
        const bool left = std::any_of(ours.keyBegin(), ours.keyEnd(), isOurs);
        if (!left)
            break;
        if (std::chrono::milliseconds(waited.elapsed()) >= grace) {
            QList<ProcessMark> remaining;
            for (auto process = ours.cbegin(); process != ours.cend(); ++process)
                remaining.append(ProcessMark { process.key(), 0, process.value() });
            signalEach(remaining, SIGKILL);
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
