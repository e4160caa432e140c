#pragma once

#include "ui/theme/app_color_palette.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace corvane::ui {

class ColorTransition;

// The 34 px forms at the foot of a tool card: a rounded surface with a
// glyph and a one-line label centred on it. The label is cut with an
// ellipsis before the glyph is pushed out. Colours are computed from the
// theme whenever it paints, so they follow it. Not clickable, it takes no
// clicks and no focus. The button form's fill can move over from the colour
// the surface it replaces showed.
class ActionBarSurface final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 34;

    // The colours for the theme around the view.
    using Colors = std::function<QColor(const AppColorPalette& palette)>;

    ActionBarSurface(
        const QString& glyph, const QString& label, Colors ink, Colors fill, bool clickable, QWidget* parent = nullptr);

    const QString& glyph() const { return m_glyph; }
    bool isClickable() const { return m_clickable; }
    QColor inkColor() const;
    // The theme's fill; shownFillColor() is the one painted now, on the way
    // there after fadeFillFrom() (which does nothing from the same colour).
    QColor fillColor() const;
    QColor shownFillColor() const;
    void fadeFillFrom(const QColor& from);
    // The width of glyph and label with the padding, for the pill form.
    int naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    Colors m_ink;
    Colors m_fill;
    bool m_clickable;
    ColorTransition* m_fillTransition;
};

} // namespace corvane::ui
