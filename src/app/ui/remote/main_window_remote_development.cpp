#include "main_window_remote_development.h"

#include "registry_remote_development_services.h"
#include "remote_development_section.h"
#include "remote_development_section_state.h"

#include "core/async.h"
#include "ui/main/main_window_operations.h"
#include "ui/main/section_selection.h"

namespace corvane::ui {

namespace {

// The clone flow; the section does not use its outcome.
QCoro::Task<> cloneProject(MainWindowOperations* operations, workspace::WorkspaceProject project)
{
    co_await operations->cloneProject(std::move(project));
}

} // namespace

QWidget* MainWindowRemoteDevelopment::buildSection(
    MainWindowOperations& window, const workspace::DeveloperWorkspaceSnapshot& snapshot)
{
    // The state lives beside the window's section choice, so a running
    // operation outlasts the pane's rebuilds and ends with the window.
    SectionSelection& sections = window.sections();
    auto* state = sections.findChild<RemoteDevelopmentSectionState*>(QString(), Qt::FindDirectChildrenOnly);
    if (!state)
        state = new RemoteDevelopmentSectionState(
            std::make_shared<RegistryRemoteDevelopmentServices>(), callbacks(window), &sections);
    return new RemoteDevelopmentSection(*state, snapshot);
}

RemoteDevelopmentSectionCallbacks MainWindowRemoteDevelopment::callbacks(MainWindowOperations& window)
{
    // The section calls these only while it exists, and it ends with the
    // window.
    MainWindowOperations* operations = &window;
    RemoteDevelopmentSectionCallbacks callbacks;
    callbacks.onRefresh
        = [operations] { return operations->restartWorkspaceSnapshot({ .quiet = true, .refreshToolsOnly = true }); };
    callbacks.onCloneProject
        = [operations](workspace::WorkspaceProject project) { return cloneProject(operations, std::move(project)); };
    callbacks.onCreateProject = [operations] { core::spawnDetached(operations->openCreateProjectInCorvane()); };
    callbacks.onShowMissingTools
        = [operations](workspace::WorkspaceProject project, QList<workspace::DeveloperToolStatus> tools) {
              return operations->showRemoteDevelopmentMissingTools(std::move(project), std::move(tools));
          };
    callbacks.onShowPrerequisitesMissing = [operations](QList<workspace::DeveloperToolStatus> tools) {
        return operations->showRemoteDevelopmentPrerequisitesMissing(std::move(tools));
    };
    callbacks.onOpenUrl
        = [operations](QUrl url, QString label) { return operations->openUrl(std::move(url), std::move(label)); };
    callbacks.onOpenOverview = [operations](QUrl url, QString label) {
        return operations->openRemoteDevelopmentOverview(std::move(url), std::move(label));
    };
    return callbacks;
}

} // namespace corvane::ui
