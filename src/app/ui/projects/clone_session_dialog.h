#pragma once

#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace corvane::ui {

// Shows a running clone session in the install tool dialog, which a click
// outside does not close; true only when the session succeeded.
QCoro::Task<bool> showCloneSessionDialog(QWidget* context, QString title, workspace::ToolInstallSession session);

} // namespace corvane::ui
