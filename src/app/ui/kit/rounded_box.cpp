#include "rounded_box.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

RoundedBox::RoundedBox(ColorRole fill, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

void RoundedBox::setFill(ColorRole role)
{
    m_fill = role;
    update();
}

void RoundedBox::setOutline(ColorRole role, qreal opacity)
{
    m_outline = role;
    m_outlineOpacity = opacity;
    update();
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    paintTile(this, m_fill, m_outline, m_outlineOpacity, m_radius);
}

void RoundedBox::paintTile(QWidget* widget, ColorRole fill, ColorRole outline, qreal outlineOpacity, qreal radius)
{
    if (!fill && !outline)
        return;
    const AppColorPalette& colors = AppColors::of(widget);
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    if (outline) {
        QColor color = colors.*outline;
        color.setAlphaF(static_cast<float>(color.alphaF() * outlineOpacity));
        painter.setPen(QPen(color, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(fill ? QBrush(colors.*fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace corvane::ui
