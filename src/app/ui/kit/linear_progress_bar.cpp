#include "linear_progress_bar.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

LinearProgressBar::LinearProgressBar(int height, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(1400);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void LinearProgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation.start();
}

void LinearProgressBar::hideEvent(QHideEvent* event)
{
    m_animation.stop();
    QWidget::hideEvent(event);
}

void LinearProgressBar::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    QColor track = colors.primary;
    track.setAlphaF(0.18F);
    painter.fillRect(rect(), track);
    // A segment of a third of the width sweeps from the left edge out past
    // the right one.
    const qreal phase = m_animation.currentValue().toReal();
    const qreal segment = width() / 3.0;
    const qreal left = -segment + phase * (width() + segment);
    painter.fillRect(QRectF(left, 0, segment, height()), colors.primary);
}

} // namespace corvane::ui
