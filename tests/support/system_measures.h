#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// What the system tells of a process or a port.
namespace corvane::testing {

// A process's resident memory from /proc/<pid>/status, in bytes: "VmRSS"
// (now) or "VmHWM" (at its most); -1 when the process is gone.
qint64 residentBytes(qint64 pid, QByteArrayView field);
// Starts the process's peak ("VmHWM") anew from its memory now.
void resetResidentPeak(qint64 pid);
// The processor time a process has used so far (user and system), in
// milliseconds; -1 when the process is gone.
qint64 processorTimeMs(qint64 pid);
// Bytes that the connections to a local port (IPv4) have received and their
// program has not read yet; -1 when the system's table cannot be read.
qint64 unreadBytesAt(quint16 port);
// Bytes that the connections of a local port (IPv4) have sent and their peers
// have not acknowledged yet; -1 when the system's table cannot be read.
qint64 unacknowledgedBytesFrom(quint16 port);

} // namespace corvane::testing
