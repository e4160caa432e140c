#pragma once

#include <QCoroTask>
#include <QString>

namespace corvane::workspace {
class ProjectOperations;
}

namespace corvane::ui {

// Opens a project folder in Terminal ("open -a Terminal <path>"), or else in
// the file manager without creating a missing folder. Any error gives false.
QCoro::Task<bool> launchLocalPath(workspace::ProjectOperations& operations, QString path, bool inTerminal);

} // namespace corvane::ui
