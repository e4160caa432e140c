#pragma once

#include "ui/theme/app_color_palette.h"

#include <QAbstractButton>

namespace corvane::ui {

// One click target without hover, highlight or ripple: a rounded tile in
// palette colours (fill and outline, each optional) holding the views of its
// layout. Set checkable, it shows its checked state as the screen sets it;
// a click never toggles it.
class TileButton : public QAbstractButton {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    explicit TileButton(QWidget* parent = nullptr);

    // None: transparent.
    void setFill(ColorRole role);
    // None: no outline. opacity applies to the outline's colour.
    void setOutline(ColorRole role, qreal opacity = 1.0);
    void setRadius(qreal radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    ColorRole m_fill = nullptr;
    ColorRole m_outline = nullptr;
    qreal m_outlineOpacity = 1.0;
    qreal m_radius = 0;
};

} // namespace corvane::ui
