/*
 * Assembles the default set of view and dialog factories for the main window. A factory receives
 * the window's roles when its view is wanted, creates the view and connects its callbacks to
 * navigation, context or tools. Callbacks with nothing to hand back start their work through
 * core::spawnDetached; the others return the result of the call.
 */
#include "main_scaffold_slots.h"

#include "main_window_context.h"
#include "main_window_navigation.h"
#include "main_window_roles.h"
#include "main_window_tools.h"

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
    views.toolCheckView = [](const MainWindowRoles& window) -> QWidget* {
        // Captures the address of the navigation object rather than the roles reference, because
        // the callback runs after this factory has returned. The navigation object must outlive
        // the view.
        MainWindowNavigation* navigation = &window.navigation;
        return new ToolCheckView(ToolCheckView::workspaceInspection(), window.context.sessionGitIdentity(),
            [navigation](QList<workspace::DeveloperToolStatus> tools) {
                core::spawnDetached(navigation->completeToolCheckWithGit(std::move(tools)));
            });
    };
    // These builders are assigned directly, as they need no wiring here.
    views.projectsTab = &buildProjectsTab;
    views.remoteDevelopmentSection = &MainWindowRemoteDevelopment::buildSection;
    views.devSetupTab = &DevSetupTab::build;
    // The settings content, with the window's logout, organization switcher
    // and a full reload of the snapshot after a new workspace folder.
    views.settingsContent = [](const MainWindowRoles& window) -> QWidget* {
        // Pointers again, for callbacks that run later; both objects have to outlive the settings
        // view.
        MainWindowNavigation* navigation = &window.navigation;
        MainWindowContext* context = &window.context;
        // Logout and the organization switcher return what navigation gives them, while the reload
        // is detached and its outcome does not reach the view.
        return new SettingsContent([navigation] { return navigation->logout(); },
            [navigation] { return navigation->showOrganizationSwitcher(); },
            [context] { core::spawnDetached(context->restartWorkspaceSnapshot({})); });
    };
    views.installQueueDialog = [](const MainWindowRoles& window, QWidget* context) {
        // The details callback runs while the dialog is in use, after this factory has returned,
        // so it keeps a pointer to the tools.
        MainWindowTools* tools = &window.tools;
        return showInstallQueueDialog(
            context, window.context.installQueue(), [tools](std::shared_ptr<workspace::ToolInstallTask> task) {
                core::spawnDetached(tools->openInstallTaskDetails(std::move(task)));
            });
    };
    views.missingDevToolsDialog = [](const MainWindowRoles&, QWidget* context, MissingDevToolsRequest request) {
        return showMissingDevToolsDialog(context, std::move(request));
    };
    views.installTaskFinished = [](const MainWindowRoles& window, std::shared_ptr<workspace::ToolInstallTask> task) {
        // Uses the roles directly, as no callback is left behind after the call.
        window.tools.handleInstallTaskFinished(std::move(task));
    };
    views.toolDialogs = ToolDialogSlots::defaults();
    return views;
}

} // namespace corvane::ui
