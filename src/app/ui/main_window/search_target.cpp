/*
 * Builds the list of things the quick search can find and narrows it by a typed query. The list is
 * a value made from the texts, the session and the snapshot at the time of the call, so a change
 * in one of them needs a new build. Filtering keeps the order of the list and copies the matching
 * targets, leaving the input list as it was.
 */
#include "search_target.h"

#include "ui/widgets/project_icons.h"

#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"

namespace corvane::ui {

QList<SearchTarget> SearchTarget::build(const l10n::AppLocalizations& texts, const session::AuthSessionService& session,
    const std::optional<workspace::DeveloperWorkspaceSnapshot>& snapshot)
{
    QList<SearchTarget> targets;
    // Appends a target that carries only its texts and a section; the ids, project, organization
    // and icon stay unset.
    auto section = [&targets](QString title, QString subtitle, DesktopSection section) {
        SearchTarget target;
        target.title = std::move(title);
        target.subtitle = std::move(subtitle);
        target.section = section;
        targets.append(std::move(target));
    };
    section(texts.local_search_projects_title(), texts.local_search_projects_subtitle(), DesktopSection::projects);
    section(texts.local_search_remote_development_title(), texts.local_search_remote_development_subtitle(),
        DesktopSection::remoteDevelopment);
    section(texts.local_search_dev_setup_title(), texts.local_search_dev_setup_subtitle(), DesktopSection::devSetup);
    section(texts.local_search_settings_title(), texts.local_search_settings_subtitle(), DesktopSection::settings);
    section(texts.local_docs_page_label(), texts.local_docs_open_body(), DesktopSection::settings);
    // Marks the entry appended just above, so nothing may be appended between the two lines. It
    // shares the settings section with the entry before it, and the flag tells them apart.
    targets.last().isDocs = true;

    if (snapshot) {
        for (const workspace::WorkspaceProject& project : snapshot->projects()) {
            SearchTarget target;
            target.title = project.name();
            target.subtitle = project.localPath();
            target.section = DesktopSection::projects;
            target.projectId = project.id();
            target.project = project;
            // The icon is looked up by id among the session's projects, while the name and path
            // come from the snapshot's project.
            target.iconUrl = projectIconUrlForProject(session, project.id(), session.projects());
            targets.append(std::move(target));
        }
    }
    for (const session::UserOrganization& organization : session.organizations()) {
        SearchTarget target;
        target.title = organization.name;
        target.subtitle = texts.local_search_organization_subtitle();
        target.section = DesktopSection::settings;
        target.organizationId = organization.id;
        target.organization = organization;
        targets.append(std::move(target));
    }
    return targets;
}

bool SearchTarget::matches(const QString& query) const
{
    // Only the ends are trimmed and the rest is one substring: "  Dev Set " becomes "dev set",
    // which is found in "Dev setup" but not in "Set up dev".
    const QString needle = query.trimmed().toLower();
    return needle.isEmpty() || title.toLower().contains(needle) || subtitle.toLower().contains(needle);
}

QList<SearchTarget> SearchTarget::filter(const QList<SearchTarget>& targets, const QString& query)
{
    QList<SearchTarget> kept;
    for (const SearchTarget& target : targets)
        if (target.matches(query))
            kept.append(target);
    return kept;
}

} // namespace corvane::ui
