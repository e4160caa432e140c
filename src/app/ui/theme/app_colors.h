#pragma once

#include "app_color_palette.h"
#include "brightness.h"

#include <QColor>

#include <optional>

class QWidget;

namespace corvane::ui {

// The named colours of the brightness in use. Views inside the root view
// take the palette of their theme with of(); code without a view takes
// current(), which follows the brightness the root view last recorded (the
// platform's appearance before that).
class AppColors final {
public:
    AppColors() = delete;

    static const AppColorPalette& current();
    static const AppColorPalette& of(const QWidget* context);

    // The brightness of the theme around a view: the nearest themed ancestor
    // (the root view, or a main window with its own theme); current() when
    // there is none.
    static Brightness brightnessOf(const QWidget* context);
    static void setThemeBrightness(QWidget* themedRoot, Brightness brightness);

    // The process-wide record of the theme brightness in use.
    static void recordBrightness(Brightness brightness);
    static std::optional<Brightness> recordedBrightness();
    static void clearRecordedBrightnessForTesting();

    static QColor background() { return current().background; }
    static QColor surface() { return current().surface; }
    static QColor surfaceMuted() { return current().surfaceMuted; }
    static QColor panel() { return current().panel; }
    static QColor primary() { return current().primary; }
    static QColor primarySoft() { return current().primarySoft; }
    static QColor accent() { return current().accent; }
    static QColor textPrimary() { return current().textPrimary; }
    static QColor textSecondary() { return current().textSecondary; }
    static QColor border() { return current().border; }
    static QColor success() { return current().success; }
    static QColor warning() { return current().warning; }
    static QColor danger() { return current().danger; }
};

} // namespace corvane::ui
