#pragma once

#include "ui/theme/app_color_palette.h"

#include <QString>

class QPushButton;

namespace corvane::ui {

// The buttons of the remote-development section, in the colours of the
// theme around them at the time they are styled (the section builds them
// anew when the theme changes).
class RemoteDevelopmentButtonStyle final {
public:
    using ColorRole = QColor AppColorPalette::*;

    RemoteDevelopmentButtonStyle() = delete;

    // Filled in a palette colour with a white label and glyph; disabled, the
    // muted surface with the secondary text colour.
    static void filled(QPushButton* button, ColorRole fill, const QString& glyph);
    // The theme's outlined button with a glyph in the text colour.
    static void outlined(QPushButton* button, const QString& glyph);
};

} // namespace corvane::ui
