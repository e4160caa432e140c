#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace corvane::ui {

// The indeterminate circular progress indicator: an arc that turns and
// grows and shrinks while the view is shown. The theme's primary colour
// when no colour is set.
class CircularSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit CircularSpinner(int diameter = 28, qreal strokeWidth = 2.5, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    bool isSpinning() const { return m_animation.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_animation;
    QColor m_color;
    int m_diameter;
    qreal m_strokeWidth;
};

} // namespace corvane::ui
