/*
 * Connects the remote-development section to the main window. buildSection() finds or creates the
 * one state object below the window's section choice and returns a new view over it. callbacks()
 * wraps the window's roles in functions, which are handed to the state when it is created, so
 * later views share the same ones.
 */
#include "main_window_remote_development.h"

#include "remote_development_section.h"
#include "remote_development_section_state.h"

#include "core/async.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_projects.h"
#include "ui/main_window_roles/main_window_remote_actions.h"
#include "ui/main_window_roles/main_window_roles.h"
#include "ui/main_window_roles/main_window_web_pages.h"
#include "ui/main_window_roles/section_selection.h"

namespace corvane::ui {

namespace {

// The clone flow; the section does not use its outcome.
QCoro::Task<> cloneProject(MainWindowProjects* projects, workspace::WorkspaceProject project)
{
    // The parameter is taken by value, so the coroutine frame owns the project while the flow is
    // suspended.
    co_await projects->cloneProject(std::move(project));
}

} // namespace

QWidget* MainWindowRemoteDevelopment::buildSection(const MainWindowRoles& window,
    const workspace::DeveloperWorkspaceSnapshot& snapshot, std::shared_ptr<RemoteDevelopmentServices> services)
{
    // The state lives beside the window's section choice, so a running
    // operation outlasts the pane's rebuilds and ends with the window.
    SectionSelection& sections = window.context.sections();
    auto* state = sections.findChild<RemoteDevelopmentSectionState*>(QString(), Qt::FindDirectChildrenOnly);
    // Only the first build uses the services and makes the callbacks; later builds leave the
    // services argument unused. The section choice becomes the parent and thereby owns the state.
    if (!state)
        state = new RemoteDevelopmentSectionState(std::move(services), callbacks(window), &sections);
    // The view is new each time and gets the current snapshot, while the state carries over.
    return new RemoteDevelopmentSection(*state, snapshot);
}

RemoteDevelopmentSectionCallbacks MainWindowRemoteDevelopment::callbacks(const MainWindowRoles& window)
{
    // The section calls these only while it exists, and it ends with the
    // window.
    MainWindowContext* context = &window.context;
    // The members of MainWindowRoles are references, so these pointers address the roles
    // themselves and do not need the struct to outlive this call.
    MainWindowProjects* projects = &window.projects;
    MainWindowWebPages* webPages = &window.webPages;
    MainWindowRemoteActions* remote = &window.remoteDevelopment;
    RemoteDevelopmentSectionCallbacks callbacks;
    callbacks.onRefresh
        = [context] { return context->restartWorkspaceSnapshot({ .quiet = true, .refreshToolsOnly = true }); };
    callbacks.onCloneProject
        = [projects](workspace::WorkspaceProject project) { return cloneProject(projects, std::move(project)); };
    // Runs detached, so the section cannot wait for it; the clone callback returns its task
    // instead.
    callbacks.onCreateProject = [projects] { core::spawnDetached(projects->openCreateProjectInCorvane()); };
    callbacks.onShowMissingTools
        = [remote](workspace::WorkspaceProject project, QList<workspace::DeveloperToolStatus> tools) {
              return remote->showRemoteDevelopmentMissingTools(std::move(project), std::move(tools));
          };
    callbacks.onShowPrerequisitesMissing = [remote](QList<workspace::DeveloperToolStatus> tools) {
        return remote->showRemoteDevelopmentPrerequisitesMissing(std::move(tools));
    };
    callbacks.onOpenUrl
        = [webPages](QUrl url, QString label) { return webPages->openUrl(std::move(url), std::move(label)); };
    callbacks.onOpenOverview = [remote](QUrl url, QString label) {
        return remote->openRemoteDevelopmentOverview(std::move(url), std::move(label));
    };
    return callbacks;
}

} // namespace corvane::ui
