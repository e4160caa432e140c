#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>

class QWidget;

namespace corvane::ui {

// A colour change of a view that is built anew on every change: the new view
// starts from the colour the view it replaces showed and moves to its own
// colour, repainting as it goes. The own colour is asked for at paint time,
// so it follows the theme.
class ColorTransition final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultMs = 200;

    explicit ColorTransition(QWidget* view, int milliseconds = defaultMs);

    // Moves from the given colour to the view's own one from now on.
    void startFrom(const QColor& from);
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    // The colour to paint now, on the way to the given own colour.
    QColor shown(const QColor& own) const;

private:
    QVariantAnimation m_animation;
    QColor m_from;
};

} // namespace corvane::ui
