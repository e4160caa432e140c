#include "process_tree.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace corvane::workspace {

namespace {

const char* const beyondReachProperty = "corvane.runsBeyondReach";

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

bool killGroupIfStillOurs(qint64 leader, const QPointer<QProcess>& child)
{
    if (leader <= 0)
        return false;
    const auto id = static_cast<pid_t>(leader);
    const bool childRuns = child && child->state() != QProcess::NotRunning && child->processId() == leader;
    if (!childRuns) {
        // Our child is gone. A process with its id now is another one.
        if (::kill(id, 0) == 0 || errno == EPERM)
            return false;
    }
    return ::kill(-id, SIGKILL) == 0;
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

void markRunsBeyondReach(QProcess& process)
{
    process.setProperty(beyondReachProperty, true);
}

bool runsBeyondReach(const QProcess* process)
{
    return process && process->property(beyondReachProperty).toBool();
}

} // namespace corvane::workspace
