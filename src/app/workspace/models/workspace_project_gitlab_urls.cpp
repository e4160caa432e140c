/*
 * Builds web links for a project by cleaning the origin and the path parts and joining them with
 * "/". The three link methods share joined(), so a blank part gives no link instead of one with a
 * gap.
 */
#include "workspace_project_gitlab_urls.h"

namespace corvane::workspace {

namespace {

QString trimWebOrigin(const QString& origin)
{
    // Spaces go first, since one after a slash would hide it from endsWith(): "host// " becomes
    // "host". An origin of "/" ends up empty, so joined() gives none.
    QString trimmed = origin.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

// The parts joined by "/", or none when one of them is empty.
std::optional<QString> joined(const QStringList& parts)
{
    for (const QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

std::optional<QString> WorkspaceProjectGitlabUrls::corvaneDashboardUrl(
    const WorkspaceProject& project, const QString& webOrigin)
{
    // Origin "host/" and id " 42 " give "host/projects/42".
    return joined({ trimWebOrigin(webOrigin), QStringLiteral("projects"), project.id().trimmed() });
}

std::optional<QString> WorkspaceProjectGitlabUrls::gitlabOrganizationDashboardUrl(
    const WorkspaceProject& project, const QString& gitlabWebOrigin)
{
    // Slashes inside the group path stay, so "a/b" gives "host/a/b".
    return joined({ trimWebOrigin(gitlabWebOrigin), project.gitlabGroupPath().trimmed() });
}

std::optional<QString> WorkspaceProjectGitlabUrls::gitlabRepositoryBrowserUrl(
    const WorkspaceProject& project, const QString& gitlabWebOrigin, const QString& repositoryName)
{
    return joined({ trimWebOrigin(gitlabWebOrigin), project.gitlabGroupPath().trimmed(), repositoryName.trimmed() });
}

} // namespace corvane::workspace
