/*
 * Builds a real main window for a test, on a real session whose backend, sign-in provider and
 * browser are fakes. The constructor first puts process-wide state in place (desktop colours,
 * stored section, build settings, platform plugins), then creates the services, then the window;
 * the destructor goes the other way and clears the plugins and settings again. The home route
 * calls windowSetup() when its page is built, so views, services, support and realWorkspaceRoles
 * have to be set before openHome(). The opening methods build on each other: openSignedInShell()
 * runs signIn() and openShell(), and openShell() runs openHome().
 */
#include "main_window_fixture.h"

#include "support/condition_wait.h"

#include "support/await_task.h"
#include "ui_test_fixture.h"

#include "core/app_platform.h"
#include "core/build_settings.h"
#include "core/secure_store/memory_credential_store.h"
#include "debug_report/support_debug_service.h"
#include "session/auth_session_service.h"
#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "ui/corvane_app.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window/app_main_window_views.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window/session_snapshot_source.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/main_window_roles/desktop_section.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/theme/app_colors.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace corvane::testing {

namespace {

// The app's views with the test's in their places.
class FixtureViews final : public ui::AppMainWindowViews {
public:
    // Takes the views by value: a window keeps the set it was opened with, and what a test changes
    // in the fixture afterwards reaches the next window, not this one.
    FixtureViews(
        MainWindowFixture::Views views, workspace::FirstRunToolCheck& toolCheck, ui::SettingsContent::Services settings)
        : AppMainWindowViews(toolCheck, settings, nullptr)
        , m_views(std::move(views))
    {
    }

    // An empty std::function tests as false, so a place the test left alone falls through to the
    // app's own view. The overrides below follow the same pattern.
    QWidget* toolCheckView(const ui::MainWindowRoles& window) override
    {
        return m_views.toolCheckView ? m_views.toolCheckView(window) : AppMainWindowViews::toolCheckView(window);
    }
    QWidget* projectsTab(const ui::MainWindowRoles& window, const Snapshot& snapshot) override
    {
        return m_views.projectsTab ? m_views.projectsTab(window, snapshot)
                                   : AppMainWindowViews::projectsTab(window, snapshot);
    }
    QWidget* remoteDevelopmentSection(const ui::MainWindowRoles& window, const Snapshot& snapshot) override
    {
        // The one place whose fallback is a blank widget and not the base class's view.
        return m_views.remoteDevelopmentSection ? m_views.remoteDevelopmentSection(window, snapshot) : new QWidget;
    }
    QWidget* devSetupTab(const ui::MainWindowRoles& window, const Snapshot& snapshot) override
    {
        return m_views.devSetupTab ? m_views.devSetupTab(window, snapshot)
                                   : AppMainWindowViews::devSetupTab(window, snapshot);
    }
    QWidget* settingsContent(const ui::MainWindowRoles& window) override
    {
        return m_views.settingsContent ? m_views.settingsContent(window) : AppMainWindowViews::settingsContent(window);
    }
    QCoro::Task<std::optional<ui::MissingDevToolsDialogResult>> missingDevToolsDialog(
        QWidget* context, ui::MissingDevToolsRequest request) override
    {
        // Both branches move the request, but the conditional runs just one of them, so it is
        // moved once.
        return m_views.missingDevToolsDialog ? m_views.missingDevToolsDialog(context, std::move(request))
                                             : AppMainWindowViews::missingDevToolsDialog(context, std::move(request));
    }

private:
    MainWindowFixture::Views m_views;
};

// The app's dialogs with the test's in their places.
ui::ToolDialogSlots withTestDialogs(ui::ToolDialogSlots dialogs, const ui::ToolDialogSlots& test)
{
    // A slot counts as replaced when the test filled it. With only gitSetup set, the other five
    // slots handled here keep the app's dialogs. A slot added to ToolDialogSlots needs its own
    // line here, or a test's value for it has no effect.
    if (test.brewInstallConfirm)
        dialogs.brewInstallConfirm = test.brewInstallConfirm;
    if (test.installTool)
        dialogs.installTool = test.installTool;
    if (test.gitSetup)
        dialogs.gitSetup = test.gitSetup;
    if (test.gitlabToken)
        dialogs.gitlabToken = test.gitlabToken;
    if (test.installTaskDetails)
        dialogs.installTaskDetails = test.installTaskDetails;
    if (test.toolSettings)
        dialogs.toolSettings = test.toolSettings;
    return dialogs;
}

} // namespace

// The backend is built on the provider, so the provider comes first. Members are initialized in
// the order the header declares them, whatever the order of this list.
MainWindowFixture::MainWindowFixture(WorkspaceService workspaceService, workspace::ProcessContext::Platform platform)
    : m_provider(std::make_unique<FakeSignInProvider>())
    , m_backend(std::make_unique<FakeBackend>(*m_provider))
    , m_browser(std::make_unique<FakeBrowser>())
{
    ui::RouteStack::setDefaultTransitionDuration(0);
    resetToLightDesktop();
    // The stored section outlives a window, so a test that ended on another section would
    // otherwise decide where this one starts.
    ui::setPersistedMainScaffoldSection(ui::DesktopSection::projects);
    // Starts from the compiled settings and changes two values. The override is in force before
    // any service below is built, so each of them finds the fake backend's address whenever it
    // reads the settings.
    core::BuildSettings settings = core::BuildSettings::compiled();
    settings.setApiBaseUrl(m_backend->baseUrl());
    settings.set(core::BuildSettings::homepageBaseUrl, QStringLiteral("https://corvane.example.test"));
    core::BuildSettings::overrideForTesting(settings);
    core::AppPlatform::Plugins plugins;
    plugins.preferences = &m_preferences;
    plugins.urlLauncher = m_browser.get();
    // The plugins are plain pointers to members of this fixture, which is why the destructor
    // installs an empty set before those members go.
    core::AppPlatform::install(plugins);

    // The credential store is new and empty for each fixture, so no sign-in carries over from an
    // earlier test.
    m_session = std::make_unique<session::AuthSessionService>(
        session::AuthSessionService::Dependencies { &m_preferences, std::make_shared<core::MemoryCredentialStore>(),
            m_browser.get(), std::chrono::seconds(5), std::chrono::milliseconds(1500) });
    m_queue = std::make_unique<workspace::ToolInstallQueueService>();
    m_tray = std::make_unique<session::TrayIconService>();
    m_deepLinks = std::make_unique<session::CorvaneDeepLinkService>(nullptr);
    m_versionCheck = std::make_unique<update::AppVersionCheckService>();
    m_updates = std::make_unique<update::AppUpdateService>(update::AppUpdateService::Setup());
    support = std::make_unique<debug_report::SupportDebugService>();
    // The fixture's own workspace service, on fake tools.
    if (workspaceService == WorkspaceService::onFakeTools) {
        workspace::DeveloperWorkspaceService::Setup workspaceSetup;
        workspaceSetup.preferences = &m_preferences;
        workspaceSetup.processContext = m_tools.processContext().withPlatform(platform);
        // This backend refers to the session, so the workspace service has to be destroyed before
        // the session is.
        workspaceSetup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(*m_session);
        workspaceSetup.credentials = std::make_shared<core::MemoryCredentialStore>();
        m_ownWorkspace = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(workspaceSetup));
        m_workspaceService = m_ownWorkspace.get();
    }

    m_window = std::make_unique<QMainWindow>();
    m_window->resize(1100, 720);
    // The home factory captures the fixture and asks for a new setup each time the route is
    // pushed. Startup and sign-in are bare labels, since tests tell these pages by their route
    // names.
    m_app = new ui::CorvaneApp({
        { ui::AppRoutes::startup, [] { return new QLabel(QStringLiteral("startup")); } },
        { ui::AppRoutes::signIn, [] { return new QLabel(QStringLiteral("sign-in")); } },
        { ui::AppRoutes::home, [this] { return new ui::MainScaffold(windowSetup()); } },
    });
    // The window takes ownership of its central widget, so m_app is a plain pointer that is dead
    // once m_window has been reset.
    m_window->setCentralWidget(m_app);
    m_window->show();
}

MainWindowFixture::~MainWindowFixture()
{
    // Openers of dialogs closed just now go on from the event loop.
    QTest::qWait(10);
    // Pages the browser still follows (the end-session page of a logout).
    if (!corvane::testing::waitFor([this] { return m_browser->isIdle(); }))
        qWarning("The fake browser is still busy");
    // The window goes first because its pages hold references to the services below.
    m_window.reset();
    // Runs the event loop once more while the services still exist, for work the closing window
    // left queued.
    QTest::qWait(10);
    m_ownWorkspace.reset();
    support.reset();
    m_updates.reset();
    m_versionCheck.reset();
    m_deepLinks.reset();
    m_tray.reset();
    m_queue.reset();
    m_session.reset();
    core::AppPlatform::install({});
    core::BuildSettings::overrideForTesting(std::nullopt);
    resetToLightDesktop();
}

ui::MainWindowSetup MainWindowFixture::windowSetup()
{
    // With WorkspaceService::fromTest this pointer stays null until useWorkspace(), so that call
    // has to come before openHome().
    workspace::DeveloperWorkspaceService& workspace = *m_workspaceService;
    // The fake services get the tool check and the jobs from the workspace service in either mode,
    // and before the views below are built on them.
    services->toolCheck = &workspace;
    services->jobs = &workspace;
    const ui::SettingsContent::Services settings { *m_session, workspace, *m_versionCheck, *m_updates };
    auto windowViews = std::make_shared<FixtureViews>(views, *services, settings);
    ui::ToolDialogSlots dialogs
        = withTestDialogs(ui::ToolDialogSlots::app(*m_session, workspace, *support), views.toolDialogs);
    // Here the snapshot source and the three roles after it come from the workspace service. The
    // fourth role stays with the fake services, as in the other branch.
    if (realWorkspaceRoles)
        return ui::MainWindowSetup { *m_session, *m_queue, *m_tray, *m_deepLinks,
            std::make_shared<ui::SessionSnapshotSource>(*m_session, workspace, nullptr), workspace, workspace,
            workspace, *services, std::move(windowViews), std::move(dialogs) };
    return ui::MainWindowSetup { *m_session, *m_queue, *m_tray, *m_deepLinks,
        std::make_shared<ui::SessionSnapshotSource>(*m_session, *services, services.get()), *services, *services,
        *services, *services, std::move(windowViews), std::move(dialogs) };
}

void MainWindowFixture::signIn()
{
    // The restore finds nothing stored but marks the session as initialized, the state in which
    // the app offers a sign-in.
    awaitTask(m_session->restoreSession());
    const bool signedIn = awaitTask(m_session->startSignIn(), std::chrono::seconds(60));
    // A failing QVERIFY returns from signIn() alone; the caller goes on, and openSignedInShell()
    // then reports the failure through its null result.
    QVERIFY(signedIn);
    QVERIFY(m_session->isSignedIn());
    QVERIFY(m_session->isInitialized());
}

ui::MainScaffold* MainWindowFixture::openHome()
{
    return qobject_cast<ui::MainScaffold*>(navigator()->pushReplacement(ui::AppRoutes::home));
}

ui::MainShell* MainWindowFixture::openShell()
{
    // A failed sign-in replaces the page while the test waits.
    const QPointer<ui::MainScaffold> scaffold = openHome();
    if (!scaffold)
        return nullptr;
    // A destroyed scaffold ends the wait at once and does not run into the timeout; the second
    // check then tells that case from a shell that shows.
    if (!corvane::testing::waitFor(
            [&scaffold] { return !scaffold || scaffold->shown() == ui::MainScaffold::Shown::shell; })
        || !scaffold)
        return nullptr;
    return scaffold->shell();
}

ui::MainShell* MainWindowFixture::openSignedInShell()
{
    signIn();
    ui::MainShell* shell = openShell();
    if (!shell || !corvane::testing::waitFor([this] { return home()->state().workspace().snapshot().has_value(); }))
        return nullptr;
    // Calls made while the window settles are recorded first and then cleared, so tests can
    // compare the whole call list with what their own steps caused.
    QTest::qWait(20);
    services->calls.clear();
    return shell;
}

QList<ui::ModalDialog*> MainWindowFixture::openDialogs() const
{
    return navigator()->openDialogs();
}

ui::RouteStack* MainWindowFixture::navigator() const
{
    return m_app->navigator();
}

ui::MainScaffold* MainWindowFixture::home() const
{
    // Null when another page is current, for example the sign-in label after a logout.
    return qobject_cast<ui::MainScaffold*>(navigator()->currentPage());
}

void MainWindowFixture::setDark(bool dark)
{
    QGuiApplication::setPalette(desktopPalette(dark));
    const ui::Brightness wanted = dark ? ui::Brightness::dark : ui::Brightness::light;
    QVERIFY(corvane::testing::waitFor([this, wanted] { return m_app->brightness() == wanted; }));
    // The theme cross-fades: wait for its end.
    QTest::qWait(ui::CorvaneApp::themeChangeMs + 150);
}

void MainWindowFixture::saveScreenshot(const QString& name)
{
    // Delivers pending layout requests now, so the picture has the final geometry. The folder is
    // relative to the working directory, and an existing picture of that name is overwritten.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral("screenshots"));
    m_window->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
}

} // namespace corvane::testing
