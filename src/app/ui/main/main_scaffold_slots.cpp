#include "main_scaffold_slots.h"

#include "main_scaffold_placeholders.h"
#include "main_window_operations.h"

#include "core/async.h"
#include "ui/settings/settings_content.h"

#include "ui/dialogs/missing_dev_tools_dialog.h"
#include "ui/projects/projects_tab.h"

namespace corvane::ui {

MainScaffoldSlots MainScaffoldSlots::defaults()
{
    MainScaffoldSlots views;
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the tool check view.
    views.toolCheckView = &placeholders::toolCheckView;
    views.projectsTab = &buildProjectsTab;
    // "Remote-development section, card and remote project cards".
    views.remoteDevelopmentSection = &placeholders::sectionView;
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the development-setup tab.
    views.devSetupTab = &placeholders::sectionView;
    // The settings content, with the window's logout, organization switcher
    // and a full reload of the snapshot after a new workspace folder.
    views.settingsContent = [](MainWindowOperations& window) -> QWidget* {
        MainWindowOperations* operations = &window;
        return new SettingsContent([operations] { return operations->logout(); },
            [operations] { return operations->showOrganizationSwitcher(); },
            [operations] { core::spawnDetached(operations->restartWorkspaceSnapshot({})); });
    };
    // "Install queue, install task, install tool, tool settings, Git and
    // confirmation dialogs": the install queue dialog.
    views.installQueueDialog = &placeholders::installQueueDialog;
    views.missingDevToolsDialog = [](MainWindowOperations&, QWidget* context, MissingDevToolsRequest request) {
        return showMissingDevToolsDialog(context, std::move(request));
    };
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the bottom notifications of finished jobs and the
    // refresh of their tools.
    views.installTaskFinished = [](MainWindowOperations&, std::shared_ptr<workspace::ToolInstallTask>) {};
    return views;
}

} // namespace corvane::ui
