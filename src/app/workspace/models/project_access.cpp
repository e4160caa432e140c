#include "project_access.h"

namespace corvane::workspace {

bool canCloneWorkspaceProject(const WorkspaceProject& project, const QList<UserProjectAccess>& userProjects)
{
    for (const UserProjectAccess& userProject : userProjects) {
        if (userProject.id == project.id())
            return userProject.accessLevel.has_value();
    }
    return project.accessLevel().has_value();
}

} // namespace corvane::workspace
