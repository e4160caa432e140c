/*
 * Sorts a last-opened time into a recency group.
 */
#include "project_recency.h"

namespace corvane::workspace {

ProjectRecencyGroup projectRecencyGroup(const std::optional<QDateTime>& lastOpenedAt, const QDate& today)
{
    if (!lastOpenedAt)
        return ProjectRecencyGroup::notOpened;
    // Converted to local time before the date is taken, since a UTC time near midnight can fall on
    // another local day. Opened at 23:50 and viewed at 00:10 the next day counts as 1 day, which
    // gives last7Days.
    const qint64 days = lastOpenedAt->toLocalTime().date().daysTo(today);
    if (days < 1)
        return ProjectRecencyGroup::today;
    if (days <= 7)
        return ProjectRecencyGroup::last7Days;
    // Days 8 to 30 pass both tests and are left for last30Days.
    if (days > 30)
        return ProjectRecencyGroup::older;
    return ProjectRecencyGroup::last30Days;
}

} // namespace corvane::workspace
