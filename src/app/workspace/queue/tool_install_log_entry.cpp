/*
 * Stores one log line with its message, its state and the time the caller passes in.
 */
#include "tool_install_log_entry.h"

#include <utility>

namespace corvane::workspace {

ToolInstallLogEntry::ToolInstallLogEntry(QString message, DeveloperToolInstallState state, QDateTime time)
    : m_message(std::move(message))
    , m_state(state)
    , m_time(std::move(time))
{
}

} // namespace corvane::workspace
