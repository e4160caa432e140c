#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::ui {

// Qt's own folder dialog, window-modal over the active window: the desktop's
// native chooser where the platform theme offers one (the desktop portal on
// Linux), else Qt's widget dialog. It opens without a nested event loop and
// answers the chosen folder, or none when the user cancelled or the window
// went away.
QCoro::Task<std::optional<QString>> chooseFolderWithDialog(QString initialPath, QString prompt);

} // namespace corvane::ui
