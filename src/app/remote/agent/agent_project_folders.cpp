#include "agent_project_folders.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <exception>

namespace corvane::remote {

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

} // namespace corvane::remote
