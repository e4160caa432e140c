/*
 * Lists the folders directly inside a project folder and, below a plain packages folder, walks
 * down level by level until it meets repositories. One FolderLook is passed through the whole
 * walk, so its entry bound covers all listings of a search together. The result is sorted by the
 * path relative to the project folder.
 */
#include "repository_folder_finder.h"

#include "folder_look.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "workspace/clone/clone_repository_paths.h"

#include <QFileInfo>

#include <algorithm>

namespace corvane::workspace {

namespace {

const QString kLocalConfiguration = QStringLiteral("local-configuration");

QString withSlashes(const QString& path)
{
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalized;
}

QString lastSegment(const QString& path)
{
    // A path that ends in a slash gives an empty text.
    return withSlashes(path).section(QLatin1Char('/'), -1);
}

QList<FolderLook::Folder> listedFolders(FolderLook& look, const QString& folder)
{
    std::optional<QList<FolderLook::Folder>> folders = look.folders(folder);
    if (!folders)
        throw core::AppException(QStringLiteral("Der Ordner %1 konnte nicht gelesen werden.").arg(folder));
    return *folders;
}

// levelsLeft counts the level being listed: at 1 the folders here are still tested, but no longer
// entered. A match is appended before the depth is considered, so nothing nested inside a found
// repository is reported.
void collectPackageRepositories(FolderLook& look, const QString& folder, int levelsLeft, QStringList& found)
{
    for (const FolderLook::Folder& inside : listedFolders(look, folder)) {
        if (inside.isLink || inside.name.startsWith(QLatin1Char('.')))
            continue;
        if (inside.name == kLocalConfiguration || RepositoryFolderFinder::hasGitFolder(inside.path))
            found.append(inside.path);
        else if (levelsLeft > 1)
            collectPackageRepositories(look, inside.path, levelsLeft - 1, found);
    }
}

} // namespace

QStringList RepositoryFolderFinder::find(const QString& projectFolder)
{
    FolderLook look(entriesPerLook);
    QStringList found;
    for (const FolderLook::Folder& inside : listedFolders(look, projectFolder)) {
        if (inside.name.startsWith(QLatin1Char('.')))
            continue;
        // A link to a folder counts as a folder; nothing is listed through it.
        if (inside.isLink && !QFileInfo(inside.path).isDir())
            continue;
        // A packages folder with its own .git folder is a repository like any other. A link named
        // packages without one is neither reported nor searched.
        if (inside.name != CloneRepositoryPaths::packagesFolder || hasGitFolder(inside.path))
            found.append(inside.path);
        else if (!inside.isLink)
            found.append(findPackageRepositories(inside.path, look));
    }
    if (look.hasReachedTheBound()) {
        core::QbLogger::info(
            QStringLiteral("[DeveloperWorkspace] Repositories of %1 looked for in the first %2 folder entries only")
                .arg(projectFolder)
                .arg(entriesPerLook));
    }
    std::sort(found.begin(), found.end(), [&projectFolder](const QString& left, const QString& right) {
        return relativePath(left, projectFolder) < relativePath(right, projectFolder);
    });
    return found;
}

QStringList RepositoryFolderFinder::findPackageRepositories(const QString& packagesFolder, FolderLook& look)
{
    QStringList found;
    collectPackageRepositories(look, packagesFolder, CloneRepositoryPaths::packageFolderDepth, found);
    return found;
}

QString RepositoryFolderFinder::relativePath(const QString& path, const QString& projectFolder)
{
    const QString normalized = withSlashes(path);
    // The closing slash keeps a sibling with the same beginning out: for project folder /w/shop,
    // /w/shop/packages/a gives packages/a, while /w/shop2/api is outside and gives api.
    const QString prefix = withSlashes(projectFolder) + QLatin1Char('/');
    if (normalized.startsWith(prefix))
        return normalized.mid(prefix.size());
    return lastSegment(normalized);
}

bool RepositoryFolderFinder::hasGitFolder(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/.git")).isDir();
}

} // namespace corvane::workspace
