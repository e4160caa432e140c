#include "tool_dialog_slots.h"

#include "core/service_registry.h"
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

ToolDialogSlots ToolDialogSlots::defaults()
{
    // The Git dialogs and the Homebrew consent work with the process-wide
    // session and workspace services, looked up when they open.
    ToolDialogSlots dialogs;
    dialogs.brewInstallConfirm = [](QWidget* context) {
        return showBrewInstallConfirmDialog(
            context, core::di().get<workspace::DeveloperWorkspaceService>().developerTools().homebrew());
    };
    dialogs.installTool = &showInstallToolDialog;
    dialogs.gitSetup = [](QWidget* context) {
        return showGitSetupDialog(context, core::di().get<session::AuthSessionService>(),
            core::di().get<workspace::DeveloperWorkspaceService>());
    };
    dialogs.gitlabToken = [](QWidget* context) {
        return showGitlabTokenDialog(context, core::di().get<session::AuthSessionService>(),
            core::di().get<workspace::DeveloperWorkspaceService>());
    };
    dialogs.installTaskDetails = &showInstallTaskDetailDialog;
    dialogs.toolSettings
        = [](ToolSettingsRequest request) -> ModalDialog* { return new ToolSettingsDialog(std::move(request)); };
    return dialogs;
}

} // namespace corvane::ui
