#pragma once

#include "ui/theme/app_color_palette.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace corvane::ui {

// The 34 px forms at the foot of a tool card: a rounded surface with a
// glyph and a one-line label centred on it. The label is cut with an
// ellipsis before the glyph is pushed out. Colours are computed from the
// theme whenever it paints, so they follow it. Not clickable, it takes no
// clicks and no focus.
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
    QColor fillColor() const;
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
};

} // namespace corvane::ui
