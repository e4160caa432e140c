#include "system_appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace corvane::ui {

Brightness SystemAppearance::brightness()
{
    // The desktop's palette follows its appearance: a window colour darker
    // than its text means a dark appearance.
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
        ? Brightness::dark
        : Brightness::light;
}

} // namespace corvane::ui
