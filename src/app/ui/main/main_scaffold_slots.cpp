#include "main_scaffold_slots.h"

#include "main_scaffold_placeholders.h"

#include "main_window_operations.h"

#include "ui/dialogs/install_queue_dialog.h"
#include "ui/dialogs/missing_dev_tools_dialog.h"

namespace corvane::ui {

MainScaffoldSlots MainScaffoldSlots::defaults()
{
    MainScaffoldSlots views;
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the tool check view.
    views.toolCheckView = &placeholders::toolCheckView;
    // "Projects tab, project details and the clone flow": the projects tab.
    views.projectsTab = &placeholders::sectionView;
    // "Remote-development section, card and remote project cards".
    views.remoteDevelopmentSection = &placeholders::sectionView;
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the development-setup tab.
    views.devSetupTab = &placeholders::sectionView;
    // "Start-up sequence and the settings screen": the settings content.
    views.settingsContent = &placeholders::settingsContent;
    views.installQueueDialog = [](MainWindowOperations& window, QWidget* context) {
        return showInstallQueueDialog(context, window.installQueue());
    };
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
