#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace corvane::ui {

class MainWindowServices;

// Opens a project folder in Terminal ("open -a Terminal <path>"), or else in
// the file manager without creating a missing folder. Any error gives false.
QCoro::Task<bool> launchLocalPath(std::shared_ptr<MainWindowServices> services, QString path, bool inTerminal);

} // namespace corvane::ui
