#pragma once

#include <QColor>
#include <QWidget>

namespace corvane::ui {

struct AppColorPalette;

// A placeholder box of the loading skeleton: width x height in its colour,
// with rounded corners. Given a colour of the palette, it follows the
// theme it is shown in.
class ShimmerBox final : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    ShimmerBox(const QColor& color, int width, int height, qreal radius = 6, QWidget* parent = nullptr);
    ShimmerBox(ColorRole role, int width, int height, qreal radius = 6, QWidget* parent = nullptr);

    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    ColorRole m_role = nullptr;
    qreal m_radius;
};

} // namespace corvane::ui
