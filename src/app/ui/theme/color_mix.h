#pragma once

#include <QColor>

namespace corvane::ui {

// The colour a part t (0..1) of the way from one colour to another, alpha
// included; for animated colour changes.
QColor mixColors(const QColor& from, const QColor& to, qreal t);

// The colour with the given opacity (0..1).
QColor withAlpha(QColor color, qreal alpha);

} // namespace corvane::ui
