/*
 * Takes the fields as given; the caller keeps "usable" and "valid" consistent.
 */
#include "gitlab_cli_connection_status.h"

#include <utility>

namespace corvane::workspace {

GitlabCliConnectionStatus::GitlabCliConnectionStatus(Fields fields)
    : m_fields(std::move(fields))
{
}

} // namespace corvane::workspace
