/*
 * Sorts projects into recency buckets and flattens those into the cells of a grid.
 * groupProjectsByDate keeps the input order inside a bucket and drops empty ones, so
 * projectGridEntries finds a first project to carry each heading.
 */
#include "project_date_groups.h"

#include "l10n/app_localizations.h"
#include "workspace/models/project_recency.h"

#include <array>

namespace corvane::ui {

using workspace::ProjectRecencyGroup;

namespace {

QString headingOf(const l10n::AppLocalizations& texts, ProjectRecencyGroup group)
{
    switch (group) {
    case ProjectRecencyGroup::today:
        return texts.local_date_today();
    case ProjectRecencyGroup::last7Days:
        return texts.local_date_last_7_days();
    case ProjectRecencyGroup::last30Days:
        return texts.local_date_last_30_days();
    case ProjectRecencyGroup::older:
        return texts.local_date_older();
    case ProjectRecencyGroup::notOpened:
        break;
    }
    // Reached for notOpened; the return stands after the switch so that no path leaves without a
    // text.
    return texts.local_date_not_opened_yet();
}

} // namespace

QList<ProjectDateGroup> groupProjectsByDate(
    const l10n::AppLocalizations& texts, const QList<workspace::WorkspaceProject>& projects, const QDate& today)
{
    constexpr std::array order { ProjectRecencyGroup::today, ProjectRecencyGroup::last7Days,
        ProjectRecencyGroup::last30Days, ProjectRecencyGroup::older, ProjectRecencyGroup::notOpened };
    // The enum value picks the bucket while the heading comes from the position in order, so both
    // must agree: a reordered enum would put projects under the wrong heading, and a value past
    // the last bucket makes at() throw.
    std::array<QList<workspace::WorkspaceProject>, order.size()> buckets;
    for (const workspace::WorkspaceProject& project : projects)
        buckets.at(static_cast<size_t>(workspace::projectRecencyGroup(project.lastOpenedAt(), today))).append(project);
    QList<ProjectDateGroup> groups;
    for (size_t index = 0; index < order.size(); ++index) {
        if (!buckets.at(index).isEmpty())
            groups.append({ headingOf(texts, order.at(index)), buckets.at(index) });
    }
    return groups;
}

// Groups of 2 and 1 projects give three entries: heading, nullopt, heading. A group without
// projects would lose its heading, which travels with index 0.
QList<ProjectGridEntry> projectGridEntries(const QList<ProjectDateGroup>& groups)
{
    QList<ProjectGridEntry> entries;
    for (const ProjectDateGroup& group : groups) {
        for (qsizetype index = 0; index < group.projects.size(); ++index)
            entries.append(
                { index == 0 ? std::optional<QString>(group.heading) : std::nullopt, group.projects.at(index) });
    }
    return entries;
}

} // namespace corvane::ui
