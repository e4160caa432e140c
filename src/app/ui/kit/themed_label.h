#pragma once

#include "ui/theme/app_color_palette.h"

#include <QFont>
#include <QLabel>

namespace corvane::ui {

// A label of plain text (never rich text, so outside texts show as written)
// in one colour of the app's palette, which follows the theme.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    explicit ThemedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // A label whose text wraps, in a colour of the palette.
    static ThemedLabel* wrapped(const QString& text, ColorRole role = &AppColorPalette::textPrimary);

    // The palette colour of the text; primary text by default.
    void setColorRole(ColorRole role);
    void setFontSpec(int pixelSize, QFont::Weight weight = QFont::Normal);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    ColorRole m_role = &AppColorPalette::textPrimary;
};

// A plain label whose text wraps, in a font of the given size and weight;
// its colour is the caller's.
QLabel* wrappedTextLabel(int pixelSize, QFont::Weight weight, Qt::Alignment alignment = Qt::AlignLeft);

} // namespace corvane::ui
