#include "clone_session_dialog.h"

namespace corvane::ui {

QCoro::Task<bool> showCloneSessionDialog(QWidget* context, QString title, workspace::ToolInstallSession session)
{
    // Stand-in until the install tool dialog lands ("Install queue, install
    // task, install tool, tool settings, Git and confirmation dialogs"):
    //   co_return co_await showInstallToolDialog(context, title, session);
    // Until then the session runs without a view and only its outcome counts.
    Q_UNUSED(context)
    Q_UNUSED(title)
    const workspace::DeveloperToolInstallState outcome = co_await session.outcome();
    co_return outcome == workspace::DeveloperToolInstallState::success;
}

} // namespace corvane::ui
