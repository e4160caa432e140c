/*
 * Paints a fixed-size rounded box, taking its colour at paint time either from the theme's palette
 * or from the value given at construction.
 */
#include "shimmer_box.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

ShimmerBox::ShimmerBox(const QColor& color, int width, int height, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_radius(radius)
{
    setFixedSize(width, height);
}

// The invalid colour passed on stays unused while the role is non-null, because color() asks for
// the role first.
ShimmerBox::ShimmerBox(ColorRole role, int width, int height, qreal radius, QWidget* parent)
    : ShimmerBox(QColor(), width, height, radius, parent)
{
    m_role = role;
}

QColor ShimmerBox::color() const
{
    return m_role ? AppColors::of(this).*m_role : m_color;
}

void ShimmerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace corvane::ui

#include "moc_shimmer_box.cpp"
