#pragma once

namespace corvane::ui {

// The card width of the development-setup grid for the width the grid has:
// as many cards per row as keep them at most 240 px wide, unless that makes
// them narrower than 180 px, then fewer cards of at least 180 px. A width of
// 240 px or less gives one card of the whole width.
struct DevSetupToolGridMetrics {
    static constexpr int gap = 12;
    static constexpr int cardHeight = 116;

    double cardWidth = 0;

    static DevSetupToolGridMetrics forWidth(double width);
    // How many cards of the metrics' width a row of that width takes.
    int columnsIn(double width) const;
};

} // namespace corvane::ui
