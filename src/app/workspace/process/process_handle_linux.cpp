// Linux: a process descriptor (pidfd).

#include "process_handle.h"

#include <QByteArray>
#include <QFile>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvane::workspace {

ProcessHandle::ProcessHandle(qint64 processId)
    : m_processId(processId)
{
    if (processId > 0)
        m_hold = ::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0);
}

ProcessHandle::~ProcessHandle()
{
    if (m_hold >= 0)
        ::close(static_cast<int>(m_hold));
}

bool ProcessHandle::isValid() const
{
    return m_hold >= 0;
}

bool ProcessHandle::isAlive() const
{
    if (m_hold < 0)
        return false;
    // The descriptor reads as readable once the process has ended.
    pollfd ended { static_cast<int>(m_hold), POLLIN, 0 };
    return ::poll(&ended, 1, 0) == 0;
}

bool ProcessHandle::signal(int signal) const
{
    return isAlive() && ::syscall(SYS_pidfd_send_signal, static_cast<int>(m_hold), signal, nullptr, 0) == 0;
}

std::optional<qint64> ProcessHandle::procProcessId() const
{
    if (!isAlive())
        return std::nullopt;
    // "Pid:\t<id>": 0 where that /proc's namespace does not hold the
    // process, -1 once it has ended.
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(m_hold));
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = info.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("Pid:"))
            continue;
        bool valid = false;
        const qint64 processId = line.mid(4).trimmed().toLongLong(&valid);
        return valid && processId > 0 ? std::optional<qint64>(processId) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace corvane::workspace
