/*
 * Answers the agent's questions about project folders: where a workspace root lies, whether a
 * project still needs a clone, and whether a folder stays within the allowed roots.
 * projectNeedsClone() ties these together, going from the project's recorded data to a look at the
 * disk, which it takes only below the roots. Apart from ensureLocalProjectDirectory(), which may
 * create a folder, the functions here only read.
 */
#include "agent_project_folders.h"

#include "core/app_exception.h"
#include "core/linked_paths.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "workspace/clone/clone_repository_paths.h"
#include "workspace/service/folder_look.h"
#include "workspace/service/repository_folder_finder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace corvane::remote {

using core::liesInsideFolder;
using core::pathWithLinksFollowed;

QString AgentProjectFolders::expandWorkspaceRoot(const QString& path, const QString& home)
{
    const QString trimmed = path.trimmed();
    if (trimmed == QLatin1String("~"))
        return home;
    // With the home /home/u, "~/work" becomes /home/u/work.
    if (trimmed.startsWith(QLatin1String("~/")))
        return home + QLatin1Char('/') + trimmed.mid(2);
    const qsizetype tilde = trimmed.indexOf(QLatin1Char('~'));
    if (tilde < 0)
        return trimmed;
    return trimmed.left(tilde) + home + trimmed.mid(tilde + 1);
}

bool AgentProjectFolders::projectNeedsClone(const workspace::WorkspaceProject& project, const QStringList& roots)
{
    const QString folder = project.localPath().trimmed();
    // Without a folder on disk the recorded repositories do not matter: the project needs a clone.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true;
    for (const workspace::WorkspaceRepository& repository : project.repositories()) {
        if (repository.hasGit())
            return false;
    }
    // The order matters: a folder outside the roots is not searched, and the recorded health
    // decides for it instead.
    if (liesBelow(folder, roots) && containsGitRepository(folder))
        return false;
    return project.health() == workspace::WorkspaceHealth::needsClone;
}

bool AgentProjectFolders::containsGitRepository(const QString& folder)
{
    using workspace::RepositoryFolderFinder;
    if (!QFileInfo(folder).isDir())
        return false;
    // The folder itself is tried before anything is listed.
    if (RepositoryFolderFinder::hasGitFolder(folder))
        return true;
    workspace::FolderLook look(RepositoryFolderFinder::entriesPerLook);
    const std::optional<QList<workspace::FolderLook::Folder>> inside = look.folders(folder);
    // Without a listing no repository can be shown to exist, so the answer is no.
    if (!inside)
        return false;
    for (const workspace::FolderLook::Folder& entry : *inside) {
        // Links are passed over, so a repository reached only through a linked subfolder does not
        // count.
        if (!entry.isLink && RepositoryFolderFinder::hasGitFolder(entry.path))
            return true;
    }
    // The packages folder comes second, since it needs a further search; direct subfolders may
    // already have settled the answer.
    for (const workspace::FolderLook::Folder& entry : *inside) {
        if (entry.isLink || entry.name != workspace::CloneRepositoryPaths::packagesFolder)
            continue;
        try {
            const QStringList packages = RepositoryFolderFinder::findPackageRepositories(entry.path, look);
            // The repositories found are checked again for a Git folder, and this result is final.
            return std::any_of(packages.cbegin(), packages.cend(), RepositoryFolderFinder::hasGitFolder);
        } catch (const core::AppException&) {
            return false; // a folder that cannot be listed
        }
    }
    return false;
}

void AgentProjectFolders::ensureLocalProjectDirectory(const workspace::WorkspaceProject& project)
{
    const QString folder = project.localPath().trimmed();
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    // mkpath() also creates missing parents. A failure is only logged, so a caller that needs the
    // folder has to check for it.
    if (!QDir().mkpath(folder)) {
        core::QbLogger::error(QStringLiteral("[WorkspaceAgent] failed to create project directory ") + folder,
            std::make_exception_ptr(core::AppException(QStringLiteral("Der Ordner konnte nicht angelegt werden."))),
            core::currentStackTrace());
    }
}

bool AgentProjectFolders::liesBelow(const QString& folder, const QStringList& roots)
{
    const QString named = folder.trimmed();
    // A path whose links cannot be followed counts as outside, whatever its name says.
    const std::optional<QString> resolved = pathWithLinksFollowed(named);
    if (!resolved)
        return false;
    // The innermost root the folder is named below: it has to stay below
    // that root, or below a root inside it, once links are followed.
    QString innermost;
    for (const QString& root : roots) {
        const QString clean = QDir::cleanPath(root.trimmed());
        // Roots that contain the same path are nested in one another, so the longest one is the
        // innermost.
        if (liesInsideFolder(QDir::cleanPath(named), clean) && clean.size() > innermost.size())
            innermost = clean;
    }
    for (const QString& root : roots) {
        const QString clean = QDir::cleanPath(root.trimmed());
        // With the roots /a and /a/b, the folder /a/b/p has /a/b as its innermost root. If p links
        // to /a/x, the root /a is skipped here and the answer is false. A folder named below no
        // root is tested against all of them.
        if (!innermost.isEmpty() && clean != innermost && !liesInsideFolder(clean, innermost))
            continue;
        const std::optional<QString> resolvedRoot = pathWithLinksFollowed(clean);
        // Both sides have their links followed, so a root that is itself a link still matches the
        // folders in it.
        if (resolvedRoot && liesInsideFolder(*resolved, *resolvedRoot))
            return true;
    }
    return false;
}

} // namespace corvane::remote
