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
    // One connection try.
    std::chrono::milliseconds connectLimit = std::chrono::seconds(1);
};

// The code-server processes of this computer: finding the program, starting
// it detached, waiting until it answers, ending it.
class CodeServerProcesses final {
public:
    CodeServerProcesses(workspace::ProcessContext context, CodeServerProcessLimits limits);

    // The home folder's, the package managers' and the system's code-server,
    // then the search path; none when there is none.
    QCoro::Task<std::optional<QString>> resolveExecutable() const;

    // Starts code-server detached (it outlives the app): no shell, the
    // context's environment, /dev/null as input and output. Gives its
    // process id; raises ProcessStartError when it cannot start.
    qint64 startDetached(const QString& executable, const QStringList& arguments) const;

    // Whether something answers on the loopback port.
    QCoro::Task<bool> portAnswers(int port) const;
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
    // (never to the app itself). Failures are ignored.
    QCoro::Task<> terminateProcessesListeningOn(int port) const;

private:
    QStringList unixCandidates() const;

    workspace::ProcessContext m_context;
    CodeServerProcessLimits m_limits;
};

} // namespace corvane::remote
