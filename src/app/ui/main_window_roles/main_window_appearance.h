#pragma once

class QWidget;

namespace corvane::ui {

// True when the theme of the last main window built is dark; without a main
// window, when the platform's appearance is.
bool isDarkMode();

// The main window built last (each main window records itself when it is
// built; none once it has gone).
QWidget* lastBuiltMainWindow();
void setLastBuiltMainWindow(QWidget* window);

} // namespace corvane::ui
