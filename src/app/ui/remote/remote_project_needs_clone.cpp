/*
 * Looks at the disk first and falls back on the project's recorded health only if the folder
 * exists but no repository reports Git.
 */
#include "remote_project_needs_clone.h"

#include "workspace/models/workspace_project.h"

#include <QFileInfo>

#include <algorithm>

namespace corvane::ui {

bool remoteProjectNeedsClone(const workspace::WorkspaceProject& project)
{
    const QString path = project.localPath().trimmed();
    // A file at the path counts as missing too, since only a directory passes.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return true;
    const QList<workspace::WorkspaceRepository>& repositories = project.repositories();
    if (std::any_of(repositories.begin(), repositories.end(),
            [](const workspace::WorkspaceRepository& repository) { return repository.hasGit(); }))
        return false;
    return project.health() == workspace::WorkspaceHealth::needsClone;
}

} // namespace corvane::ui
