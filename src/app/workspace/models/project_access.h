#pragma once

#include "workspace_project.h"

#include "session/user_project.h"

#include <QList>

namespace corvane::workspace {

// Whether the user may clone the project: the first of the user's projects
// with the same id decides (it must have an access level); without such a
// project, the project's own access level decides.
bool canCloneWorkspaceProject(const WorkspaceProject& project, const QList<session::UserProject>& userProjects);

} // namespace corvane::workspace
