#include "main_scaffold_slots.h"

#include "main_window_operations.h"

#include "core/async.h"
#include "ui/devsetup/dev_setup_tab.h"
#include "ui/devsetup/tool_check_view.h"
#include "ui/dialogs/install_queue_dialog.h"
#include "ui/dialogs/missing_dev_tools_dialog.h"
#include "ui/projects/projects_tab.h"
#include "ui/remote/main_window_remote_development.h"
#include "ui/settings/settings_content.h"

namespace corvane::ui {

MainScaffoldSlots MainScaffoldSlots::defaults()
{
    MainScaffoldSlots views;
    views.toolCheckView = [](MainWindowOperations& window) -> QWidget* {
        MainWindowOperations* operations = &window;
        return new ToolCheckView(ToolCheckView::workspaceInspection(), window.sessionGitIdentity(),
            [operations](QList<workspace::DeveloperToolStatus> tools) {
                core::spawnDetached(operations->completeToolCheckWithGit(std::move(tools)));
            });
    };
    views.projectsTab = &buildProjectsTab;
    views.remoteDevelopmentSection = &MainWindowRemoteDevelopment::buildSection;
    views.devSetupTab = &DevSetupTab::build;
    // The settings content, with the window's logout, organization switcher
    // and a full reload of the snapshot after a new workspace folder.
    views.settingsContent = [](MainWindowOperations& window) -> QWidget* {
        MainWindowOperations* operations = &window;
        return new SettingsContent([operations] { return operations->logout(); },
            [operations] { return operations->showOrganizationSwitcher(); },
            [operations] { core::spawnDetached(operations->restartWorkspaceSnapshot({})); });
    };
    views.installQueueDialog = [](MainWindowOperations& window, QWidget* context) {
        MainWindowOperations* operations = &window;
        return showInstallQueueDialog(
            context, window.installQueue(), [operations](std::shared_ptr<workspace::ToolInstallTask> task) {
                core::spawnDetached(operations->openInstallTaskDetails(std::move(task)));
            });
    };
    views.missingDevToolsDialog = [](MainWindowOperations&, QWidget* context, MissingDevToolsRequest request) {
        return showMissingDevToolsDialog(context, std::move(request));
    };
    views.installTaskFinished = [](MainWindowOperations& window, std::shared_ptr<workspace::ToolInstallTask> task) {
        window.handleInstallTaskFinished(std::move(task));
    };
    views.toolDialogs = ToolDialogSlots::defaults();
    return views;
}

} // namespace corvane::ui
