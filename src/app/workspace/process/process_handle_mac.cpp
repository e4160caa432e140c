// macOS: there is no process descriptor; the start time read when the hold
// is taken tells the process apart from a later one with its id.

#include "process_handle.h"

#include "process_identity.h"

#include <csignal>
#include <sys/types.h>

namespace corvane::workspace {

ProcessHandle::ProcessHandle(qint64 processId)
    : m_processId(processId)
    , m_hold(processStartTime(processId).value_or(-1))
{
}

ProcessHandle::~ProcessHandle() = default;

bool ProcessHandle::isValid() const
{
    return m_hold >= 0;
}

bool ProcessHandle::isAlive() const
{
    return m_hold >= 0 && processStartTime(m_processId) == m_hold;
}

bool ProcessHandle::signal(int signal) const
{
    // The start time is checked right before the signal.
    return isAlive() && ::kill(static_cast<pid_t>(m_processId), signal) == 0;
}

std::optional<qint64> ProcessHandle::procProcessId() const
{
    return isAlive() ? std::optional<qint64>(m_processId) : std::nullopt;
}

} // namespace corvane::workspace
