/*
 * Remembers the last main window without owning it and answers the dark-mode question from it or,
 * failing that, from the system.
 */
#include "main_window_appearance.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/system_appearance.h"

#include <QPointer>
#include <QWidget>

namespace corvane::ui {

namespace {

// The QPointer becomes null when the window is destroyed, which gives isDarkMode() its fallback.
QPointer<QWidget>& lastBuilt()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

bool isDarkMode()
{
    if (QWidget* window = lastBuilt())
        return AppColors::brightnessOf(window) == Brightness::dark;
    return SystemAppearance::brightness() == Brightness::dark;
}

QWidget* lastBuiltMainWindow()
{
    return lastBuilt();
}

void setLastBuiltMainWindow(QWidget* window)
{
    lastBuilt() = window;
}

} // namespace corvane::ui
