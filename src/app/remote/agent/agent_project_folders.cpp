#include "agent_project_folders.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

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

bool AgentProjectFolders::projectNeedsClone(const workspace::WorkspaceProject& project)
{
    const QString folder = project.localPath().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true;
    for (const workspace::WorkspaceRepository& repository : project.repositories()) {
        if (repository.hasGit())
            return false;
    }
    if (containsGitRepository(folder))
        return false;
    return project.health() == workspace::WorkspaceHealth::needsClone;
}

bool AgentProjectFolders::containsGitRepository(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QDirIterator it(
        folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.next().endsWith(QLatin1String("/.git")))
            return true;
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
    const std::optional<QString> resolved = pathWithLinksFollowed(folder.trimmed());
    if (!resolved)
        return false;
    for (const QString& root : roots) {
        const std::optional<QString> resolvedRoot = pathWithLinksFollowed(root.trimmed());
        if (!resolvedRoot || *resolved == *resolvedRoot)
            continue;
        const QString prefix
            = resolvedRoot->endsWith(QLatin1Char('/')) ? *resolvedRoot : *resolvedRoot + QLatin1Char('/');
        if (resolved->startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace corvane::remote
