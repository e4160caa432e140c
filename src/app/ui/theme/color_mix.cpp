/*
 * Blends two colours or sets a colour's opacity, on floating-point channels.
 */
#include "color_mix.h"

namespace corvane::ui {

QColor mixColors(const QColor& from, const QColor& to, qreal t)
{
    // Red 0.2 to 0.6 at t = 0.25 gives 0.2 + 0.4 * 0.25 = 0.3.
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
        static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Replaces the opacity the colour had, without multiplying the two.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace corvane::ui
