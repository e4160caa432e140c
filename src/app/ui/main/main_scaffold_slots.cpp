#include "main_scaffold_slots.h"

#include "main_scaffold_placeholders.h"

#include "ui/remote/main_window_remote_development.h"

namespace corvane::ui {

MainScaffoldSlots MainScaffoldSlots::defaults()
{
    MainScaffoldSlots views;
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the tool check view.
    views.toolCheckView = &placeholders::toolCheckView;
    // "Projects tab, project details and the clone flow": the projects tab.
    views.projectsTab = &placeholders::sectionView;
    views.remoteDevelopmentSection = &MainWindowRemoteDevelopment::buildSection;
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the development-setup tab.
    views.devSetupTab = &placeholders::sectionView;
    // "Start-up sequence and the settings screen": the settings content.
    views.settingsContent = &placeholders::settingsContent;
    // "Install queue, install task, install tool, tool settings, Git and
    // confirmation dialogs": the install queue dialog.
    views.installQueueDialog = &placeholders::installQueueDialog;
    // The same work brings the missing developer tools dialog; until then
    // the openers get no answer, which they take as a dismissal.
    views.missingDevToolsDialog = [](MainWindowOperations&, QWidget*, MissingDevToolsRequest)
        -> QCoro::Task<std::optional<MissingDevToolsDialogResult>> { co_return std::nullopt; };
    // "Development-setup tab, tool actions, tool cards and the first-run
    // tool check view": the bottom notifications of finished jobs and the
    // refresh of their tools.
    views.installTaskFinished = [](MainWindowOperations&, std::shared_ptr<workspace::ToolInstallTask>) {};
    return views;
}

} // namespace corvane::ui
