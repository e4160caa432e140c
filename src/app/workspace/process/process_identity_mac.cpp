// macOS: the kernel's process information (libproc) and the arguments from
// the KERN_PROCARGS2 sysctl.

#include "process_identity.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <libproc.h>
#include <sys/proc_info.h>
#include <sys/sysctl.h>
#include <sys/types.h>

namespace corvane::workspace {

std::optional<qint64> processStartTime(qint64 processId)
{
    if (processId <= 0)
        return std::nullopt;
    struct proc_bsdinfo info { };
    const int size = ::proc_pidinfo(static_cast<pid_t>(processId), PROC_PIDTBSDINFO, 0, &info, sizeof info);
    if (size != static_cast<int>(sizeof info))
        return std::nullopt;
    return static_cast<qint64>(info.pbi_start_tvsec) * 1000000 + static_cast<qint64>(info.pbi_start_tvusec);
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
    buffer.truncate(static_cast<qsizetype>(size));
    int count = 0;
    std::memcpy(&count, buffer.constData(), sizeof count);
    qsizetype at = buffer.indexOf('\0', sizeof(int));
    if (at < 0)
        return std::nullopt;
    while (at < buffer.size() && buffer.at(at) == '\0')
        ++at;
    QStringList arguments;
    while (arguments.size() < count && at < buffer.size()) {
        qsizetype end = buffer.indexOf('\0', at);
        if (end < 0)
            end = buffer.size();
        arguments.append(QFile::decodeName(buffer.mid(at, end - at)));
        at = end + 1;
    }
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}

} // namespace corvane::workspace
