/*
 * Builds the concrete sections and dialogs of the main window and wires their callbacks back to
 * the window's roles. Each method takes the roles or the dialog request, passes on what the view
 * needs and hands back the widget or task. The object keeps just the services that views need
 * beyond the roles, and holds no widget it has built.
 */
#include "app_main_window_views.h"

#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_roles.h"
#include "ui/main_window_roles/main_window_tools.h"

#include "core/async.h"
#include "ui/devsetup/dev_setup_tab.h"
#include "ui/devsetup/tool_check_view.h"
#include "ui/dialogs/install_queue_dialog.h"
#include "ui/dialogs/missing_dev_tools_dialog.h"
#include "ui/projects/projects_tab.h"
#include "ui/remote/main_window_remote_development.h"

namespace corvane::ui {

AppMainWindowViews::AppMainWindowViews(workspace::FirstRunToolCheck& toolCheck, SettingsContent::Services settings,
    std::shared_ptr<RemoteDevelopmentServices> remoteDevelopment)
    : m_toolCheck(toolCheck)
    , m_settings(settings)
    , m_remoteDevelopment(std::move(remoteDevelopment))
{
}

QWidget* AppMainWindowViews::toolCheckView(const MainWindowRoles& window)
{
    // The callback runs long after this call, so it captures a pointer to the role by value;
    // capturing the window parameter by reference could dangle. The role itself must outlive the
    // view.
    MainWindowNavigation* navigation = &window.navigation;
    return new ToolCheckView(ToolCheckView::inspectionOf(m_toolCheck), window.context.sessionGitIdentity(),
        [navigation](QList<workspace::DeveloperToolStatus> tools) {
            // The callback returns nothing and cannot await, so the task is detached and finishes
            // on its own.
            core::spawnDetached(navigation->completeToolCheckWithGit(std::move(tools)));
        });
}

QWidget* AppMainWindowViews::projectsTab(const MainWindowRoles& window, const Snapshot& snapshot)
{
    return buildProjectsTab(window, snapshot);
}

QWidget* AppMainWindowViews::remoteDevelopmentSection(const MainWindowRoles& window, const Snapshot& snapshot)
{
    return MainWindowRemoteDevelopment::buildSection(window, snapshot, m_remoteDevelopment);
}

QWidget* AppMainWindowViews::devSetupTab(const MainWindowRoles& window, const Snapshot& snapshot)
{
    return DevSetupTab::build(window, snapshot);
}

QWidget* AppMainWindowViews::settingsContent(const MainWindowRoles& window)
{
    // The window's logout, organization switcher and a full reload of the
    // snapshot after a new workspace folder.
    MainWindowNavigation* navigation = &window.navigation;
    MainWindowContext* context = &window.context;
    // Logout and the organization switcher hand their tasks back to the settings content, while
    // the reload is detached because that callback has no task to return.
    return new SettingsContent(
        m_settings, [navigation] { return navigation->logout(); },
        [navigation] { return navigation->showOrganizationSwitcher(); },
        [context] { core::spawnDetached(context->restartWorkspaceSnapshot({})); });
}

// The returned task is that of the dialog itself. Opening a task's details is detached, so the
// dialog does not wait for it.
QCoro::Task<> AppMainWindowViews::installQueueDialog(const MainWindowRoles& window, QWidget* context)
{
    MainWindowTools* tools = &window.tools;
    return showInstallQueueDialog(
        context, window.context.installQueue(), [tools](std::shared_ptr<workspace::ToolInstallTask> task) {
            core::spawnDetached(tools->openInstallTaskDetails(std::move(task)));
        });
}

// Needs no roles: the request carries all the dialog asks for, and its optional answer goes back
// unchanged, empty or not.
QCoro::Task<std::optional<MissingDevToolsDialogResult>> AppMainWindowViews::missingDevToolsDialog(
    QWidget* context, MissingDevToolsRequest request)
{
    return showMissingDevToolsDialog(context, std::move(request));
}

} // namespace corvane::ui
