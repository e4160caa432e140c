/*
 * Moves the given fields in unchanged; no consistency check between them.
 */
#include "git_connection_status.h"

#include <utility>

namespace corvane::workspace {

GitConnectionStatus::GitConnectionStatus(Fields fields)
    : m_fields(std::move(fields))
{
}

} // namespace corvane::workspace
