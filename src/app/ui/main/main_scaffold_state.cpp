/*
 * Runs the main window's operations as coroutines and connects its parts at construction. Events
 * come in from the session gate, the install queue, the tray icon and deep links; they become
 * section changes, organization switches and snapshot reloads, while tool, project and web page
 * requests go on to helper objects. The snapshot notifier reaches the services and the session
 * through callbacks that do not keep the window alive. An open-project link stays pending in its
 * service until the dev setup section has been selected for it. After a wait the window may be
 * gone, so code that goes on with members first checks a QPointer to this object.
 */
#include "main_scaffold_state.h"

#include "main_scaffold_gate.h"
#include "main_window_notices.h"
#include "main_window_services.h"
#include "organization_switch.h"
#include "organization_switcher_dialog.h"
#include "search_dialog.h"
#include "section_selection.h"
#include "web_page_opener.h"

#include "ui/devsetup/tool_actions.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "ui/app_routes.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/projects/project_actions.h"
#include "ui/projects/project_clone_flow.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QTimer>

namespace corvane::ui {

namespace {

using Snapshot = workspace::DeveloperWorkspaceSnapshot;

// Both parts are trimmed, so " dev " becomes "dev" and a name of blanks becomes empty. Signed out,
// both are empty, and completeToolCheckWithGit leaves Git alone when either one is.
workspace::GitIdentity gitIdentityOf(const session::AuthSessionService& session)
{
    const std::optional<session::AuthenticatedUser>& user = session.user();
    if (!user)
        return workspace::GitIdentity(QString(), QString());
    return workspace::GitIdentity(user->name.trimmed(), user->email.trimmed());
}

// A load with the session as it is when the load starts. The services stay
// alive for it even when the window goes meanwhile.
QCoro::Task<Snapshot> loadForSession(std::shared_ptr<MainWindowServices> services, session::AuthSessionService* session,
    std::optional<Snapshot> reuseToolsFrom)
{
    // A QCoro task starts running at the call, so the session is read here, before the first wait,
    // and not again afterwards. Only the services have to be kept alive across the wait, which the
    // shared pointer in the coroutine's frame does.
    QCoro::Task<Snapshot> load = services->loadSnapshot(
        session->selectedOrganization(), session->projects(), gitIdentityOf(*session), std::move(reuseToolsFrom));
    co_return co_await std::move(load);
}

// Takes only the Git identity from the session; unlike loadForSession it passes no organization or
// projects, so those are whatever the given snapshot holds.
QCoro::Task<Snapshot> refreshToolsForSession(
    std::shared_ptr<MainWindowServices> services, session::AuthSessionService* session, Snapshot snapshot)
{
    QCoro::Task<Snapshot> refresh = services->refreshToolStatuses(std::move(snapshot), gitIdentityOf(*session));
    co_return co_await std::move(refresh);
}

// The parameter is copied into the coroutine's frame and keeps the services alive until the answer
// is there. A coroutine lambda would instead read its captures through the lambda object, which
// may be gone when it resumes.
QCoro::Task<bool> persistedToolStatuses(std::shared_ptr<MainWindowServices> services)
{
    co_return co_await services->hasPersistedToolStatuses();
}

} // namespace

// The helpers are null until the body creates them, so nothing that uses them may run earlier. The
// gate is the exception: it is made in the initializer list and needs only the session, which is
// set before it.
MainScaffoldState::MainScaffoldState(
    QWidget* view, std::shared_ptr<MainWindowServices> services, MainScaffoldSlots views, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_session(core::di().get<session::AuthSessionService>())
    , m_installQueue(core::di().get<workspace::ToolInstallQueueService>())
    , m_trayIconService(core::di().get<session::TrayIconService>())
    , m_deepLinks(core::di().get<session::CorvaneDeepLinkService>())
    , m_services(std::move(services))
    , m_views(std::move(views))
    , m_gate(new MainScaffoldGate(m_session, this))
    , m_sections(nullptr)
    , m_organizationSwitch(nullptr)
    , m_webPages(nullptr)
    , m_toolActions(nullptr)
    , m_projectActions(nullptr)
    , m_cloneFlow(nullptr)
{
    // The session gate: only a new (restored, signed in) pair rebuilds.
    connect(m_gate, &MainScaffoldGate::sessionPairChanged, this, &MainScaffoldState::handleSessionPairChanged);

    // Every install or removal job that ends, for the window's whole life.
    connect(&m_installQueue, &workspace::ToolInstallQueueService::finishedTasks, this,
        [this](std::shared_ptr<workspace::ToolInstallTask> task) {
            // A slot may be left unset, and calling an empty std::function throws, so an unset
            // reaction just ignores the job.
            if (m_views.installTaskFinished)
                m_views.installTaskFinished(*this, std::move(task));
        });

    // snapshotBehaviours() copies m_services and takes the address of m_session, so both must be
    // set before this call.
    m_workspace = WorkspaceSnapshotNotifier::create(snapshotBehaviours());
    m_sections = new SectionSelection(this);
    // The parameters services and views were moved from in the initializer list and are empty by
    // now. The helpers therefore get m_services and m_views.
    m_organizationSwitch = new OrganizationSwitch(*this, m_services, this);
    m_webPages = new WebPageOpener(view, m_session, *m_services, this);
    m_toolActions = new ToolActions(*this, view, m_services, m_views.toolDialogs, this);
    m_projectActions = new ProjectActions(*this, view, m_services, this);
    m_cloneFlow = new ProjectCloneFlow(*this, view, m_services, this);
    // Comes after m_workspace is assigned, because onToolCheckRequiredChanged reads it through the
    // guard and would meet a null pointer if the start reported a change earlier.
    m_workspace->ensureStarted();

    connect(&m_trayIconService, &session::TrayIconService::navigationTargetChanged, this,
        &MainScaffoldState::handleTrayNavigation);

    // Every open-project link from now on; a link for a window that is gone
    // stays pending for the next one.
    QPointer<MainScaffoldState> guard(this);
    // The destructor does not take this callback back, so the service may still call it after the
    // window is gone. The guard is null then and the call does nothing.
    m_deepLinks.setOnOpenProject([guard](const session::CorvaneOpenProjectDeepLink& link) {
        if (guard)
            core::spawnDetached(guard->handleOpenProjectDeepLink(link));
    });
    // A link that came before the window, after its first frame.
    QTimer::singleShot(0, this, &MainScaffoldState::handlePendingOpenProject);
}

// A running restartWorkspaceSnapshot holds its own share of the notifier, so releasing m_workspace
// may not destroy it. It is told explicitly that the window has ended.
MainScaffoldState::~MainScaffoldState()
{
    m_workspace->dispose();
}

// The notifier can outlive this object, so no behaviour captures a bare this. The services are
// shared, the session is a pointer to a registry service that has to outlive the notifier, and
// this object is reached only through the guard.
WorkspaceSnapshotNotifier::Behaviours MainScaffoldState::snapshotBehaviours()
{
    // Each behaviour reads the session when it is called.
    std::shared_ptr<MainWindowServices> services = m_services;
    session::AuthSessionService* session = &m_session;
    QPointer<MainScaffoldState> guard(this);
    WorkspaceSnapshotNotifier::Behaviours behaviours;
    behaviours.hasPersistedToolStatuses = [services] { return persistedToolStatuses(services); };
    // The two loads differ only in their last argument: std::nullopt offers no earlier tool
    // statuses, while loadReusingTools passes the snapshot to take them from.
    behaviours.loadFresh = [services, session] { return loadForSession(services, session, std::nullopt); };
    behaviours.loadReusingTools
        = [services, session](Snapshot snapshot) { return loadForSession(services, session, std::move(snapshot)); };
    // Copies the notifier's flag to the gate. The value is read at the time of the call, so when
    // two changes come close together the gate ends on the latest one.
    behaviours.onToolCheckRequiredChanged = [guard] {
        if (guard)
            guard->m_gate->setToolCheckRequired(guard->m_workspace->toolCheckRequired());
    };
    behaviours.refreshTools = [services, session](Snapshot snapshot) {
        return refreshToolsForSession(services, session, std::move(snapshot));
    };
    behaviours.context = [session] { return SnapshotContext::of(*session); };
    behaviours.handToWorkspaceAgent
        = [services](const Snapshot& snapshot) { services->updateWorkspaceAgentSnapshot(snapshot); };
    return behaviours;
}

workspace::GitIdentity MainScaffoldState::sessionGitIdentity() const
{
    return gitIdentityOf(m_session);
}

// Signing in gives a second chance to a link that handleOpenProjectDeepLink left pending while
// signed out. Signing out needs no step here.
void MainScaffoldState::handleSessionPairChanged(bool signedIn)
{
    if (signedIn)
        handlePendingOpenProject();
}

// Does not clear the link; the handler does that once it has succeeded, so a failed attempt can be
// repeated. The handler takes the link by value and so does not depend on the service's copy while
// it waits.
void MainScaffoldState::handlePendingOpenProject()
{
    if (const std::optional<session::CorvaneOpenProjectDeepLink>& link = m_deepLinks.pendingOpenProject())
        core::spawnDetached(handleOpenProjectDeepLink(*link));
}

void MainScaffoldState::replaceWithSignIn()
{
    if (!m_view)
        return;
    // Without a route stack, or when the view's route is not home, the routes stay as they are.
    // This lets logout call it without knowing what is shown at that moment.
    if (RouteStack* stack = RouteStack::of(m_view); stack && stack->routeNameOf(m_view) == AppRoutes::home)
        stack->pushReplacement(AppRoutes::signIn);
}

// Touches no member after the wait and so needs no guard of its own. Callers that go on afterwards
// must check their own.
QCoro::Task<> MainScaffoldState::restartWorkspaceSnapshot(SnapshotReloadOptions options)
{
    // The notifier outlives the window while the reload runs.
    const std::shared_ptr<WorkspaceSnapshotNotifier> notifier = m_workspace;
    co_await notifier->restart(options);
}

QCoro::Task<> MainScaffoldState::selectDesktopSection(DesktopSection section)
{
    // Projects and dev setup go through their own methods, since the first may have to fetch and
    // the second resets the project filter. The other two sections only change the selection.
    switch (section) {
    case DesktopSection::projects:
        co_await activateProjectsTab();
        break;
    case DesktopSection::devSetup:
        co_await activateDevSetupTab(std::nullopt);
        break;
    case DesktopSection::remoteDevelopment:
    case DesktopSection::settings:
        m_sections->setSection(section);
        break;
    }
}

QCoro::Task<> MainScaffoldState::activateProjectsTab()
{
    QPointer<MainScaffoldState> self(this);
    // Choosing the section that is already shown fetches nothing. carryOutSearchTarget does not
    // come through here for projects, so a search result refreshes them even then.
    if (m_sections->section() == DesktopSection::projects)
        co_return;
    // Selected before the fetch, so the click takes effect at once and holds even if the refresh
    // throws.
    m_sections->setSection(DesktopSection::projects);
    const bool changed = co_await m_session.refreshProjectsForSelectedOrganization();
    if (!self)
        co_return;
    // No change and a snapshot at hand: nothing to load. No change but no snapshot yet, or a
    // changed project list: reload quietly with the tool statuses reused, as only the projects are
    // in question.
    if (changed || !m_workspace->snapshot()) {
        const SnapshotReloadOptions quietReuse { .quiet = true, .reuseTools = true };
        co_await restartWorkspaceSnapshot(quietReuse);
    }
}

QCoro::Task<> MainScaffoldState::activateDevSetupTab(std::optional<QString> projectId)
{
    // The filter is set before the section, so whoever reacts to the section change already finds
    // the right one. std::nullopt removes a filter left from an earlier project.
    m_sections->setProjectFilter(std::move(projectId));
    m_sections->setSection(DesktopSection::devSetup);
    // Makes this a coroutine although it waits for nothing. The work is done before the call
    // returns, and handleOpenProjectDeepLink relies on that.
    co_return;
}

// Lets a failure of the switch pass to the caller. The organization switcher, the deep link
// handler and openSearch each catch it and show a notice.
QCoro::Task<> MainScaffoldState::selectOrganization(QString organizationId)
{
    QPointer<OrganizationSwitch> organizationSwitch(m_organizationSwitch);
    co_await organizationSwitch->run(std::move(organizationId));
}

QCoro::Task<> MainScaffoldState::showOrganizationSwitcher()
{
    QPointer<MainScaffoldState> self(this);
    try {
        const std::optional<QString> chosen = co_await showOrganizationSwitcherDialog(m_view, m_session);
        // The order matters: self is tested before m_session is read. Closing the dialog, or
        // choosing the organization already selected, ends here without a switch.
        if (!self || !chosen || chosen == m_session.selectedOrganizationId())
            co_return;
        co_await selectOrganization(*chosen);
    } catch (...) {
        // The click shows why nothing changed.
        core::QbLogger::error(
            QStringLiteral("[MainWindow] Switching the organization failed"), std::current_exception());
        // The log entry is written in either case, the notice only while the window lives. C++
        // allows no co_await inside a handler, so anything to wait for would have to move below
        // the catch.
        if (self)
            showMainWindowNotice(core::describeException(std::current_exception()));
    }
}

QCoro::Task<> MainScaffoldState::handleOpenProjectDeepLink(session::CorvaneOpenProjectDeepLink link)
{
    QPointer<MainScaffoldState> self(this);
    // Every link brings the window to the front, signed in or not.
    m_trayIconService.showMainWindow();
    // Signed out, the link stays pending until the session gate hands it
    // over again at sign-in.
    if (!m_session.isSignedIn())
        co_return;

    // The first organization whose slug equals the link's exactly; another
    // slug keeps the current organization.
    const QString slug = link.organizationSlug.value_or(QString()).trimmed();
    // With "alpha" selected, a link for " beta " is trimmed and sets this to beta's id. A link for
    // "alpha" matches but leaves it empty, and so do "Beta" (case counts) and an unknown "gamma";
    // dev setup then opens in alpha.
    std::optional<QString> switchTo;
    if (!slug.isEmpty()) {
        const std::optional<session::UserOrganization> selected = m_session.selectedOrganization();
        for (const session::UserOrganization& organization : m_session.organizations()) {
            if (organization.slug == slug) {
                // With no organization selected, a match always leads to a switch.
                if (!selected || selected->id != organization.id)
                    switchTo = organization.id;
                break;
            }
        }
    }
    if (switchTo) {
        try {
            co_await selectOrganization(*switchTo);
        } catch (...) {
            // The link stays pending.
            core::QbLogger::error(
                QStringLiteral("[MainWindow] The link's organization could not be selected"), std::current_exception());
            if (self)
                showMainWindowNotice(core::describeException(std::current_exception()));
            co_return;
        }
        // If the window went during the switch, the link has not been consumed and is still there
        // for the next window.
        if (!self)
            co_return;
    }
    // activateDevSetupTab never suspends, so this object is still alive on the next line without
    // another check. A wait added there would call for one here.
    co_await activateDevSetupTab(link.projectId);
    // Comes last on purpose: every earlier exit, be it signed out, a failed switch or a closed
    // window, leaves the link pending.
    m_deepLinks.consumePendingOpenProject();
}

QCoro::Task<> MainScaffoldState::completeToolCheckWithGit(ToolList tools)
{
    QPointer<MainScaffoldState> self(this);
    // The identity and the services are taken before the first wait. A sign-in or sign-out during
    // the installation does not change the identity used for Git below.
    const workspace::GitIdentity identity = sessionGitIdentity();
    const std::shared_ptr<MainWindowServices> services = m_services;
    // Both automatic steps are extras of the check: when one fails, the
    // statuses the check found still lower the gate, so the window never
    // stays on the tool check.
    try {
        // The list is passed without a move and replaced only when the step succeeds. If it
        // throws, tools still holds the statuses from the check, and the next step goes on with
        // them.
        QCoro::Task<ToolList> install = services->autoInstallCvCliIfNeeded(tools);
        tools = co_await std::move(install);
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] Installing the cv CLI after the tool check failed"), std::current_exception());
    }
    if (!self)
        co_return;
    // Git is configured only with both a name and an email; a user with an email but a blank name
    // skips this step and goes straight to the end of the check.
    if (!identity.name().isEmpty() && !identity.email().isEmpty()) {
        try {
            QCoro::Task<ToolList> configure
                = services->autoConfigureGitIfNeeded(identity.email(), identity.email(), identity.name(), tools);
            tools = co_await std::move(configure);
        } catch (...) {
            core::QbLogger::error(
                QStringLiteral("[MainWindow] Configuring Git after the tool check failed"), std::current_exception());
        }
        if (!self)
            co_return;
    }
    m_workspace->completeToolCheck(std::move(tools));
}

// Like the other web page methods below, this one reads its helper before the wait and no member
// after it, so it does not have to check that the window still exists.
QCoro::Task<> MainScaffoldState::openUrl(QUrl url, QString label)
{
    QPointer<WebPageOpener> pages(m_webPages);
    co_await pages->openUrl(std::move(url), std::move(label));
}

QCoro::Task<> MainScaffoldState::openBrowserPage(QString body, QString label, QString title, QUrl url)
{
    QPointer<WebPageOpener> pages(m_webPages);
    // Three strings in a row: swapping body, label and title would still compile, so keep the
    // order when changing a caller.
    co_await pages->openBrowserPage(std::move(body), std::move(label), std::move(title), std::move(url));
}

QCoro::Task<> MainScaffoldState::openHelp()
{
    QPointer<WebPageOpener> pages(m_webPages);
    co_await pages->openHelp();
}

QCoro::Task<> MainScaffoldState::openDocs()
{
    QPointer<WebPageOpener> pages(m_webPages);
    co_await pages->openDocs();
}

QCoro::Task<> MainScaffoldState::openRemoteDevelopmentOverview(QUrl url, QString label)
{
    QPointer<WebPageOpener> pages(m_webPages);
    co_await pages->openRemoteDevelopmentOverview(std::move(url), std::move(label));
}

QCoro::Task<std::optional<MissingDevToolsDialogResult>> MainScaffoldState::showMissingDevToolsDialog(
    MissingDevToolsRequest request)
{
    // No view and no dialog slot give the same result as a dialog closed without an answer, so
    // callers have a single "do nothing" case.
    if (!m_view || !m_views.missingDevToolsDialog)
        co_return std::nullopt;
    QCoro::Task<std::optional<MissingDevToolsDialogResult>> dialog
        = m_views.missingDevToolsDialog(*this, m_view, std::move(request));
    co_return co_await std::move(dialog);
}

QCoro::Task<> MainScaffoldState::showRemoteDevelopmentPrerequisitesMissing(ToolList tools)
{
    QPointer<MainScaffoldState> self(this);
    MissingDevToolsRequest request;
    request.tools = std::move(tools);
    request.allowProceedAnyway = false;
    const std::optional<MissingDevToolsDialogResult> answer = co_await showMissingDevToolsDialog(std::move(request));
    // An empty answer never equals a value, so closing the dialog leaves the section unchanged.
    // std::nullopt opens dev setup for all projects.
    if (self && answer == MissingDevToolsDialogResult::openDevSetup)
        co_await activateDevSetupTab(std::nullopt);
}

// Differs from the general prerequisites dialog in two ways: the request names the project, and
// dev setup opens filtered to its id. The project is a by-value parameter and so outlasts the open
// dialog.
QCoro::Task<> MainScaffoldState::showRemoteDevelopmentMissingTools(workspace::WorkspaceProject project, ToolList tools)
{
    QPointer<MainScaffoldState> self(this);
    MissingDevToolsRequest request;
    request.tools = std::move(tools);
    request.allowProceedAnyway = false;
    request.projectName = project.name();
    const std::optional<MissingDevToolsDialogResult> answer = co_await showMissingDevToolsDialog(std::move(request));
    if (self && answer == MissingDevToolsDialogResult::openDevSetup)
        co_await activateDevSetupTab(project.id());
}

QCoro::Task<> MainScaffoldState::openSearch(std::optional<Snapshot> snapshot)
{
    QPointer<MainScaffoldState> self(this);
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return;
    // Built once and kept for the whole dialog, because the answer is an index into this very
    // list. Organizations that change meanwhile cannot shift it.
    const QList<SearchTarget> targets = SearchTarget::build(*texts, m_session, snapshot);
    auto* dialog = new SearchDialog(m_session, targets);
    const std::optional<int> chosen = co_await showDialog<int>(dialog, RouteStack::of(m_view));
    // With 5 targets the indexes 0 to 4 are accepted; -1, 5 or a closed dialog does nothing.
    if (!self || !chosen || *chosen < 0 || *chosen >= targets.size())
        co_return;
    try {
        co_await carryOutSearchTarget(targets.at(*chosen));
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] The search result could not be opened"), std::current_exception());
        if (self)
            showMainWindowNotice(core::describeException(std::current_exception()));
    }
}

QCoro::Task<> MainScaffoldState::carryOutSearchTarget(SearchTarget target)
{
    QPointer<MainScaffoldState> self(this);
    // The docs target is handled first, as its section and organization play no part.
    if (target.isDocs) {
        co_await openDocs();
        co_return;
    }
    const bool switched = target.organizationId.has_value();
    // If the switch throws, nothing below runs and the section stays as it was; openSearch reports
    // the failure.
    if (switched)
        co_await selectOrganization(*target.organizationId);
    if (!self)
        co_return;
    const SnapshotReloadOptions quietReuse { .quiet = true, .reuseTools = true };
    switch (target.section) {
    case DesktopSection::projects:
        // After a switch the section is only selected. Otherwise the projects are fetched and the
        // snapshot is reloaded whatever the fetch returned, and the section is selected last, once
        // both are done.
        if (!switched) {
            co_await m_session.refreshProjectsForSelectedOrganization();
            if (!self)
                co_return;
            co_await restartWorkspaceSnapshot(quietReuse);
            if (!self)
                co_return;
        }
        m_sections->setSection(DesktopSection::projects);
        break;
    case DesktopSection::remoteDevelopment:
        // Reloads the snapshot from the projects the session already has, without fetching them
        // again as the projects case does.
        if (!switched) {
            co_await restartWorkspaceSnapshot(quietReuse);
            if (!self)
                co_return;
        }
        m_sections->setSection(DesktopSection::remoteDevelopment);
        break;
    case DesktopSection::devSetup:
        co_await activateDevSetupTab(std::nullopt);
        break;
    case DesktopSection::settings:
        m_sections->setSection(DesktopSection::settings);
        break;
    }
}

QCoro::Task<> MainScaffoldState::openInstallQueueDialog()
{
    if (!m_view || !m_views.installQueueDialog)
        co_return;
    QCoro::Task<> dialog = m_views.installQueueDialog(*this, m_view);
    co_await std::move(dialog);
}

QCoro::Task<> MainScaffoldState::logout()
{
    QPointer<MainScaffoldState> self(this);
    // If logging out throws, the lines below are skipped and the window stays. On success the
    // window may already have been closed, hence the check.
    co_await m_session.logout();
    if (self)
        replaceWithSignIn();
}

// Tools: the tool actions do the work.

std::optional<QDateTime> MainScaffoldState::toolStatusSavedAt()
{
    return m_services->toolStatusSavedAt();
}

QCoro::Task<> MainScaffoldState::installTool(workspace::DeveloperToolStatus tool)
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->installTool(std::move(tool));
}

QCoro::Task<> MainScaffoldState::uninstallTool(workspace::DeveloperToolStatus tool)
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->uninstallTool(std::move(tool));
}

QCoro::Task<bool> MainScaffoldState::confirmToolUninstall(workspace::DeveloperToolStatus tool)
{
    QPointer<ToolActions> actions(m_toolActions);
    co_return co_await actions->confirmToolUninstall(std::move(tool));
}

QCoro::Task<> MainScaffoldState::showToolSettings(workspace::DeveloperToolStatus tool)
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->showToolSettings(std::move(tool));
}

QCoro::Task<> MainScaffoldState::configureGit()
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->configureGit();
}

QCoro::Task<> MainScaffoldState::patchGitToolInSnapshot()
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->patchGitToolInSnapshot();
}

QCoro::Task<> MainScaffoldState::showGitlabTokenInfo()
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->showGitlabTokenInfo();
}

QCoro::Task<> MainScaffoldState::showAsdfPluginVersions(workspace::DeveloperToolStatus tool)
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->showAsdfPluginVersions(std::move(tool));
}

QCoro::Task<std::optional<BrewInstallConsent>> MainScaffoldState::confirmMacOsHomebrewInstall()
{
    QPointer<ToolActions> actions(m_toolActions);
    co_return co_await actions->confirmMacOsHomebrewInstall();
}

QCoro::Task<> MainScaffoldState::openInstallTaskDetails(std::shared_ptr<workspace::ToolInstallTask> task)
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->openInstallTaskDetails(std::move(task));
}

// Runs to its end without waiting, so it may take the tool by reference and use the helper
// directly. The coroutines around it take their arguments by value.
std::shared_ptr<workspace::ToolInstallTask> MainScaffoldState::installTaskFor(
    const workspace::DeveloperToolStatus& tool)
{
    return m_toolActions->installTaskFor(tool);
}

// The queue's signal is not connected to this method. It goes to the installTaskFinished slot,
// which receives this object and can call back here.
void MainScaffoldState::handleInstallTaskFinished(std::shared_ptr<workspace::ToolInstallTask> task)
{
    m_toolActions->handleInstallTaskFinished(std::move(task));
}

QCoro::Task<> MainScaffoldState::refreshToolsAfterInstall(QString executable, bool succeeded)
{
    QPointer<ToolActions> actions(m_toolActions);
    co_await actions->refreshToolsAfterInstall(std::move(executable), succeeded);
}

// ---- Projects: forwarded to their classes -----------------------------------

workspace::ProjectLaunchToolOption MainScaffoldState::defaultProjectToolOption()
{
    return m_services->defaultProjectToolOption();
}

QCoro::Task<> MainScaffoldState::openProjectWithDefaultTool(Snapshot snapshot, workspace::WorkspaceProject project)
{
    QPointer<ProjectActions> actions(m_projectActions);
    co_await actions->openProjectWithDefaultTool(std::move(snapshot), std::move(project));
}

QCoro::Task<> MainScaffoldState::openProjectTool(
    QString toolName, QString launchId, workspace::WorkspaceProject project)
{
    QPointer<ProjectActions> actions(m_projectActions);
    // toolName and launchId are both strings, so the compiler will not notice if they are swapped.
    co_await actions->openProjectTool(std::move(toolName), std::move(launchId), std::move(project));
}

QCoro::Task<> MainScaffoldState::openLocalProjectOverviewDetails(workspace::WorkspaceProject project, Snapshot snapshot)
{
    QPointer<ProjectActions> actions(m_projectActions);
    co_await actions->openLocalProjectOverviewDetails(std::move(project), std::move(snapshot));
}

QCoro::Task<bool> MainScaffoldState::cloneProject(workspace::WorkspaceProject project)
{
    QPointer<ProjectCloneFlow> flow(m_cloneFlow);
    co_return co_await flow->cloneProject(std::move(project));
}

QCoro::Task<> MainScaffoldState::openInTerminal(QString path)
{
    QPointer<ProjectActions> actions(m_projectActions);
    co_await actions->openInTerminal(std::move(path));
}

QCoro::Task<> MainScaffoldState::openInFileManager(QString path)
{
    QPointer<ProjectActions> actions(m_projectActions);
    co_await actions->openInFileManager(std::move(path));
}

void MainScaffoldState::copy(QString text, QString label)
{
    m_projectActions->copy(text, label);
}

QCoro::Task<> MainScaffoldState::openCreateProjectInCorvane()
{
    QPointer<ProjectActions> actions(m_projectActions);
    co_await actions->openCreateProjectInCorvane();
}

void MainScaffoldState::handleTrayNavigation()
{
    const std::optional<session::TrayNavigationTarget> target = m_trayIconService.navigationTarget();
    if (!target)
        return;
    // The target was copied above, so clearing it here does not affect the switch below. It makes
    // each request count once, and if clearing raises the signal again, the nested call finds no
    // target and returns.
    m_trayIconService.setNavigationTarget(std::nullopt);
    switch (*target) {
    case session::TrayNavigationTarget::showWindow:
        // This target asks for no particular section, so the current one is kept.
        break;
    case session::TrayNavigationTarget::developmentSetup:
        // This handler is no coroutine and cannot wait, so the section change runs detached. Dev
        // setup opens without a project filter.
        core::spawnDetached(selectDesktopSection(DesktopSection::devSetup));
        break;
    case session::TrayNavigationTarget::settings:
        core::spawnDetached(selectDesktopSection(DesktopSection::settings));
        break;
    case session::TrayNavigationTarget::projects:
        core::spawnDetached(selectDesktopSection(DesktopSection::projects));
        break;
    }
}

} // namespace corvane::ui
