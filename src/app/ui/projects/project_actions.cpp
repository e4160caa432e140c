/*
 * Carries out the main window's project actions, mostly as coroutines that wait for dialogs,
 * clones and launches. Opening a project goes through a clone if needed, a tool check, the launch,
 * the mark as opened and a snapshot reload, and ends early when a step fails or is declined. This
 * object can be destroyed during a wait, so a coroutine that still needs it afterwards holds a
 * QPointer to it and tests that first. The details dialog receives callbacks that start these same
 * coroutines detached.
 */
#include "project_actions.h"

#include "launcher_definitions.h"
#include "local_path_launch.h"
#include "project_clone_flow.h"
#include "project_details_dialog.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "core/service_links.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "session/auth_session_service.h"
#include "ui/kit/localized.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_notices.h"
#include "ui/main_window_roles/main_window_web_pages.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/widgets/project_icons.h"
#include "workspace/models/workspace_project_gitlab_urls.h"
#include "workspace/requirements/project_tool_requirements.h"
#include "workspace/service/project_operations.h"

#include <QClipboard>
#include <QGuiApplication>

namespace corvane::ui {

using workspace::WorkspaceProject;

namespace {

// The details dialog's clone: its result is not used.
QCoro::Task<> cloneOnly(ProjectActions& actions, WorkspaceProject project)
{
    // The project is held by value, so the coroutine keeps its own copy after the button callback
    // that started it has returned.
    co_await actions.cloneProject(std::move(project));
}

} // namespace

// The references are kept but not owned, so what they refer to must outlive this object. The clone
// flow is a child and is destroyed with it.
ProjectActions::ProjectActions(MainWindowContext& window, MainWindowNavigation& navigation,
    MainWindowWebPages& webPages, QWidget* view, workspace::ProjectOperations& operations, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_navigation(navigation)
    , m_webPages(webPages)
    , m_view(view)
    , m_operations(operations)
    , m_cloneFlow(new ProjectCloneFlow(window, navigation, webPages, view, operations, this))
{
}

workspace::ProjectLaunchToolOption ProjectActions::defaultProjectToolOption()
{
    return m_operations.defaultProjectToolOption();
}

QCoro::Task<bool> ProjectActions::cloneProject(WorkspaceProject project)
{
    // No member is used after the wait, so no QPointer is needed here. The flow gives false at
    // once when a clone of the same project is already running.
    co_return co_await m_cloneFlow->cloneProject(std::move(project));
}

WorkspaceProject ProjectActions::latestProjectFromSnapshot(const Snapshot& snapshot, const WorkspaceProject& project)
{
    // The first match by id wins. A project that has dropped out of the snapshot comes back as the
    // caller passed it, possibly with older data.
    for (const WorkspaceProject& candidate : snapshot.projects()) {
        if (candidate.id() == project.id())
            return candidate;
    }
    return project;
}

bool ProjectActions::launcherToolMissing(const Snapshot& snapshot, const QString& launchId)
{
    const std::optional<workspace::DeveloperToolStatus> tool = snapshot.toolByExecutable(launchId);
    return !tool || (!tool->installed() && !tool->hasUpdateAvailable());
}

QCoro::Task<> ProjectActions::openProjectTool(QString toolName, QString launchId, WorkspaceProject project)
{
    QPointer<ProjectActions> self(this);
    workspace::ProjectOperations& operations = m_operations;
    // The tool checks below need a snapshot, so without one the request ends here and nothing is
    // launched.
    std::optional<Snapshot> snapshot = m_window.workspace().snapshot();
    if (!snapshot)
        co_return;

    // Not on disk: the clone comes first, then the project as reloaded.
    if (ProjectCloneFlow::projectNeedsClone(project)) {
        // False covers a declined, failed or already running clone; each of them also ends the
        // opening.
        const bool cloned = co_await cloneProject(project);
        if (!self || !cloned)
            co_return;
        // The clone flow reloads the workspace before it reports success, so the snapshot taken
        // above is out of date. The checks and the launch path below must use the new one.
        snapshot = m_window.workspace().snapshot();
        if (!snapshot)
            co_return;
        project = latestProjectFromSnapshot(*snapshot, project);
    }

    const bool launcherMissing = launcherToolMissing(*snapshot, launchId);
    const QList<workspace::DeveloperToolStatus> missing
        = workspace::ProjectToolRequirements::missingToolsForProject(*snapshot, project);
    // One dialog covers both reasons. If only the launcher is missing, the tool list stays empty
    // and just the label is set; if nothing is missing, the user is not asked.
    if (!missing.isEmpty() || launcherMissing) {
        MissingDevToolsRequest request;
        request.tools = missing;
        if (launcherMissing)
            request.launchToolLabel = toolName;
        const std::optional<MissingDevToolsDialogResult> answer
            = co_await m_navigation.showMissingDevToolsDialog(std::move(request));
        if (!self)
            co_return;
        // Choosing the developer setup leads there and gives up this launch; the user has to open
        // the project again afterwards.
        if (answer == MissingDevToolsDialogResult::openDevSetup) {
            co_await m_navigation.activateDevSetupTab(project.id());
            co_return;
        }
        // An empty answer also differs from proceedAnyway, so a dialog closed without a choice
        // launches nothing.
        if (answer != MissingDevToolsDialogResult::proceedAnyway)
            co_return;
    }

    QCoro::Task<bool> launch = operations.launchToolForProject(launchId, project.localPath());
    const bool launched = co_await std::move(launch);
    if (!self)
        co_return;
    if (!launched) {
        if (const l10n::AppLocalizations* texts = findLocalizations(m_view))
            showNotice(texts->local_snackbar_open_failed(toolName));
        co_return;
    }
    // Reached only after a successful launch, and done before the reload so that the new snapshot
    // is taken with the opening already recorded.
    co_await operations.markProjectOpened(project.id());
    if (!self)
        co_return;
    // Quietly, with the tools kept: the project moves to "Today".
    const SnapshotReloadOptions quietReuse { .quiet = true, .reuseTools = true };
    co_await m_window.restartWorkspaceSnapshot(quietReuse);
}

QCoro::Task<> ProjectActions::openProjectWithDefaultTool(
    workspace::ProjectLaunchToolOption defaultTool, WorkspaceProject project)
{
    QString name = defaultTool.label();
    QString launchId = defaultTool.executable();
    // Looks for the offered launcher with the default tool's id. On a match only the name really
    // changes, as the ids are equal; without one the option's own label and id are used.
    for (const ProjectToolState& tool : LauncherDefinitions::offeredTools()) {
        if (tool.launchId == defaultTool.executable()) {
            name = tool.name;
            launchId = tool.launchId;
            break;
        }
    }
    co_await openProjectTool(std::move(name), std::move(launchId), std::move(project));
}

QCoro::Task<> ProjectActions::openLocalProjectOverviewDetails(WorkspaceProject project)
{
    // The links: the Git group from the Git server's public settings, the
    // project in the web frontend. Either is left out when its address is
    // not known.
    QString gitWebOrigin;
    try {
        gitWebOrigin = m_operations.gitlabPublicConfig().webOrigin();
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] The Git server's address is not known"), std::current_exception());
    }
    std::optional<QString> corvaneLink;
    try {
        corvaneLink
            = workspace::WorkspaceProjectGitlabUrls::corvaneDashboardUrl(project, core::CorvaneFrontendUrl::baseUrl());
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] The web frontend's address is not configured"), std::current_exception());
    }
    const std::optional<QString> gitGroupLink
        = workspace::WorkspaceProjectGitlabUrls::gitlabOrganizationDashboardUrl(project, gitWebOrigin);

    const session::AuthSessionService& session = m_window.session();
    ProjectDetailsContent content { project, projectIconUrlForProject(session, project.id(), session.projects()),
        LauncherDefinitions::offeredTools() };

    // The dialog's buttons act on this window only while it exists.
    QPointer<ProjectActions> self(this);
    // Turns a function that takes ProjectActions into a callback without parameters. The pointer
    // is tested at each press, not when the dialog opens, so a press after this object is gone
    // does nothing.
    auto onWindow = [self](std::function<void(ProjectActions&)> act) {
        return [self, act = std::move(act)] {
            if (self)
                act(*self);
        };
    };
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return;
    // The callbacks capture copies, never references to locals, because the dialog stays open
    // after this coroutine has ended.
    const QString path = project.localPath();
    ProjectDetailsActions actions;
    actions.clone = onWindow([project](ProjectActions& self) { core::spawnDetached(cloneOnly(self, project)); });
    actions.openInFileManager
        = onWindow([path](ProjectActions& self) { core::spawnDetached(self.openInFileManager(path)); });
    actions.openInTerminal = onWindow([path](ProjectActions& self) { core::spawnDetached(self.openInTerminal(path)); });
    actions.copyPath
        = onWindow([path, label = texts->local_project_path_label()](ProjectActions& self) { self.copy(path, label); });
    if (corvaneLink) {
        actions.openInCorvane
            = onWindow([link = *corvaneLink, label = texts->local_action_open_in_corvane()](
                           ProjectActions& self) { core::spawnDetached(self.m_webPages.openUrl(QUrl(link), label)); });
    }
    // onWindow fits only callbacks without parameters, so the two that receive a tool or a
    // repository test self themselves.
    actions.openWith = [self, project](const ProjectToolState& tool) {
        if (self)
            core::spawnDetached(self->openProjectTool(tool.name, tool.launchId, project));
    };
    // The address depends on the repository pressed, so it is built at each press; if there is
    // none, the press does nothing.
    actions.openRepository = [self, project, gitWebOrigin](const workspace::WorkspaceRepository& repository) {
        const std::optional<QString> link = workspace::WorkspaceProjectGitlabUrls::gitlabRepositoryBrowserUrl(
            project, gitWebOrigin, repository.name());
        if (self && link)
            core::spawnDetached(self->m_webPages.openUrl(QUrl(*link), repository.name()));
    };
    if (gitGroupLink) {
        actions.openGitlab = onWindow([link = *gitGroupLink](ProjectActions& self) {
            core::spawnDetached(self.m_webPages.openUrl(QUrl(link), QStringLiteral("GitLab")));
        });
    }
    // m_view is a QPointer and reads as null once the view is destroyed; no dialog is opened then.
    if (m_view)
        core::spawnDetached(showLocalProjectDetailsDialog(m_view, std::move(content), std::move(actions)));
    co_return;
}

QCoro::Task<> ProjectActions::openInTerminal(QString path)
{
    co_await openLocalPath(std::move(path), true);
}

QCoro::Task<> ProjectActions::openInFileManager(QString path)
{
    co_await openLocalPath(std::move(path), false);
}

QCoro::Task<> ProjectActions::openLocalPath(QString path, bool inTerminal)
{
    QPointer<ProjectActions> self(this);
    // launchLocalPath turns exceptions into false, so failures arrive here as a plain result.
    // Success stays silent, and the notice is skipped when this object went away during the wait.
    const bool opened = co_await launchLocalPath(m_operations, std::move(path), inTerminal);
    if (!self || opened)
        co_return;
    if (const l10n::AppLocalizations* texts = findLocalizations(m_view))
        showNotice(inTerminal ? l10n::LocalClientMessages::openInTerminalFailureMessage(*texts)
                              : l10n::LocalClientMessages::openInFileManagerFailureMessage(*texts));
}

void ProjectActions::copy(QString text, QString label)
{
    // Done before the translations are looked up, so the text is copied even when no notice can be
    // shown. The label only names the copied thing in that notice.
    QGuiApplication::clipboard()->setText(text);
    if (const l10n::AppLocalizations* texts = findLocalizations(m_view))
        showNotice(texts->local_snackbar_copied(label));
}

QCoro::Task<> ProjectActions::openCreateProjectInCorvane()
{
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return;
    QUrl page;
    // The details dialog merely leaves out a link without an address, but here the page is the
    // whole purpose, so the reason is shown and the action ends.
    try {
        page = core::CorvaneFrontendUrl::projectsCreateUri();
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] The web frontend's address is not configured"), std::current_exception());
        showNotice(core::describeException(std::current_exception()));
        co_return;
    }
    co_await m_webPages.openBrowserPage(texts->local_empty_no_projects_open_body(),
        texts->local_empty_no_projects_cta(), texts->local_empty_no_projects_open_title(), page);
}

void ProjectActions::showNotice(const QString& text) const
{
    // The notice call is not given the view; the test only makes sure that the window's screen
    // still exists.
    if (m_view)
        showMainWindowNotice(text);
}

} // namespace corvane::ui

#include "moc_project_actions.cpp"
