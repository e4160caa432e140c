// Linux: the process's files in /proc.

#include "process_identity.h"

#include "process_handle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace corvane::workspace {

namespace {

// Whether /proc shows this process-id namespace's processes: one mounted
// for another namespace (a container that sees its host's /proc) names other
// processes by the same ids, and none at all tells nothing.
bool procShowsOurProcesses()
{
    char target[32] = {};
    const ssize_t length = ::readlink("/proc/self", target, sizeof target - 1);
    return length > 0 && QByteArray(target, length) == QByteArray::number(::getpid());
}

// How a process id is read: as this process's namespace names it (only
// where /proc shows that namespace), or as /proc names it.
enum class IdsOf { ours, proc };

std::optional<QByteArray> procFile(qint64 processId, const char* name, IdsOf ids = IdsOf::ours)
{
    if (processId <= 0 || (ids == IdsOf::ours && !procShowsOurProcesses()))
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/%2").arg(processId).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The fields of /proc/<id>/stat from the state on (the 3rd field first):
// "pid (name) state ppid pgrp ...", where the name may hold blanks and
// parentheses, so the fields are counted after its last ")".
std::optional<QList<QByteArray>> statFields(qint64 processId, IdsOf ids = IdsOf::ours)
{
    const std::optional<QByteArray> stat = procFile(processId, "stat", ids);
    if (!stat)
        return std::nullopt;
    const qsizetype nameEnd = stat->lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    QList<QByteArray> fields = stat->mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype startTimeField = 22 - 3;
    if (fields.size() <= startTimeField)
        return std::nullopt;
    return fields;
}

std::optional<qint64> field(const QList<QByteArray>& fields, qsizetype number)
{
    bool valid = false;
    const qint64 value = fields.value(number - 3).toLongLong(&valid);
    return valid ? std::optional<qint64>(value) : std::nullopt;
}

// A process that has ended and waits to be reaped (a zombie), or is being
// taken down.
bool hasEnded(const QList<QByteArray>& fields)
{
    const QByteArray state = fields.value(0);
    return state == "Z" || state == "X" || state == "x";
}

// The inodes of the sockets the process holds.
QSet<quint64> socketInodes(qint64 processId)
{
    QSet<quint64> inodes;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(processId);
    const QStringList descriptors = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& descriptor : descriptors) {
        // "socket:[<inode>]".
        char target[64] = {};
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + descriptor);
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        const QByteArray text(target, length > 0 ? length : 0);
        if (!text.startsWith("socket:[") || !text.endsWith(']'))
            continue;
        bool valid = false;
        const quint64 inode = text.mid(8, text.size() - 9).toULongLong(&valid);
        if (valid)
            inodes.insert(inode);
    }
    return inodes;
}

// The inodes of the listening TCP sockets that surely take connections to
// 127.0.0.1:port: bound to it or to every IPv4 address, or IPv6 sockets bound
// to the mapped loopback or mapped "any" address. An IPv6 socket on every
// address ("::") is not among them: /proc/net/tcp6 does not tell whether it
// also takes IPv4 (dual stack) or not (IPV6_V6ONLY). A dual-stack one leaves
// no room for another listener on 127.0.0.1:port, so beside a listener of
// these it takes none of their connections either. None when /proc/net
// cannot be read.
std::optional<QSet<quint64>> loopbackListenerInodes(quint16 port)
{
    static const QSet<QByteArray> addresses { "0100007F", "00000000", "0000000000000000FFFF00000100007F",
        "0000000000000000FFFF000000000000" };
    const QByteArray portText = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QSet<quint64> inodes;
    for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) {
            // A system without IPv6 has no tcp6 table.
            if (table == std::string_view("/proc/net/tcp"))
                return std::nullopt;
            continue;
        }
        // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ..."
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype at = 1; at < lines.size(); ++at) {
            const QList<QByteArray> fields = lines.at(at).simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A")
                continue;
            const QList<QByteArray> local = fields.at(1).split(':');
            if (local.size() != 2 || local.at(1) != portText || !addresses.contains(local.at(0)))
                continue;
            bool valid = false;
            const quint64 inode = fields.at(9).toULongLong(&valid);
            if (valid && inode != 0)
                inodes.insert(inode);
        }
    }
    return inodes;
}

// The processes of the group, ids as /proc names them.
QList<ProcessMark> procGroupMembers(qint64 group)
{
    QList<ProcessMark> members;
    if (group <= 0)
        return members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 processId = entry.toLongLong(&number);
        if (!number)
            continue;
        const std::optional<QList<QByteArray>> fields = statFields(processId, IdsOf::proc);
        if (!fields || hasEnded(*fields) || field(*fields, 5) != group)
            continue;
        const std::optional<qint64> parent = field(*fields, 4);
        const std::optional<qint64> start = field(*fields, 22);
        if (parent && start)
            members.append(ProcessMark { processId, *parent, *start });
    }
    return members;
}

// Who holds the listening sockets of the inodes: only the group's
// processes, or another one too (ids as /proc names them).
PortListeners listenersBeside(QSet<quint64> listeners, qint64 group)
{
    const QList<ProcessMark> members = procGroupMembers(group);
    for (const ProcessMark& member : members)
        listeners.subtract(socketInodes(member.processId));
    return listeners.isEmpty() ? PortListeners::group : PortListeners::other;
}

} // namespace

std::optional<qint64> processStartTime(qint64 processId)
{
    const std::optional<QList<QByteArray>> fields = statFields(processId);
    if (!fields || hasEnded(*fields))
        return std::nullopt;
    return field(*fields, 22);
}

QList<ProcessMark> processesInGroup(qint64 group)
{
    if (!procShowsOurProcesses())
        return {};
    return procGroupMembers(group);
}

bool signalProcess(qint64 processId, qint64 startTime, int signal)
{
    if (processId <= 0)
        return false;
    // The hold is taken before the start time is read: it stays with the
    // process it was taken on, whatever later takes the id, so the process
    // checked is the one signalled.
    const ProcessHandle process(processId);
    if (process.isValid())
        return processStartTime(processId) == startTime && process.signal(signal);
    // A kernel without process descriptors (before Linux 5.3): the start
    // time is checked right before the signal.
    return errno == ENOSYS && processStartTime(processId) == startTime
        && ::kill(static_cast<pid_t>(processId), signal) == 0;
}

PortListeners loopbackPortListeners(qint64 group, quint16 port)
{
    std::optional<QSet<quint64>> found = loopbackListenerInodes(port);
    if (!found)
        return PortListeners::unknown;
    QSet<quint64> listeners = *std::move(found);
    if (listeners.isEmpty())
        return PortListeners::none;
    if (!procShowsOurProcesses())
        return PortListeners::unknown;
    return listenersBeside(std::move(listeners), group);
}

PortListeners loopbackPortListeners(const ProcessHandle& member, quint16 port)
{
    std::optional<QSet<quint64>> found = loopbackListenerInodes(port);
    if (!found)
        return PortListeners::unknown;
    if (found->isEmpty())
        return PortListeners::none;
    // The process and its group as /proc names them. The process runs on
    // after they were read, so its id was not given to another meanwhile.
    const std::optional<qint64> processId = member.procProcessId();
    const std::optional<QList<QByteArray>> fields = processId ? statFields(*processId, IdsOf::proc) : std::nullopt;
    const std::optional<qint64> group = fields ? field(*fields, 5) : std::nullopt;
    if (!group || *group <= 0)
        return PortListeners::unknown;
    const PortListeners listeners = listenersBeside(*std::move(found), *group);
    return member.isAlive() ? listeners : PortListeners::unknown;
}

std::optional<QStringList> processArguments(qint64 processId)
{
    // The arguments, each ended by a NUL byte. A process that is gone (a
    // zombie included) shows none.
    const std::optional<QByteArray> commandLine = procFile(processId, "cmdline");
    if (!commandLine || commandLine->isEmpty())
        return std::nullopt;
    QByteArray text = *commandLine;
    if (text.endsWith('\0'))
        text.chop(1);
    QStringList arguments;
    const QList<QByteArray> parts = text.split('\0');
    for (const QByteArray& part : parts)
        arguments.append(QFile::decodeName(part));
    return arguments;
}

} // namespace corvane::workspace
