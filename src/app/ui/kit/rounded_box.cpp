/*
 * Paints a rounded tile whose colours are stored as palette roles, not as values. The roles are
 * looked up at each paint, so a repaint picks up the palette in force for the widget.
 */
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
    // With neither role set no painter is opened.
    if (!fill && !outline)
        return;
    const AppColorPalette& colors = AppColors::of(widget);
    QColor outlineColor;
    if (outline) {
        outlineColor = colors.*outline;
        // The opacity multiplies the palette colour's own alpha: 0.5 at opacity 0.4 gives 0.2.
        outlineColor.setAlphaF(static_cast<float>(outlineColor.alphaF() * outlineOpacity));
    }
    paintTile(widget, fill ? colors.*fill : QColor(), outlineColor, radius);
}

void RoundedBox::paintTile(QWidget* widget, const QColor& fill, const QColor& outline, qreal radius)
{
    // This opens a painter on the widget, so it has to be called from that widget's paintEvent.
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outline.isValid() ? QPen(outline, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    // The 1 px pen is centred on the path. Inset by half a pixel, a 100 px wide tile has its path
    // from 0.5 to 99.5 and its stroke from 0 to 100, so no edge is cut.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace corvane::ui

#include "moc_rounded_box.cpp"
