// Linux: a process descriptor (pidfd).

#include "process_handle.h"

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

} // namespace corvane::workspace
