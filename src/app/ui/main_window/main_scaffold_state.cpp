/*
 * Builds the window's working parts and runs the operations that cross them: changing sections or
 * organizations, following project links, finishing the tool check, searching and logging out. The
 * notifier's tool-check flag is passed to the gate, whose signals rebuild the window and, on
 * sign-in, bring a pending link back. Most operations are coroutines that hold a QPointer to this
 * object and test it after a wait, because the window can close in between. Operations started
 * from signals are spawned detached, since a slot cannot await them.
 */
#include "main_scaffold_state.h"

#include "main_scaffold_gate.h"
#include "organization_switch.h"
#include "remote_development_openers.h"
#include "search_dialog.h"
#include "session_snapshot_source.h"
#include "ui/dialogs/organization_switcher_dialog.h"
#include "ui/main_window_roles/main_window_notices.h"
#include "ui/main_window_roles/section_selection.h"
#include "web_page_opener.h"

#include "ui/devsetup/tool_actions.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/projects/project_actions.h"
#include "workspace/service/tool_jobs.h"

#include <QTimer>

namespace corvane::ui {

MainScaffoldState::MainScaffoldState(QWidget* view, MainWindowSetup setup, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_session(setup.session)
    , m_installQueue(setup.installQueue)
    , m_trayIconService(setup.tray)
    , m_deepLinks(setup.deepLinks)
    , m_toolCheck(setup.toolCheck)
    , m_views(std::move(setup.views))
    , m_gate(new MainScaffoldGate(m_session, this))
    , m_sections(nullptr)
    , m_organizationSwitch(nullptr)
    , m_webPages(nullptr)
    , m_remoteDevelopment(nullptr)
    , m_toolActions(nullptr)
    , m_projectActions(nullptr)
{
    // The session gate: only a new (restored, signed in) pair rebuilds.
    connect(m_gate, &MainScaffoldGate::sessionPairChanged, this, &MainScaffoldState::handleSessionPairChanged);

    // The snapshot source is used here before it is moved into OrganizationSwitch below; in the
    // opposite order, the notifier could receive an emptied one.
    m_workspace = WorkspaceSnapshotNotifier::create(setup.snapshots);
    connect(m_workspace.get(), &WorkspaceSnapshotNotifier::toolCheckRequiredChanged, this,
        [this] { m_gate->setToolCheckRequired(m_workspace->toolCheckRequired()); });
    m_sections = new SectionSelection(this);
    m_organizationSwitch = new OrganizationSwitch(*this, std::move(setup.snapshots), this);
    // Has to exist before the next three parts, each of which takes a reference to it.
    m_webPages = new WebPageOpener(view, this);
    m_remoteDevelopment = new RemoteDevelopmentOpeners(*this, *this, *m_webPages, setup.networkAccess, this);
    m_toolActions = new ToolActions(*this, *m_webPages, view, setup.toolJobs, std::move(setup.toolDialogs), this);
    m_projectActions = new ProjectActions(*this, *this, *m_webPages, view, setup.projects, this);
    // Started only after the signal is connected and the parts exist, so a tool-check flag raised
    // during the start already reaches the gate.
    m_workspace->ensureStarted();

    connect(&m_trayIconService, &session::TrayIconService::navigationTargetChanged, this,
        &MainScaffoldState::handleTrayNavigation);

    // Every open-project link from now on; a link for a window that is gone
    // stays pending for the next one.
    QPointer<MainScaffoldState> guard(this);
    m_deepLinks.setOnOpenProject([guard](const session::CorvaneOpenProjectDeepLink& link) {
        if (guard)
            core::spawnDetached(guard->handleOpenProjectDeepLink(link));
    });
    // A link that came before the window, after its first frame.
    QTimer::singleShot(0, this, &MainScaffoldState::handlePendingOpenProject);
}

MainScaffoldState::~MainScaffoldState()
{
    // A running reload may share ownership of the notifier, so releasing this pointer alone would
    // not necessarily end it.
    m_workspace->dispose();
}

MainWindowRoles MainScaffoldState::roles()
{
    // This object is listed twice because it implements both the context and the navigation
    // interface.
    return MainWindowRoles { *this, *this, *m_projectActions, *m_toolActions, *m_webPages, *m_remoteDevelopment };
}

MainWindowTools& MainScaffoldState::tools()
{
    return *m_toolActions;
}

MainWindowProjects& MainScaffoldState::projects()
{
    return *m_projectActions;
}

MainWindowWebPages& MainScaffoldState::webPages()
{
    return *m_webPages;
}

MainWindowRemoteActions& MainScaffoldState::remoteDevelopment()
{
    return *m_remoteDevelopment;
}

workspace::GitIdentity MainScaffoldState::sessionGitIdentity() const
{
    // The ui:: prefix is needed to reach the free function, which the member of the same name
    // would otherwise hide.
    return ui::sessionGitIdentity(m_session);
}

void MainScaffoldState::handleSessionPairChanged(bool signedIn)
{
    if (signedIn)
        handlePendingOpenProject();
}

void MainScaffoldState::handlePendingOpenProject()
{
    // The coroutine takes the link by value, so its copy stays valid after the service's pending
    // link is consumed or replaced.
    if (const std::optional<session::CorvaneOpenProjectDeepLink>& link = m_deepLinks.pendingOpenProject())
        core::spawnDetached(handleOpenProjectDeepLink(*link));
}

void MainScaffoldState::replaceWithSignIn()
{
    if (!m_view)
        return;
    // Both logout() and the scaffold's delayed leave can end up here. The route check turns the
    // later call into a no-op once the window is no longer the home route.
    if (RouteStack* stack = RouteStack::of(m_view); stack && stack->routeNameOf(m_view) == AppRoutes::home)
        stack->pushReplacement(AppRoutes::signIn);
}

QCoro::Task<> MainScaffoldState::restartWorkspaceSnapshot(SnapshotReloadOptions options)
{
    // The notifier outlives the window while the reload runs.
    const std::shared_ptr<WorkspaceSnapshotNotifier> notifier = m_workspace;
    co_await notifier->restart(options);
}

QCoro::Task<> MainScaffoldState::selectDesktopSection(DesktopSection section)
{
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
    // Choosing the section that is already open does nothing, not even a refresh.
    if (m_sections->section() == DesktopSection::projects)
        co_return;
    // The section changes before the first wait, so the switch does not have to wait for the
    // project refresh.
    m_sections->setSection(DesktopSection::projects);
    const bool changed = co_await m_session.refreshProjectsForSelectedOrganization();
    if (!self)
        co_return;
    // The snapshot is reloaded only if the refresh reported a change or there is none yet;
    // otherwise the present one stays in use.
    if (changed || !m_workspace->snapshot()) {
        const SnapshotReloadOptions quietReuse { .quiet = true, .reuseTools = true };
        co_await restartWorkspaceSnapshot(quietReuse);
    }
}

QCoro::Task<> MainScaffoldState::activateDevSetupTab(std::optional<QString> projectId)
{
    // The filter is set before the section, so whoever reacts to the section change already finds
    // the new filter. Passing nullopt clears a filter left by an earlier project link.
    m_sections->setProjectFilter(std::move(projectId));
    m_sections->setSection(DesktopSection::devSetup);
    co_return;
}

QCoro::Task<> MainScaffoldState::selectOrganization(QString organizationId)
{
    co_await m_organizationSwitch->run(std::move(organizationId));
}

QCoro::Task<> MainScaffoldState::showOrganizationSwitcher()
{
    QPointer<MainScaffoldState> self(this);
    try {
        const std::optional<QString> chosen = co_await showOrganizationSwitcherDialog(m_view, m_session);
        // Closing the dialog without a choice and picking the current organization both end here
        // without a switch.
        if (!self || !chosen || chosen == m_session.selectedOrganizationId())
            co_return;
        co_await selectOrganization(*chosen);
    } catch (...) {
        // The click shows why nothing changed.
        core::QbLogger::error(
            QStringLiteral("[MainWindow] Switching the organization failed"), std::current_exception());
        // The failure is logged even if the window has gone, but the notice needs a window that is
        // still there.
        if (self)
            showMainWindowNotice(core::describeException(std::current_exception()));
    }
}

// Follows a project link in stages: raise the window, require a sign-in, switch the organization
// if the link names another one, then open the developer setup filtered to the project. The link
// is consumed only at the end, so an early exit leaves it pending.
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
    std::optional<QString> switchTo;
    if (!slug.isEmpty()) {
        const std::optional<session::UserOrganization> selected = m_session.selectedOrganization();
        for (const session::UserOrganization& organization : m_session.organizations()) {
            if (organization.slug == slug) {
                // With organizations "a" and "b" and "a" selected, slug "b" sets switchTo to the
                // id of "b", while slug "a" or an unknown slug leaves it empty and no switch takes
                // place.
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
            // Stopping here keeps the project filter from being applied under the wrong
            // organization.
            co_return;
        }
        if (!self)
            co_return;
    }
    // This call has no wait of its own, so this object needs no further liveness test before its
    // members are used below.
    co_await activateDevSetupTab(link.projectId);
    m_deepLinks.consumePendingOpenProject();
}

QCoro::Task<> MainScaffoldState::completeToolCheckWithGit(ToolList tools)
{
    QPointer<MainScaffoldState> self(this);
    // Read before the first wait, so the Git step uses the identity of the user who was signed in
    // when the check finished.
    const workspace::GitIdentity identity = sessionGitIdentity();
    // The check outlives the window.
    workspace::FirstRunToolCheck& check = m_toolCheck;
    // Both automatic steps are extras of the check: when one fails, the
    // statuses the check found still lower the gate, so the window never
    // stays on the tool check.
    try {
        QCoro::Task<ToolList> install = check.autoInstallCvCliIfNeeded(tools);
        // The list is replaced only when the install returns normally; after an exception, the
        // assignment has not happened and the statuses go on as they were.
        tools = co_await std::move(install);
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] Installing the cv CLI after the tool check failed"), std::current_exception());
    }
    if (!self)
        co_return;
    // Git is configured only when both values are known. A user with a name but no email skips
    // this step and still completes the check.
    if (!identity.name().isEmpty() && !identity.email().isEmpty()) {
        try {
            QCoro::Task<ToolList> configure
                = check.autoConfigureGitIfNeeded(identity.email(), identity.email(), identity.name(), tools);
            tools = co_await std::move(configure);
        } catch (...) {
            core::QbLogger::error(
                QStringLiteral("[MainWindow] Configuring Git after the tool check failed"), std::current_exception());
        }
        if (!self)
            co_return;
    }
    // Reached after success and failure alike, as long as the window lives. The gate hears of the
    // result through toolCheckRequiredChanged, connected in the constructor.
    m_workspace->completeToolCheck(std::move(tools));
}

QCoro::Task<std::optional<MissingDevToolsDialogResult>> MainScaffoldState::showMissingDevToolsDialog(
    MissingDevToolsRequest request)
{
    // Without a view there is no parent for the dialog, and the caller gets the empty optional
    // instead of a result.
    if (!m_view)
        co_return std::nullopt;
    QCoro::Task<std::optional<MissingDevToolsDialogResult>> dialog
        = m_views->missingDevToolsDialog(m_view, std::move(request));
    co_return co_await std::move(dialog);
}

QCoro::Task<> MainScaffoldState::openSearch(std::optional<Snapshot> snapshot)
{
    QPointer<MainScaffoldState> self(this);
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return;
    // The dialog answers with an index into this list. The list lives in the coroutine's frame, so
    // it stays unchanged while the dialog is open, even if the session's data moves on.
    const QList<SearchTarget> targets = SearchTarget::build(*texts, m_session, snapshot);
    auto* dialog = new SearchDialog(m_session, targets);
    const std::optional<int> chosen = co_await showDialog<int>(dialog, RouteStack::of(m_view));
    // An index outside the list is treated like a cancelled search: with 5 targets, only 0 to 4 go
    // on.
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
    // Documentation belongs to no section or organization, so it is opened before either is
    // touched.
    if (target.isDocs) {
        co_await m_webPages->openDocs();
        co_return;
    }
    // A target carrying an organization id goes through selectOrganization() first, and the
    // refresh and reload steps below are then skipped.
    const bool switched = target.organizationId.has_value();
    if (switched)
        co_await selectOrganization(*target.organizationId);
    if (!self)
        co_return;
    const SnapshotReloadOptions quietReuse { .quiet = true, .reuseTools = true };
    switch (target.section) {
    case DesktopSection::projects:
        // Unlike activateProjectsTab(), this refreshes and reloads even when the projects section
        // is already open, and it shows the section only after the new data has arrived.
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
        // Only the snapshot is reloaded for this section; the project list is not fetched again.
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
    if (!m_view)
        co_return;
    QCoro::Task<> dialog = m_views->installQueueDialog(roles(), m_view);
    co_await std::move(dialog);
}

QCoro::Task<> MainScaffoldState::logout()
{
    QPointer<MainScaffoldState> self(this);
    co_await m_session.logout();
    // The session may take a while to log out, and the window can be gone by then, leaving nothing
    // to replace.
    if (self)
        replaceWithSignIn();
}

void MainScaffoldState::handleTrayNavigation()
{
    const std::optional<session::TrayNavigationTarget> target = m_trayIconService.navigationTarget();
    if (!target)
        return;
    // Cleared before acting, so each request is carried out once. Should clearing it signal again,
    // the nested call finds no target and returns above.
    m_trayIconService.setNavigationTarget(std::nullopt);
    switch (*target) {
    // Only the window itself was asked for, so the current section stays as it is.
    case session::TrayNavigationTarget::showWindow:
        break;
    case session::TrayNavigationTarget::developmentSetup:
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

#include "moc_main_scaffold_state.cpp"
