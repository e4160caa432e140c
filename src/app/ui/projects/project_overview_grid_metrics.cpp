/*
 * Turns an available width into a column count and an equal card width.
 */
#include "project_overview_grid_metrics.h"

#include <algorithm>
#include <cmath>

namespace corvane::ui {

ProjectOverviewGridMetrics ProjectOverviewGridMetrics::forWidth(qreal width)
{
    if (!std::isfinite(width) || width <= 0)
        width = minimumCardWidth;
    // Each column carries one gap: 900 gives floor(912 / 292) = 3.
    const int columns
        = std::clamp(static_cast<int>(std::floor((width + gap) / (minimumCardWidth + gap))), 1, maximumColumns);
    return { columns, (width - (columns - 1) * gap) / columns };
}

} // namespace corvane::ui
