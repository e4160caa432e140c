#include "process_tree.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace corvane::workspace {

namespace {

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

void killProcessTree(QProcess* process, std::chrono::milliseconds grace)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    const auto leader = static_cast<pid_t>(process->processId());
    if (leader <= 0)
        return;
    if (!signalGroup(leader, SIGTERM)) {
        signalGroup(leader, SIGKILL);
        return;
    }
    // The group may outlive its leader (a grandchild that ignores SIGTERM),
    // so the follow-up is tied to the application, not to the process object.
    // A group id stays reserved while any member lives.
    if (QCoreApplication* application = QCoreApplication::instance())
        QTimer::singleShot(grace, application, [leader] { ::kill(-leader, SIGKILL); });
}

} // namespace corvane::workspace
