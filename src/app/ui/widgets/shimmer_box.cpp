#include "shimmer_box.h"

#include <QPainter>

namespace corvane::ui {

ShimmerBox::ShimmerBox(const QColor& color, int width, int height, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_radius(radius)
{
    setFixedSize(width, height);
}

void ShimmerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace corvane::ui
