#pragma once

#include "process_handle.h"

#include <QList>
#include <QStringList>

#include <QtGlobal>

#include <optional>

namespace corvane::workspace {

// What tells a process apart from any later one that is given the same id:
// its start time, fixed for the process's whole life (an exec keeps it), in
// the system's own unit (Linux: clock ticks since boot; macOS: microseconds
// since the epoch). Only compared with a value read earlier on the same
// computer. None when there is no such process, it has ended (and waits to
// be reaped) or it cannot be read.
std::optional<qint64> processStartTime(qint64 processId);

// The arguments a process was run with (its program first), as it shows
// them now; none when there is no such process or they cannot be read.
std::optional<QStringList> processArguments(qint64 processId);

// A process as seen at one moment: its id, its parent's id and its start
// time (see processStartTime).
struct ProcessMark {
    qint64 processId = 0;
    qint64 parentId = 0;
    qint64 startTime = 0;
};

// The processes that run in the process group now (not those that have
// ended and wait to be reaped).
QList<ProcessMark> processesInGroup(qint64 group);

// Sends the signal to the process while it is the one with the start time;
// on Linux through a descriptor of the process (pidfd), so that the id
// cannot pass to another process between the check and the signal. Answers
// whether it was sent.
bool signalProcess(qint64 processId, qint64 startTime, int signal);

// Who holds the listening TCP sockets that surely take connections to
// 127.0.0.1:port (Linux: an IPv6 socket on every address, which may take
// IPv6 only, is not counted).
enum class PortListeners {
    none, // nobody listens there
    group, // only processes of the group
    other, // also a process outside the group
    unknown, // the sockets or their processes cannot be read (Linux: /proc)
};
PortListeners loopbackPortListeners(qint64 group, quint16 port);
// The same for the group the held process runs in now, found through the
// hold (ProcessHandle::procProcessId), so that it tells also where /proc
// belongs to another process-id namespace; unknown where the process has
// ended or /proc does not show it.
PortListeners loopbackPortListeners(const ProcessHandle& member, quint16 port);

} // namespace corvane::workspace
