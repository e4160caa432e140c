/*
 * Builds the paths of code-server's files as text below one home folder, and finds the folder that
 * an instance opens. The path getters touch no disk; only resolveWorkspacePath() looks at folders
 * and may create one. Storage names are expected to come from safeProjectStorageName(), as the
 * getters append them without a check.
 */
#include "code_server_paths.h"

#include "project_slug.h"

#include "core/app_exception.h"
#include "core/home_directory.h"
#include "core/invalid_argument_error.h"
#include "core/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace corvane::remote {

CodeServerPaths::CodeServerPaths(QString home)
    : m_home(std::move(home))
{
}

QString CodeServerPaths::homeDirectory(const workspace::ProcessContext& context)
{
    return core::homeDirectoryFrom(context.environmentValue(QStringLiteral("HOME")));
}

QString CodeServerPaths::configDirectory() const
{
    return m_home + QStringLiteral("/.config/corvane");
}

QString CodeServerPaths::stateFile() const
{
    return joinPath(configDirectory(), QStringLiteral("code-server-instances.json"));
}

QString CodeServerPaths::sharedExtensionsDirectory() const
{
    return joinPath(configDirectory(), QStringLiteral("code-server-extensions"));
}

QString CodeServerPaths::userDataDirectory(const QString& storageName) const
{
    return joinPath(joinPath(configDirectory(), QStringLiteral("code-server-user-data")), storageName);
}

QString CodeServerPaths::workspaceFile(const QString& storageName) const
{
    return joinPath(joinPath(configDirectory(), QStringLiteral("code-server-workspaces")),
        storageName + QStringLiteral(".code-workspace"));
}

QString CodeServerPaths::joinPath(const QString& base, const QString& name)
{
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty())
        return name;
    // An existing separator is kept, so "/a/" and "b" give "/a/b" and not "/a//b".
    if (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\')))
        return trimmed + name;
    return trimmed + QLatin1Char('/') + name;
}

QString CodeServerPaths::safeProjectStorageName(const QString& key, const QString& slug)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.\\-]+"));
    const QString trimmedSlug = slug.trimmed();
    const QString trimmedKey = key.trimmed();
    QString name = trimmedSlug;
    // The key keeps projects with equal slugs apart; it is left out when it would only repeat the
    // slug. The slug "my app" with the key "42" gives "my app-42", and after the replacement below
    // "my-app-42".
    if (!trimmedKey.isEmpty() && trimmedKey != trimmedSlug)
        name += QLatin1Char('-') + trimmedKey;
    name.replace(unsafe, QStringLiteral("-"));
    // Tested after the replacement, on the final name. A slug of unsafe characters alone has
    // already become "-" by then and is kept.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("project");
    return name;
}

QString CodeServerPaths::resolveWorkspacePath(const QString& projectPath, const QString& slug,
    const QList<workspace::WorkspaceRepository>& repositories, const QString& workspaceRoot)
{
    const QString project = projectPath.trimmed();
    // A project path that does not exist is not refused here: the repositories are tried next, and
    // without a match the path is created below.
    if (!project.isEmpty() && QFileInfo(project).isDir())
        return QFileInfo(project).absoluteFilePath();
    for (const workspace::WorkspaceRepository& repository : repositories) {
        const QString path = repository.path().trimmed();
        // Made absolute first, so that a relative path has a parent to name. For a repository in
        // "/work/shop/api" the result is "/work/shop", where its sibling folders are visible too.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            return QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath();
    }
    QString folder = project;
    if (folder.isEmpty()) {
        // The slug comes from outside (the agent takes it from URLs): it must
        // stay one folder below the root.
        if (!ProjectSlug::isSingleFolderName(slug.trimmed()))
            throw core::InvalidArgumentError(
                QStringLiteral("projectSlug"), QStringLiteral("must be a single folder name"));
        // Only the slug is checked as a folder name; a project path given by the caller is used as
        // it stands.
        folder = joinPath(workspaceRoot, slug.trimmed());
    }
    // The folder must exist before it is handed on as the one code-server opens.
    core::createFolder(folder);
    return QFileInfo(folder).absoluteFilePath();
}

} // namespace corvane::remote
