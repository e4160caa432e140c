#pragma once

#include "ui/dialogs/tool_settings_request.h"

#include "ui/dialogs/brew_install_consent.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::debug_report {
class SupportDebugService;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
class ToolInstallQueueService;
class ToolInstallTask;
} // namespace corvane::workspace

namespace corvane::ui {

class ModalDialog;

// The dialogs the main window's tool actions open. Each opens over the
// context view's route stack and answers when it has closed. app() gives
// the app's dialogs (ui/dialogs) on the app's services; tests put their own
// in.
struct ToolDialogSlots {
    // The Homebrew consent; none after a tap outside.
    std::function<QCoro::Task<std::optional<BrewInstallConsent>>(QWidget* context)> brewInstallConfirm;
    // A long operation's progress under a title; true when it succeeded.
    std::function<QCoro::Task<bool>(QWidget* context, QString title, workspace::ToolInstallSession session)>
        installTool;
    // The Git set-up dialog (identity and token state).
    std::function<QCoro::Task<>(QWidget* context)> gitSetup;
    // The Git-token dialog: true through its close button, none after a tap
    // outside.
    std::function<QCoro::Task<std::optional<bool>>(QWidget* context)> gitlabToken;
    // The details of one install job.
    std::function<QCoro::Task<>(
        QWidget* context, std::shared_ptr<workspace::ToolInstallTask> task, workspace::ToolInstallQueueService& queue)>
        installTaskDetails;
    // The tool settings dialog, built but not opened: the opener opens it,
    // and closes it itself before a configure target or a removal.
    std::function<ModalDialog*(ToolSettingsRequest request)> toolSettings;

    // The services outlive every dialog.
    static ToolDialogSlots app(session::AuthSessionService& session, workspace::DeveloperWorkspaceService& workspace,
        debug_report::SupportDebugService& support);
};

} // namespace corvane::ui
