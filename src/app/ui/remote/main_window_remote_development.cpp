#include "main_window_remote_development.h"

#include "registry_remote_development_services.h"
#include "remote_development_section.h"
#include "remote_development_section_state.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/service_links.h"
#include "l10n/app_localizations.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/main/main_window_notices.h"
#include "ui/main/main_window_operations.h"
#include "ui/main/section_selection.h"

namespace corvane::ui {

namespace {

// Asks, then opens the web frontend's page for a new project.
QCoro::Task<> openCreateProjectPage(MainWindowOperations* operations)
{
    const l10n::AppLocalizations* texts = findLocalizations(RouteStack::root());
    if (!texts)
        co_return;
    QUrl page;
    try {
        page = core::CorvaneFrontendUrl::projectsCreateUri();
    } catch (...) {
        showMainWindowNotice(core::describeException(std::current_exception()));
        co_return;
    }
    co_await operations->openBrowserPage(texts->local_empty_no_projects_open_body(),
        texts->local_empty_no_projects_cta(), texts->local_empty_no_projects_open_title(), page);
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
    // Until the projects tab's clone flow is in the window, Clone leads to the
    // projects tab, where the project is cloned; then:
    // operations->cloneProject(project).
    callbacks.onCloneProject = [operations](workspace::WorkspaceProject) { return operations->activateProjectsTab(); };
    // With the projects tab in the window:
    // operations->openCreateProjectInCorvane().
    callbacks.onCreateProject = [operations] { core::spawnDetached(openCreateProjectPage(operations)); };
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
