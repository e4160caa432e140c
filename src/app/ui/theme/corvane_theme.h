#pragma once

#include "app_color_palette.h"
#include "brightness.h"

#include <QPalette>
#include <QString>

class QWidget;

namespace corvane::ui {

// The app's look for one brightness: a widget palette and a style sheet
// with the rules for buttons, dialogs, notices, text fields and scroll areas.
// Buttons pick their kind through ButtonVariant (kit/button_variant.h).
class CorvaneTheme final {
public:
    CorvaneTheme() = delete;

    static QPalette palette(const AppColorPalette& colors);
    static QString styleSheet(const AppColorPalette& colors);

    // Puts the theme of that brightness on a root widget and everything in it.
    static void apply(QWidget* root, Brightness brightness);

    // The colour as a style-sheet value.
    static QString css(const QColor& color);

    // The label and icon colour of a filled button: white on the primary
    // fill; on the muted fill of a disabled (or busy) button the main text
    // colour, which stays readable there in both brightnesses.
    static QColor filledButtonContent(const AppColorPalette& colors, bool enabled);
};

} // namespace corvane::ui
