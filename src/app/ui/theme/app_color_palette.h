#pragma once

#include "brightness.h"

#include <QColor>

namespace corvane::ui {

// The named colours of one brightness. There is one constant palette
// for light and one for dark; views take them through AppColors.
struct AppColorPalette final {
    QColor background; // window background behind every screen
    QColor surface; // cards, dialogs, outlined-button fill
    QColor sidebar; // the main window's sidebar, bottom-notice background
    QColor surfaceMuted; // muted surfaces, unselected switch track
    QColor panel;
    QColor primary; // filled buttons, text buttons, selected switch track
    QColor accent;
    QColor tertiary;
    QColor primarySoft;
    QColor textPrimary;
    QColor textSecondary; // also the unselected switch thumb
    QColor caption; // the app name under the brand lockup
    QColor border; // borders, outlines, dividers
    QColor borderStrong; // border of a highlighted card
    QColor success;
    QColor warning;
    QColor danger;

    static const AppColorPalette& light();
    static const AppColorPalette& dark();
    static const AppColorPalette& of(Brightness brightness);
};

} // namespace corvane::ui
