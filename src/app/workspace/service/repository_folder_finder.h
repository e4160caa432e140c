#pragma once

#include <QString>
#include <QStringList>

namespace corvane::workspace {

class FolderLook;

// Finds the repository folders of a project folder: every visible folder
// directly inside it (a link to a folder counts, but is not looked into),
// except that a "packages" folder without its own ".git" folder is searched
// where the clone puts package repositories. One look reads at most
// entriesPerLook folder entries and never lists a folder through a link.
class RepositoryFolderFinder final {
public:
    // The folder entries one look at a project folder reads at most.
    static constexpr qsizetype entriesPerLook = 1000;

    // The folders sorted by their path relative to the project folder.
    // Raises when an existing folder cannot be listed. A look that reached
    // its bound is logged, with what it found.
    static QStringList find(const QString& projectFolder);

    // The repository folders below a "packages" folder (not a link): a
    // visible folder that holds a ".git" folder, or is named
    // "local-configuration", is one and is not searched further; any other
    // is searched, down to the clone layout's package folders
    // (packages/<scope>/<category>/<name>). Links are passed over. Raises
    // when a folder cannot be listed.
    static QStringList findPackageRepositories(const QString& packagesFolder, FolderLook& look);

    // The path below the project folder, or the last segment of a path
    // outside it. Backslashes read as "/".
    static QString relativePath(const QString& path, const QString& projectFolder);

    // The folder holds a ".git" folder (a ".git" file does not count).
    static bool hasGitFolder(const QString& folder);
};

} // namespace corvane::workspace
