#pragma once

#include "workspace/process/process_context.h"
#include "workspace/process/process_handle.h"
#include "workspace/process/process_tree.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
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

// A code-server the app started: its process, the process group that it
// and what it starts (its extension host) run in, unless they leave it
// (setsid), and the process's
// start time (workspace::processStartTime), which tells it apart from a
// later process given the same id; the group and the start time are none
// when it ended before they were read (or, from an older state file, when
// they were not recorded, or where /proc cannot be read). A process this
// run started also has a hold on it (workspace::ProcessHandle), which tells
// it apart where its start time cannot be read.
struct CodeServerProcess {
    qint64 processId = 0;
    std::optional<qint64> groupId;
    std::optional<qint64> startTime;
    std::shared_ptr<const workspace::ProcessHandle> handle;
};

// The code-server processes of this computer: finding the program, starting
// it detached, waiting until it answers, ending it.
class CodeServerProcesses final {
public:
    CodeServerProcesses(workspace::ProcessContext context, CodeServerProcessLimits limits);

    // The home folder's, the package managers' and the system's code-server,
    // then the search path; none when there is none. Each look-up on the
    // search path ("which") runs as the lookup's child: a cancel of it ends
    // the look-up under way, and none follows (none is found then).
    QCoro::Task<std::optional<QString>> resolveExecutable(std::shared_ptr<workspace::CancellableChild> lookup) const;

    // Starts code-server detached (it outlives the app) in a process group
    // of its own: no shell, the context's environment, /dev/null as input
    // and output. Raises ProcessStartError when it cannot start.
    CodeServerProcess startDetached(const QString& executable, const QStringList& arguments) const;
    // Ends a code-server the app started and what it started in its group, only
    // while the process is still that code-server (it has the recorded start
    // time): its group's members get SIGTERM and, after the stop grace,
    // SIGKILL, each by its id and start time (endDetachedProcessGroup);
    // outside its recorded group, the process alone gets SIGTERM. Where the
    // start time cannot be read (no /proc of this namespace), a process
    // started in this run is ended through its hold: SIGTERM, after the stop
    // grace SIGKILL, each to its group while the process runs in it and to
    // the process. Once the process has ended, nothing is signalled (and the
    // log says so): what has its group's id or its port may be another
    // program's.
    QCoro::Task<> end(CodeServerProcess process) const;

    // Whether something answers on the loopback port.
    QCoro::Task<bool> portAnswers(int port) const;
    // Whether code-server could listen on the loopback port now
    // (loopbackPortIsFree): the port picker's and the start's test.
    static bool portIsFree(int port);
    // Whether a code-server that an earlier run started for the port and
    // the folder still serves, provably that one: its process has the
    // recorded start time, runs with "--bind-addr 127.0.0.1:<port>" and the
    // folder among its arguments, and in the recorded group (never the
    // app's own); and only processes of that group listen on the port
    // (workspace::loopbackPortListeners). A record without the start time or
    // the group proves nothing.
    QCoro::Task<bool> stillServes(CodeServerProcess process, int port, QString folder) const;
    // Waits until the port is free (portIsFree), at most for the release
    // limit. False when it is still taken.
    QCoro::Task<bool> waitUntilPortIsFree(int port) const;
    // Waits until the started code-server listens on the port itself (a
    // process of its group holds the listening socket, and nobody else
    // listens there); where /proc is another process-id namespace's, its
    // hold names the process and its group as that /proc does. Where the
    // listeners cannot be read (no /proc/net, or no /proc that shows the
    // process) it is ready once the port answers while the started process
    // runs. Raises core::StateError when the process
    // ended first, another program listens on the port, or the readiness
    // limit passed.
    QCoro::Task<> waitForReady(int port, CodeServerProcess process) const;

    // Whether the process is still the recorded one: through its hold when
    // this run started it, else by the recorded start time.
    static bool isRunning(const CodeServerProcess& process);

private:
    QCoro::Task<> endThroughHandle(CodeServerProcess process) const;
    static bool isCodeServerFor(const CodeServerProcess& process, int port, const QString& folder);

    QStringList unixCandidates() const;

    workspace::ProcessContext m_context;
    CodeServerProcessLimits m_limits;
};

} // namespace corvane::remote
