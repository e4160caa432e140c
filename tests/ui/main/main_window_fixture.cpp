/*
 * Puts a real CorvaneApp into a QMainWindow on top of state shared by the whole process: the
 * service registry behind core::di(), the installed platform plugins, the build settings override
 * and the desktop palette. The constructor sets that state up before the app exists, so pages
 * built later find the test's versions, and the destructor takes the window down before the
 * services it may use. Tests then go through signIn, openHome and openShell, each of which waits
 * on the event loop until its step has happened. Two fixtures alive at once would overwrite each
 * other's shared state.
 */
#include "main_window_fixture.h"

#include "support/condition_wait.h"

#include "support/await_task.h"
#include "ui_test_fixture.h"

#include "core/app_platform.h"
#include "core/build_settings.h"
#include "core/secure_store/memory_credential_store.h"
#include "core/service_registry.h"
#include "session/auth_session_service.h"
#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "ui/app_routes.h"
#include "ui/corvane_app.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main/desktop_section.h"
#include "ui/main/main_scaffold.h"
#include "ui/main/main_scaffold_state.h"
#include "ui/main/workspace_snapshot_notifier.h"
#include "ui/theme/app_colors.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

namespace corvane::testing {

// The backend is built on the provider and keeps its declared place after it, since members are
// initialized in the order of the class, not of this list.
MainWindowFixture::MainWindowFixture(WorkspaceService workspaceService, workspace::ProcessContext::Platform platform)
    : views(ui::MainScaffoldSlots::defaults())
    , m_provider(std::make_unique<FakeSignInProvider>())
    , m_backend(std::make_unique<FakeBackend>(*m_provider))
    , m_browser(std::make_unique<FakeBrowser>())
{
    // The remote-development section drives the remote services, which this
    // fixture does not build; tests/ui/remote has its own.
    views.remoteDevelopmentSection
        = [](const ui::MainWindowRoles&, const ui::MainScaffoldSlots::Snapshot&) { return new QWidget; };
    // Set before the app is created further down, so that page changes in the tests do not have to
    // wait for an animation.
    ui::RouteStack::setDefaultTransitionDuration(0);
    resetToLightDesktop();
    ui::setPersistedMainScaffoldSection(ui::DesktopSection::projects);
    // Starts from the compiled settings and changes two entries, so every other setting keeps its
    // compiled value.
    core::BuildSettings settings = core::BuildSettings::compiled();
    settings.setApiBaseUrl(m_backend->baseUrl());
    settings.set(core::BuildSettings::homepageBaseUrl, QStringLiteral("https://corvane.example.test"));
    core::BuildSettings::overrideForTesting(settings);
    // The plugins are plain pointers to members of this fixture, so they must be uninstalled
    // before those members go; the destructor does that with an empty set.
    core::AppPlatform::Plugins plugins;
    plugins.preferences = &m_preferences;
    plugins.urlLauncher = m_browser.get();
    core::AppPlatform::install(plugins);

    auto session = std::make_unique<session::AuthSessionService>(
        session::AuthSessionService::Dependencies { &m_preferences, std::make_shared<core::MemoryCredentialStore>(),
            m_browser.get(), std::chrono::seconds(5), std::chrono::milliseconds(1500) });
    // The raw pointer is taken before the move empties the unique_ptr. The registry owns the
    // service from then on, and the pointer is valid until core::di().clear(). The three services
    // below follow the same pattern.
    m_session = session.get();
    core::di().registerSingleton(std::move(session));
    auto queue = std::make_unique<workspace::ToolInstallQueueService>();
    m_queue = queue.get();
    core::di().registerSingleton(std::move(queue));
    auto tray = std::make_unique<session::TrayIconService>();
    m_tray = tray.get();
    core::di().registerSingleton(std::move(tray));
    auto deepLinks = std::make_unique<session::CorvaneDeepLinkService>(nullptr);
    m_deepLinks = deepLinks.get();
    core::di().registerSingleton(std::move(deepLinks));
    // The settings content's workspace service, on fake tools.
    if (workspaceService == WorkspaceService::onFakeTools) {
        workspace::DeveloperWorkspaceService::Setup workspaceSetup;
        workspaceSetup.preferences = &m_preferences;
        workspaceSetup.processContext = m_tools.processContext().withPlatform(platform);
        workspaceSetup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(core::di());
        workspaceSetup.credentials = std::make_shared<core::MemoryCredentialStore>();
        core::di().registerSingleton(std::make_unique<workspace::DeveloperWorkspaceService>(std::move(workspaceSetup)));
    }

    m_window = std::make_unique<QMainWindow>();
    m_window->resize(1100, 720);
    // The window becomes the owner in setCentralWidget, so m_app is never deleted directly and
    // dangles once m_window is reset.
    m_app = new ui::CorvaneApp({
        { ui::AppRoutes::startup, [] { return new QLabel(QStringLiteral("startup")); } },
        { ui::AppRoutes::signIn, [] { return new QLabel(QStringLiteral("sign-in")); } },
        { ui::AppRoutes::home,
            [this] {
                // Runs when the home page is built, not here, so a test can still set
                // windowServices or change views between the constructor and openHome. Declared
                // with the base type because the two candidates are pointers to different classes.
                std::shared_ptr<ui::MainWindowServices> chosen = windowServices;
                if (!chosen)
                    chosen = services;
                return new ui::MainScaffold(ui::MainScaffold::Setup { chosen, views });
            } },
    });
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
    // The widgets go while the registry, plugins and settings are still in place, and the wait
    // after it lets work they left in the event loop finish before those are cleared.
    m_window.reset();
    QTest::qWait(10);
    core::di().clear();
    core::AppPlatform::install({});
    core::BuildSettings::overrideForTesting(std::nullopt);
    resetToLightDesktop();
}

void MainWindowFixture::signIn()
{
    awaitTask(m_session->restoreSession());
    const bool signedIn = awaitTask(m_session->startSignIn(), std::chrono::seconds(10));
    // A failing QVERIFY by default returns from this method only: the test is marked as failed,
    // but the caller goes on with its next line.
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
    ui::MainScaffold* scaffold = openHome();
    if (!scaffold)
        return nullptr;
    // Null stands for a timeout here, so callers must check the result before using the shell.
    if (!corvane::testing::waitFor([scaffold] { return scaffold->shown() == ui::MainScaffold::Shown::shell; }))
        return nullptr;
    return scaffold->shell();
}

ui::MainShell* MainWindowFixture::openSignedInShell()
{
    signIn();
    ui::MainShell* shell = openShell();
    // home() is dereferenced without a check, which holds because openShell has just returned a
    // shell from the current page; the order of the two conditions matters.
    if (!shell || !corvane::testing::waitFor([this] { return home()->state().workspace().snapshot().has_value(); }))
        return nullptr;
    QTest::qWait(20);
    // Clears the fake even when windowServices is set. Calls made while opening are dropped, so a
    // test sees only those it causes itself.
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
    // Null while another page is current, for instance the startup label before openHome.
    return qobject_cast<ui::MainScaffold*>(navigator()->currentPage());
}

void MainWindowFixture::setDark(bool dark)
{
    QGuiApplication::setPalette(desktopPalette(dark));
    const ui::Brightness wanted = dark ? ui::Brightness::dark : ui::Brightness::light;
    // Waits for the app to notice the new palette first; the fixed wait below only covers the fade
    // that starts from there.
    QVERIFY(corvane::testing::waitFor([this, wanted] { return m_app->brightness() == wanted; }));
    // The theme cross-fades: wait for its end.
    QTest::qWait(ui::CorvaneApp::themeChangeMs + 150);
}

void MainWindowFixture::saveScreenshot(const QString& name)
{
    // A null receiver delivers the pending layout requests of all widgets, so the picture shows
    // the final geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(50);
    // Saving does not create folders, so the folder must exist first. The path is relative to the
    // working directory, and an earlier picture of the same name is replaced.
    QDir().mkpath(QStringLiteral("screenshots"));
    m_window->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
}

} // namespace corvane::testing
