/*
 * Paints a rounded box whose fill and outline share one base colour, picked at paint time: m_color
 * while it is valid, otherwise the palette entry behind m_tint. Looking the palette up on each
 * paint is what lets the box follow the theme.
 */
#include "tint_box.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

TintBox::TintBox(ColorRole tint, qreal fillOpacity, qreal outlineOpacity, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_fillOpacity(fillOpacity)
    , m_outlineOpacity(outlineOpacity)
    , m_radius(radius)
{
}

void TintBox::setTint(ColorRole tint)
{
    m_tint = tint;
    // A colour from setTintColor would otherwise keep hiding the new role.
    m_color = QColor();
    update();
}

void TintBox::setTintColor(const QColor& color)
{
    m_color = color;
    update();
}

void TintBox::paintEvent(QPaintEvent*)
{
    const QColor base = m_color.isValid() ? m_color : AppColors::of(this).*m_tint;
    QColor fill = base;
    fill.setAlphaF(static_cast<float>(m_fillOpacity));
    QColor outline = base;
    outline.setAlphaF(static_cast<float>(m_outlineOpacity));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_outlineOpacity > 0 ? QPen(outline, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1 px outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace corvane::ui

#include "moc_tint_box.cpp"
