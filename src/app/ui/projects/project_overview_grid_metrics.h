#pragma once

#include <QtGlobal>

namespace corvane::ui {

// How the projects grid fills a width: a column needs 280 px plus one gap,
// never more than four columns, and the cards fill the width exactly.
struct ProjectOverviewGridMetrics {
    static constexpr qreal minimumCardWidth = 280;
    static constexpr int gap = 12;
    static constexpr int maximumColumns = 4;

    int columns = 1;
    qreal cardWidth = minimumCardWidth;

    // A width that is infinite, not a number or not above 0 counts as 280.
    static ProjectOverviewGridMetrics forWidth(qreal width);
};

} // namespace corvane::ui
