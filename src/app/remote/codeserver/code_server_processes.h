#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::remote {

struct CodeServerProcessLimits {
    // Readiness: a connection try every interval until the limit.
    std::chrono::milliseconds readinessLimit = std::chrono::seconds(30);
    std::chrono::milliseconds readinessInterval = std::chrono::milliseconds(200);
    // How long a stopped code-server may take to free its port.
    std::chrono::milliseconds portReleaseLimit = std::chrono::seconds(5);
    // How long a stopped code-server's process group has after SIGTERM
    // before what is left of it gets SIGKILL.
    std::chrono::milliseconds stopGrace = std::chrono::seconds(5);
    // One connection try.
    std::chrono::milliseconds connectLimit = std::chrono::seconds(1);
};

// A code-server this run started: its process and the process group that it
// and everything it starts (its extension host) run in; none when it ended
// before the group was read.
struct CodeServerProcess {
    qint64 processId = 0;
    std::optional<qint64> groupId;
};

// The code-server processes of this computer: finding the program, starting
// it detached, waiting until it answers, ending it.
class CodeServerProcesses final {
public:
    CodeServerProcesses(workspace::ProcessContext context, CodeServerProcessLimits limits);

    // The home folder's, the package managers' and the system's code-server,
    // then the search path; none when there is none.
    QCoro::Task<std::optional<QString>> resolveExecutable() const;

    // Starts code-server detached (it outlives the app) in a process group
    // of its own: no shell, the context's environment, /dev/null as input
    // and output. Raises ProcessStartError when it cannot start.
    CodeServerProcess startDetached(const QString& executable, const QStringList& arguments) const;
    // Ends the code-server and everything it started: its process group
    // gets SIGTERM and, after the stop grace, SIGKILL, each only while the
    // group is still that code-server's (endDetachedProcessGroup). Without
    // a group, SIGTERM to the process alone.
    QCoro::Task<> end(CodeServerProcess process) const;

    // Whether something answers on the loopback port.
    QCoro::Task<bool> portAnswers(int port) const;
    // Whether a code-server that an earlier run started still serves: its
    // process runs in the group recorded for it (never the app's own), and
    // something answers on its port.
    QCoro::Task<bool> stillServes(CodeServerProcess process, int port) const;
    // Waits until nothing answers on the port any more, at most for the
    // release limit. False when something still answers.
    QCoro::Task<bool> waitUntilPortIsFree(int port) const;
    // Waits until the started process answers on the port. Raises
    // core::StateError when the process ended first or the readiness limit
    // passed.
    QCoro::Task<> waitForReady(int port, qint64 processId) const;

    // SIGTERM to the process; nothing when it is gone.
    static void terminateProcessId(qint64 processId);
    static bool isAlive(qint64 processId);
    // SIGTERM to every process that "lsof" names as listening on the port
    // (never to the app itself); one that runs in the recorded group (the
    // code-server an earlier run started) is ended with that group. Failures
    // are ignored.
    QCoro::Task<> terminateProcessesListeningOn(int port, std::optional<qint64> group = std::nullopt) const;

private:
    QStringList unixCandidates() const;

    workspace::ProcessContext m_context;
    CodeServerProcessLimits m_limits;
};

} // namespace corvane::remote
