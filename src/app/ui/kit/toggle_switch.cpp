/*
 * Paints a checkable button as a switch, reading the checked, enabled and focus states afresh on
 * each paint. Clicks and toggling are left to QAbstractButton.
 */
#include "toggle_switch.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return { 46, 26 };
}

bool ToggleSwitch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    const bool on = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first shape, so it dims track, thumb and focus ring alike.
    if (!isEnabled())
        painter.setOpacity(0.38);
    // At the hinted 46 by 26 the track is 44 by 24, with ends of radius 12.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(on ? Qt::NoPen : QPen(colors.border, 1));
    painter.setBrush(on ? colors.primary : colors.surfaceMuted);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // For that 24 px track the thumb is 18 px wide when on and 14 px when off.
    const qreal diameter = on ? track.height() - 6 : track.height() - 10;
    // The centre lies one end radius in from the side: x is 45 - 12 = 33 when on, 1 + 12 = 13 when
    // off.
    const qreal centreX = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(Qt::white) : colors.textSecondary);
    painter.drawEllipse(QPointF(centreX, track.center().y()), diameter / 2, diameter / 2);
    // Drawn last, so the ring lies over the track's edge.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.primary, 1.5));
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), track.height() / 2, track.height() / 2);
    }
}

} // namespace corvane::ui

#include "moc_toggle_switch.cpp"
