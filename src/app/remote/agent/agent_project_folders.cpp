#include "agent_project_folders.h"

#include "core/app_exception.h"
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

namespace {

// The absolute path with links followed: its nearest existing part (a link
// counts, even a dangling one) resolved, the rest appended. None for a
// relative path, one with a "." or ".." part, or one that does not resolve.
std::optional<QString> pathWithLinksFollowed(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    QStringList rest = QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (rest.contains(QLatin1String(".")) || rest.contains(QLatin1String("..")))
        return std::nullopt;
    QStringList existing;
    while (!rest.isEmpty()) {
        const QFileInfo next(QLatin1Char('/') + (existing + QStringList { rest.first() }).join(QLatin1Char('/')));
        if (!next.exists() && !next.isSymLink())
            break;
        existing.append(rest.takeFirst());
    }
    const QString resolved = QFileInfo(QLatin1Char('/') + existing.join(QLatin1Char('/'))).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    if (rest.isEmpty())
        return resolved;
    return (resolved == QLatin1String("/") ? QString() : resolved) + QLatin1Char('/') + rest.join(QLatin1Char('/'));
}

// Below the root, not the root itself. Both absolute and clean.
bool isBelow(const QString& path, const QString& root)
{
    if (root.isEmpty() || path == root)
        return false;
    return path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

QString AgentProjectFolders::expandWorkspaceRoot(const QString& path, const QString& home)
{
    const QString trimmed = path.trimmed();
    if (trimmed == QLatin1String("~"))
        return home;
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
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true;
    for (const workspace::WorkspaceRepository& repository : project.repositories()) {
        if (repository.hasGit())
            return false;
    }
    if (liesBelow(folder, roots) && containsGitRepository(folder))
        return false;
    return project.health() == workspace::WorkspaceHealth::needsClone;
}

bool AgentProjectFolders::containsGitRepository(const QString& folder)
{
    using workspace::RepositoryFolderFinder;
    if (!QFileInfo(folder).isDir())
        return false;
    if (RepositoryFolderFinder::hasGitFolder(folder))
        return true;
    workspace::FolderLook look(RepositoryFolderFinder::entriesPerLook);
    const std::optional<QList<workspace::FolderLook::Folder>> inside = look.folders(folder);
    if (!inside)
        return false;
    for (const workspace::FolderLook::Folder& entry : *inside) {
        if (!entry.isLink && RepositoryFolderFinder::hasGitFolder(entry.path))
            return true;
    }
    for (const workspace::FolderLook::Folder& entry : *inside) {
        if (entry.isLink || entry.name != workspace::CloneRepositoryPaths::packagesFolder)
            continue;
        try {
            const QStringList packages = RepositoryFolderFinder::findPackageRepositories(entry.path, look);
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
    if (!QDir().mkpath(folder)) {
        core::QbLogger::error(QStringLiteral("[WorkspaceAgent] failed to create project directory ") + folder,
            std::make_exception_ptr(core::AppException(QStringLiteral("Der Ordner konnte nicht angelegt werden."))),
            core::currentStackTrace());
    }
}

bool AgentProjectFolders::liesBelow(const QString& folder, const QStringList& roots)
{
    const QString named = folder.trimmed();
    const std::optional<QString> resolved = pathWithLinksFollowed(named);
    if (!resolved)
        return false;
    // The innermost root the folder is named below: it has to stay below
    // that root, or below a root inside it, once links are followed.
    QString innermost;
    for (const QString& root : roots) {
        const QString clean = QDir::cleanPath(root.trimmed());
        if (isBelow(QDir::cleanPath(named), clean) && clean.size() > innermost.size())
            innermost = clean;
    }
    for (const QString& root : roots) {
        const QString clean = QDir::cleanPath(root.trimmed());
        if (!innermost.isEmpty() && clean != innermost && !isBelow(clean, innermost))
            continue;
        const std::optional<QString> resolvedRoot = pathWithLinksFollowed(clean);
        if (resolvedRoot && isBelow(*resolved, *resolvedRoot))
            return true;
    }
    return false;
}

} // namespace corvane::remote
