#pragma once

class QWidget;

namespace corvane::ui {

// Paints the thin divider under a row of a list: one pixel in the theme's
// border colour along the row's bottom edge. Called from the row's
// paintEvent.
void paintRowDivider(QWidget& row);

} // namespace corvane::ui
