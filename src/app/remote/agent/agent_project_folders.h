#pragma once

#include "workspace/models/workspace_project.h"

#include <QString>
#include <QStringList>

namespace corvane::remote {

// The agent's view of a project's folder: where it lies and whether its
// repositories are still to be cloned.
class AgentProjectFolders final {
public:
    AgentProjectFolders() = delete;

    // "~/x" gives home + "/x", "~" gives home, any other path has its first
    // "~" replaced by home; trimmed.
    static QString expandWorkspaceRoot(const QString& path, const QString& home);
    // No folder yet: true. A repository with Git, or a ".git" folder anywhere
    // below the project folder: false. Else whether the project's health
    // says so.
    static bool projectNeedsClone(const workspace::WorkspaceProject& project);
    // A ".git" folder below the folder (links not followed); false on a
    // listing error.
    static bool containsGitRepository(const QString& folder);
    // Creates the project folder with its parents; a failure is logged.
    static void ensureLocalProjectDirectory(const workspace::WorkspaceProject& project);
    // Whether the folder lies below one of the roots once links are
    // followed (a folder not made yet counts by its nearest existing
    // parent). A relative path, or one with a "." or ".." part, never does;
    // nor does a root itself.
    static bool liesBelow(const QString& folder, const QStringList& roots);
};

} // namespace corvane::remote
