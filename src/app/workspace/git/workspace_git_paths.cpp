#include "workspace_git_paths.h"

#include <QDir>

#include <utility>

namespace corvane::workspace {

WorkspaceGitPaths::WorkspaceGitPaths(QString home)
    : m_home(std::move(home))
{
}

QString WorkspaceGitPaths::configDirectory() const
{
    return m_home + QStringLiteral("/.config/corvane");
}

QString WorkspaceGitPaths::configPath() const
{
    return configDirectory() + QStringLiteral("/workspace-git.config");
}

QString WorkspaceGitPaths::hooksDirectory() const
{
    return configDirectory() + QStringLiteral("/git-hooks");
}

QString WorkspaceGitPaths::preCommitHookPath() const
{
    return hooksDirectory() + QStringLiteral("/pre-commit");
}

QString WorkspaceGitPaths::legacyCredentialsPath() const
{
    return configDirectory() + QStringLiteral("/workspace-git-credentials");
}

QString WorkspaceGitPaths::globalConfigPath() const
{
    return m_home + QStringLiteral("/.gitconfig");
}

QString WorkspaceGitPaths::normalizeForGitConfig(const QString& path)
{
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    absolute.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return absolute;
}

QString WorkspaceGitPaths::normalizeGitdir(const QString& path)
{
    QString normalized = normalizeForGitConfig(path);
    if (!normalized.endsWith(QLatin1Char('/')))
        normalized += QLatin1Char('/');
    return normalized;
}

} // namespace corvane::workspace
