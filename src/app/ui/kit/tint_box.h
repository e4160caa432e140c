#pragma once

#include "ui/theme/app_color_palette.h"

#include <QWidget>

namespace corvane::ui {

// A rounded box tinted with one palette colour: its fill and its outline are
// that colour at their own opacities (a warning box: 10 % fill, 40 %
// outline). It follows the theme.
class TintBox : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    TintBox(ColorRole tint, qreal fillOpacity, qreal outlineOpacity, qreal radius, QWidget* parent = nullptr);

    void setTint(ColorRole tint);
    ColorRole tint() const { return m_tint; }
    // A colour of its own in place of the palette's.
    void setTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRole m_tint;
    QColor m_color;
    qreal m_fillOpacity;
    qreal m_outlineOpacity;
    qreal m_radius;
};

} // namespace corvane::ui
