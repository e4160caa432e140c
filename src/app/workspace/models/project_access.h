#pragma once

#include "workspace_project.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// What the clone decision needs of one of the signed-in user's projects: its
// id and its access level (none when the user has none).
struct UserProjectAccess {
    QString id;
    std::optional<QString> accessLevel;
};

// Whether the user may clone the project: the first of the user's projects
// with the same id decides (it must have an access level); without such a
// project, the project's own access level decides.
bool canCloneWorkspaceProject(const WorkspaceProject& project, const QList<UserProjectAccess>& userProjects);

} // namespace corvane::workspace
