#pragma once

#include <QString>
#include <QStringList>

namespace corvane::workspace {

// Finds the repository folders of a project folder: every visible folder
// directly inside it, except that a "packages" folder without its own ".git"
// folder is searched further (depth first). Links to folders count as
// folders.
class RepositoryFolderFinder final {
public:
    // The folders sorted by their path relative to the project folder.
    // Raises when an existing folder cannot be listed.
    static QStringList find(const QString& projectFolder);

    // The path below the project folder, or the last segment of a path
    // outside it. Backslashes read as "/".
    static QString relativePath(const QString& path, const QString& projectFolder);

    // The folder holds a ".git" folder (a ".git" file does not count).
    static bool hasGitFolder(const QString& folder);
};

} // namespace corvane::workspace
