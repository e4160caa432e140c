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
    // No folder yet: true. A repository with Git, or a repository that
    // containsGitRepository finds in a folder that lies below the roots:
    // false. Else whether the project's health says so.
    static bool projectNeedsClone(const workspace::WorkspaceProject& project, const QStringList& roots);
    // A ".git" folder where the clone puts repositories: in the folder
    // itself, in a folder directly inside it, or in a package repository
    // below "packages" (down to packages/<scope>/<category>/<name>). A
    // bounded look (the folders it lists are the folder, the packages
    // folder and the two levels below that, and it reads at most
    // RepositoryFolderFinder::entriesPerLook entries), so a request may make
    // it; links inside are neither listed nor counted.
    static bool containsGitRepository(const QString& folder);
    // Creates the project folder with its parents; a failure is logged.
    static void ensureLocalProjectDirectory(const workspace::WorkspaceProject& project);
    // Whether the folder lies below one of the roots once links are
    // followed (a folder not made yet counts by its nearest existing
    // parent); a folder named below a root stays below it (or below a root
    // inside it), so a link in the workspace root that leads elsewhere
    // does not count. A relative path, or one with a "." or ".." part,
    // never does; nor does a root itself.
    static bool liesBelow(const QString& folder, const QStringList& roots);
};

} // namespace corvane::remote
