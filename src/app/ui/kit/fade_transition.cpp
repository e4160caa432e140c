#include "fade_transition.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace corvane::ui {

void FadeTransition::fadeIn(QWidget* widget, int milliseconds)
{
    if (milliseconds <= 0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(milliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The effect costs an off-screen pass on every paint: drop it once the
    // page is fully shown.
    QPointer<QWidget> guarded(widget);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [guarded, effect] {
        if (guarded && guarded->graphicsEffect() == effect)
            guarded->setGraphicsEffect(nullptr);
    });
    animation->start();
}

} // namespace corvane::ui
