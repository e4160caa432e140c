/*
 * Decides from access levels whether a project may be cloned.
 */
#include "project_access.h"

namespace corvane::workspace {

bool canCloneWorkspaceProject(const WorkspaceProject& project, const QList<session::UserProject>& userProjects)
{
    for (const session::UserProject& userProject : userProjects) {
        // A match without an access level gives false at once, even when the project itself has a
        // level.
        if (userProject.id == project.id())
            return userProject.accessLevel.has_value();
    }
    return project.accessLevel().has_value();
}

} // namespace corvane::workspace
