#pragma once

#include <QString>

namespace corvane::ui {

// The plain transient notice of the main window (hints and failures of one
// action) in the root notice area; nothing before the root view exists.
void showMainWindowNotice(const QString& text);

} // namespace corvane::ui
