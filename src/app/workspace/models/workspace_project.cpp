/*
 * Takes over the given fields by moving them, without checking them.
 */
#include "workspace_project.h"

#include <utility>

namespace corvane::workspace {

WorkspaceProject::WorkspaceProject(Fields fields)
    : m_fields(std::move(fields))
{
}

} // namespace corvane::workspace
