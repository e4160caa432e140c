#pragma once

#include "ui/theme/app_color_palette.h"

class QPushButton;

namespace corvane::ui {

// Gives a themed button (ButtonVariant) a palette colour other than the
// primary one, following the theme: a filled button gets that fill with white
// content, a text or outlined button that text colour. Used for the
// destructive actions (cancel an installation: AppColorPalette::danger).
void setButtonTone(QPushButton* button, QColor AppColorPalette::*tone);

} // namespace corvane::ui
