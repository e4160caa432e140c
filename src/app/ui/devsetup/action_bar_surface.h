#pragma once

#include "ui/theme/app_color_palette.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace corvane::ui {

class ColorTransition;

// The forms at the foot of a tool card: a rounded surface with a glyph and
// its label centred on it, 34 px high for a label on one line. A label too
// long for one line wraps at its words onto up to three lines, a size
// smaller, and the surface grows with it; only what still does not fit is
// cut with an ellipsis, and the glyph is never pushed out. Colours are computed from the
// theme whenever it paints, so they follow it. Not clickable, it takes no
// clicks and no focus. The button form's fill can move over from the colour
// the surface it replaces showed.
class ActionBarSurface final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 34;
    static constexpr int maximumLabelLines = 3;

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
    // The label as drawn at that width of the surface, line by line.
    QStringList labelLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the label is too long for one line at that width.
    bool wrapsAt(int width) const;

    QString m_glyph;
    Colors m_ink;
    Colors m_fill;
    bool m_clickable;
    ColorTransition* m_fillTransition;
};

} // namespace corvane::ui
