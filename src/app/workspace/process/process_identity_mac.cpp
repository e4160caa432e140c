// macOS: the kernel's process information (libproc) and the arguments from
// the KERN_PROCARGS2 sysctl.

#include "process_identity.h"

#include "process_handle.h"

#include <QByteArray>
#include <QFile>
#include <QVector>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <libproc.h>
#include <sys/proc.h>
#include <sys/proc_info.h>
#include <sys/sysctl.h>
#include <sys/types.h>

namespace corvane::workspace {

namespace {

std::optional<proc_bsdinfo> bsdInfo(qint64 processId)
{
    if (processId <= 0)
        return std::nullopt;
    struct proc_bsdinfo info { };
    // The call answers how many bytes it wrote; anything but the full struct means that the
    // process is gone or cannot be read.
    const int size = ::proc_pidinfo(static_cast<pid_t>(processId), PROC_PIDTBSDINFO, 0, &info, sizeof info);
    // A process that has ended and waits to be reaped counts as gone.
    if (size != static_cast<int>(sizeof info) || info.pbi_status == SZOMB)
        return std::nullopt;
    return info;
}

// Whether the process holds a listening TCP socket on the port that takes
// connections to 127.0.0.1 (bound to it or to every address).
bool listensOn(pid_t processId, quint16 port)
{
    // Without a buffer the call only answers how many bytes the descriptor list may need.
    const int bytes = ::proc_pidinfo(processId, PROC_PIDLISTFDS, 0, nullptr, 0);
    if (bytes <= 0)
        return false;
    QVector<proc_fdinfo> descriptors(bytes / static_cast<int>(sizeof(proc_fdinfo)));
    const int filled = ::proc_pidinfo(
        processId, PROC_PIDLISTFDS, 0, descriptors.data(), static_cast<int>(descriptors.size() * sizeof(proc_fdinfo)));
    // The second call's byte count limits the loop, since descriptors may have been closed after
    // the first. If that call fails, the count is not positive and the loop does not run.
    for (int at = 0; at < filled / static_cast<int>(sizeof(proc_fdinfo)); ++at) {
        if (descriptors.at(at).proc_fdtype != PROX_FDTYPE_SOCKET)
            continue;
        struct socket_fdinfo socket { };
        // A descriptor may be closed after it was listed; the short answer then skips it.
        if (::proc_pidfdinfo(processId, descriptors.at(at).proc_fd, PROC_PIDFDSOCKETINFO, &socket, sizeof socket)
            != static_cast<int>(sizeof socket))
            continue;
        if (socket.psi.soi_kind != SOCKINFO_TCP || socket.psi.soi_proto.pri_tcp.tcpsi_state != TSI_S_LISTEN)
            continue;
        const in_sockinfo& address = socket.psi.soi_proto.pri_tcp.tcpsi_ini;
        // The port is kept in network byte order: 8080 (0x1F90) reads as 36895 (0x901F) on a
        // little-endian machine until ntohs() swaps it.
        if (ntohs(static_cast<uint16_t>(address.insi_lport)) != port)
            continue;
        const bool v4 = address.insi_vflag & INI_IPV4;
        const uint32_t local = ntohl(address.insi_laddr.ina_46.i46a_addr4.s_addr);
        if (!v4 || local == INADDR_LOOPBACK || local == INADDR_ANY)
            return true;
    }
    return false;
}

} // namespace

std::optional<qint64> processStartTime(qint64 processId)
{
    const std::optional<proc_bsdinfo> info = bsdInfo(processId);
    if (!info)
        return std::nullopt;
    // Seconds and microseconds become one number: 1700000000 s and 250000 µs give
    // 1700000000250000.
    return static_cast<qint64>(info->pbi_start_tvsec) * 1000000 + static_cast<qint64>(info->pbi_start_tvusec);
}

QList<ProcessMark> processesInGroup(qint64 group)
{
    QList<ProcessMark> members;
    if (group <= 0)
        return members;
    const int bytes = ::proc_listpids(PROC_PGRP_ONLY, static_cast<uint32_t>(group), nullptr, 0);
    if (bytes <= 0)
        return members;
    // Room for a few more that start meanwhile.
    QVector<pid_t> ids(bytes / static_cast<int>(sizeof(pid_t)) + 16);
    const int filled = ::proc_listpids(
        PROC_PGRP_ONLY, static_cast<uint32_t>(group), ids.data(), static_cast<int>(ids.size() * sizeof(pid_t)));
    for (int at = 0; at < filled / static_cast<int>(sizeof(pid_t)); ++at) {
        const std::optional<proc_bsdinfo> info = bsdInfo(ids.at(at));
        // A process may end or change its group after the ids were listed, so the group is checked
        // again in the information just read.
        if (!info || info->pbi_pgid != static_cast<uint32_t>(group))
            continue;
        // The start time must be summed as in processStartTime(), because signalProcess() compares
        // a caller's value with that one.
        members.append(ProcessMark { ids.at(at), static_cast<qint64>(info->pbi_ppid),
            static_cast<qint64>(info->pbi_start_tvsec) * 1000000 + static_cast<qint64>(info->pbi_start_tvusec) });
    }
    return members;
}

bool signalProcess(qint64 processId, qint64 startTime, int signal)
{
    // macOS has no process descriptor to signal through: the hold checks
    // the start time it read again right before the signal.
    const ProcessHandle process(processId);
    // An id without a running process gives no start time, which equals no number, so nothing is
    // sent.
    return processStartTime(processId) == startTime && process.signal(signal);
}

PortListeners loopbackPortListeners(qint64 group, quint16 port)
{
    const int bytes = ::proc_listallpids(nullptr, 0);
    if (bytes <= 0)
        return PortListeners::none;
    // proc_listallpids() answers a number of ids, not of bytes as proc_listpids() does, so neither
    // result is divided by the id's size. The 64 spare places are for processes that start between
    // the two calls.
    QVector<pid_t> ids(bytes + 64);
    const int count = ::proc_listallpids(ids.data(), static_cast<int>(ids.size() * sizeof(pid_t)));
    bool ours = false;
    for (int at = 0; at < count; ++at) {
        if (!listensOn(ids.at(at), port))
            continue;
        const std::optional<proc_bsdinfo> info = bsdInfo(ids.at(at));
        // One listener outside the group settles the answer, whatever was found before: with
        // listeners in groups 500 and 700, asking for 500 gives other. A listener that ended
        // before its group could be read also counts as other.
        if (!info || group <= 0 || info->pbi_pgid != static_cast<uint32_t>(group))
            return PortListeners::other;
        ours = true;
    }
    return ours ? PortListeners::group : PortListeners::none;
}

PortListeners loopbackPortListeners(const ProcessHandle& member, quint16 port)
{
    const std::optional<proc_bsdinfo> info = bsdInfo(member.processId());
    // Being alive after the read proves that the information belongs to the held process and not
    // to a later one with its id.
    if (!info || !member.isAlive())
        return PortListeners::unknown;
    const PortListeners listeners = loopbackPortListeners(static_cast<qint64>(info->pbi_pgid), port);
    // Checked again because the scan takes time: once the member has ended, its group may no
    // longer be the one meant.
    return member.isAlive() ? listeners : PortListeners::unknown;
}

std::optional<QStringList> processArguments(qint64 processId)
{
    if (processId <= 0)
        return std::nullopt;
    // The argument count, the program's path, padding, then the arguments,
    // each ended by a NUL byte (the environment follows).
    int request[3] = { CTL_KERN, KERN_PROCARGS2, static_cast<int>(processId) };
    size_t size = 0;
    if (::sysctl(request, 3, nullptr, &size, nullptr, 0) != 0 || size < sizeof(int))
        return std::nullopt;
    QByteArray buffer(static_cast<qsizetype>(size), '\0');
    if (::sysctl(request, 3, buffer.data(), &size, nullptr, 0) != 0 || size < sizeof(int))
        return std::nullopt;
    // The second call sets size to what it really wrote; without the cut, the zero bytes behind it
    // could be read as empty arguments.
    buffer.truncate(static_cast<qsizetype>(size));
    int count = 0;
    std::memcpy(&count, buffer.constData(), sizeof count);
    // The search starts behind the count, whose own bytes may be zero: a count of 2 is stored as
    // 02 00 00 00 on a little-endian machine.
    qsizetype at = buffer.indexOf('\0', sizeof(int));
    if (at < 0)
        return std::nullopt;
    while (at < buffer.size() && buffer.at(at) == '\0')
        ++at;
    QStringList arguments;
    // The count keeps the environment out. With count 2 and "/bin/ls", three NULs, "ls", NUL,
    // "-l", NUL, "HOME=/", reading starts at byte 14, takes "ls" and "-l" and stops at byte 20,
    // before HOME.
    while (arguments.size() < count && at < buffer.size()) {
        qsizetype end = buffer.indexOf('\0', at);
        if (end < 0)
            end = buffer.size();
        arguments.append(QFile::decodeName(buffer.mid(at, end - at)));
        // Only one NUL is skipped here, so an empty argument between two others is kept as an
        // empty text.
        at = end + 1;
    }
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}

} // namespace corvane::workspace
