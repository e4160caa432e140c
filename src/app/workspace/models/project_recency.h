#pragma once

#include "workspace_enums.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace corvane::workspace {

// The recency group of a last-opened time, counted in local calendar days
// from that time's date to today (a daylight-saving change does not alter
// the count): none is notOpened; fewer than 1 day (also a future time) today;
// up to 7 last7Days; more than 30 older; else last30Days.
ProjectRecencyGroup projectRecencyGroup(
    const std::optional<QDateTime>& lastOpenedAt, const QDate& today = QDate::currentDate());

} // namespace corvane::workspace
