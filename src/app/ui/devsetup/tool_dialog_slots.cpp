/*
 * Binds the dialog slots to the app's services, so callers pass only a context and what belongs to
 * the single call. Most slots forward to a function that shows the dialog and answers through a
 * task; the settings slot only constructs its dialog.
 */
#include "tool_dialog_slots.h"

#include "session/auth_session_service.h"
#include "ui/dialogs/brew_install_confirm_dialog.h"
#include "ui/dialogs/git_setup_dialog.h"
#include "ui/dialogs/gitlab_token_dialog.h"
#include "ui/dialogs/install_task_detail_dialog.h"
#include "ui/dialogs/install_tool_dialog.h"
#include "ui/dialogs/tool_settings_dialog.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/tools/developer_tools.h"

namespace corvane::ui {

ToolDialogSlots ToolDialogSlots::app(session::AuthSessionService& session,
    workspace::DeveloperWorkspaceService& workspace, debug_report::SupportDebugService& support)
{
    ToolDialogSlots dialogs;
    // The closures copy these pointers and can therefore outlive this call, but not the services
    // themselves.
    session::AuthSessionService* sessionService = &session;
    workspace::DeveloperWorkspaceService* workspaceService = &workspace;
    debug_report::SupportDebugService* supportService = &support;
    // Homebrew is fetched from the service each time the dialog is asked for, not once when the
    // slots are filled.
    dialogs.brewInstallConfirm = [workspaceService](QWidget* context) {
        return showBrewInstallConfirmDialog(context, workspaceService->developerTools().homebrew());
    };
    dialogs.installTool = &showInstallToolDialog;
    dialogs.gitSetup = [sessionService, workspaceService](QWidget* context) {
        return showGitSetupDialog(context, *sessionService, *workspaceService);
    };
    dialogs.gitlabToken = [sessionService, workspaceService](QWidget* context) {
        return showGitlabTokenDialog(context, *sessionService, *workspaceService);
    };
    dialogs.installTaskDetails = [supportService](QWidget* context, std::shared_ptr<workspace::ToolInstallTask> task,
                                     workspace::ToolInstallQueueService& queue) {
        return showInstallTaskDetailDialog(context, std::move(task), queue, *supportService);
    };
    // Takes no context view, unlike the other slots, because opening the dialog is left to the
    // caller.
    dialogs.toolSettings
        = [](ToolSettingsRequest request) -> ModalDialog* { return new ToolSettingsDialog(std::move(request)); };
    return dialogs;
}

} // namespace corvane::ui
