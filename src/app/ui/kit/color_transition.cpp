/*
 * Runs an animation from 0 to 1 whose ticks repaint the view; shown() blends from the start colour
 * to the view's own by that progress, and returns the own colour when idle.
 */
#include "color_transition.h"

#include "ui/theme/color_mix.h"

#include <QWidget>

namespace corvane::ui {

ColorTransition::ColorTransition(QWidget* view, int milliseconds)
    : QObject(view)
{
    m_animation.setDuration(milliseconds);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, view, qOverload<>(&QWidget::update));
    connect(&m_animation, &QVariantAnimation::finished, view, qOverload<>(&QWidget::update));
}

void ColorTransition::startFrom(const QColor& from)
{
    m_from = from;
    // start() has no effect on a running animation, so stopping first is what restarts it from 0.
    m_animation.stop();
    m_animation.start();
}

QColor ColorTransition::shown(const QColor& own) const
{
    if (!isRunning())
        return own;
    return mixColors(m_from, own, m_animation.currentValue().toReal());
}

} // namespace corvane::ui

#include "moc_color_transition.cpp"
