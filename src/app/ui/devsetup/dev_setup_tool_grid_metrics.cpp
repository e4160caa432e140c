/*
 * Derives a card width from the available width, aiming for 180 to 240, and tells how many such
 * cards fit side by side.
 */
#include "dev_setup_tool_grid_metrics.h"

#include <algorithm>
#include <cmath>

namespace corvane::ui {

namespace {

constexpr double maximumColumns = 999;

double cardWidthFor(double width, double columns)
{
    return (width - (columns - 1) * DevSetupToolGridMetrics::gap) / columns;
}

} // namespace

DevSetupToolGridMetrics DevSetupToolGridMetrics::forWidth(double width)
{
    double columns = std::clamp(std::ceil((width + gap) / (240.0 + gap)), 1.0, maximumColumns);
    double cardWidth = cardWidthFor(width, columns);
    // At width 300 the first try gives two columns of at most 150 each. Rounding down instead
    // leaves one column of 300, so a card can exceed 240.
    if (cardWidth < 180 && columns > 1) {
        columns = std::clamp(std::floor((width + gap) / (180.0 + gap)), 1.0, maximumColumns);
        cardWidth = cardWidthFor(width, columns);
    }
    return { cardWidth };
}

int DevSetupToolGridMetrics::columnsIn(double width) const
{
    if (cardWidth <= 0)
        return 1;
    // The small allowance absorbs the rounding of the division above.
    const double fitting = std::floor((width + gap) / (cardWidth + gap) + 1e-6);
    return static_cast<int>(std::clamp(fitting, 1.0, maximumColumns));
}

} // namespace corvane::ui
