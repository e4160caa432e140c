#pragma once

#include <QColor>
#include <QWidget>

namespace corvane::ui {

// A placeholder box of the loading skeleton: width x height in its colour,
// with rounded corners.
class ShimmerBox final : public QWidget {
    Q_OBJECT
public:
    ShimmerBox(const QColor& color, int width, int height, qreal radius = 6, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    qreal m_radius;
};

} // namespace corvane::ui
