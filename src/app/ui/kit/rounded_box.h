#pragma once

#include "ui/theme/app_color_palette.h"

#include <QWidget>

namespace corvane::ui {

// A rounded box in palette colours (fill and outline, each optional) behind
// the views of its layout.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    explicit RoundedBox(ColorRole fill, qreal radius, QWidget* parent = nullptr);

    void setFill(ColorRole role);
    void setOutline(ColorRole role, qreal opacity = 1.0);

    // Paints such a tile over the whole widget.
    static void paintTile(QWidget* widget, ColorRole fill, ColorRole outline, qreal outlineOpacity, qreal radius);
    // The same in given colours; an invalid colour paints nothing.
    static void paintTile(QWidget* widget, const QColor& fill, const QColor& outline, qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRole m_fill;
    ColorRole m_outline = nullptr;
    qreal m_outlineOpacity = 1.0;
    qreal m_radius;
};

} // namespace corvane::ui
