/*
 * Drives one real app window through a user's whole path: start-up with nobody signed in, a
 * sign-in that fails, one that succeeds, forwarding to the main window, logout, the dark theme,
 * and a reopened app. The services are built once in initTestCase and shared by the test slots,
 * which Qt Test runs in the order they are declared. Each slot starts from the route, session and
 * error state the one before it left, so they depend on their order and a new slot must leave the
 * state its successor expects. Since the app works asynchronously, the slots poll for results with
 * the QTRY macros, which keep the event loop running.
 */
#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "fake_tool_kit.h"
#include "fakes/backend/fake_backend.h"
#include "fakes/backend/fake_browser.h"
#include "fakes/backend/fake_sign_in_provider.h"
#include "main_window/fake_window_services.h"
#include "support/await_task.h"

#include "core/async.h"
#include "core/build_settings.h"
#include "core/secure_store/memory_credential_store.h"
#include "core/workspace_context_service.h"
#include "debug_report/support_debug_service.h"
#include "l10n/app_localizations.h"
#include "remote/agent/workspace_agent_start.h"
#include "session/auth_session_service.h"
#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "ui/corvane_app.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window/app_main_window_views.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window/main_shell.h"
#include "ui/main_window/session_snapshot_source.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/screens/auth_error_banner.h"
#include "ui/screens/auth_screen.h"
#include "ui/screens/startup_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/theme/app_colors.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "workspace/extension/editor_trust_settings_service.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"

#include "platform/plugins/memory_preference_store.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <memory>

using namespace corvane;
using namespace corvane::ui;

namespace {

// A local run starts no workspace agent.
class NoWorkspaceAgent final : public remote::WorkspaceAgentStart {
public:
    // The co_return makes this a coroutine that ends without waiting for anything, so whoever
    // awaits it goes straight on. The snapshot is ignored.
    QCoro::Task<> startIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot>) override { co_return; }
};

} // namespace

namespace {

// The contrast of the sign-in button's label against its fill, as painted
// in the window: the fill beside the label, the label's strongest pixel.
double labelContrast(QWidget* window, QPushButton* button)
{
    // A null receiver delivers the pending layout requests of every object, so the button and its
    // label have their final geometry before the grab. Without this, a text change just made could
    // be measured at the old position.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
    // Samples 8 pixels in from the left edge at half height, so a button 40 high is read at (8,
    // 20). That point has to lie inside the fill and clear of the label, or the ratio compares the
    // wrong colours.
    const QColor fill = image.pixelColor(8, image.height() / 2);
    // The first label found below the button is used without a null check, so callers must pass a
    // button that has one.
    const auto* label = button->findChild<QLabel*>();
    // 1 is the contrast of a colour with itself, the lowest there is. A label that is empty or
    // painted in the fill colour therefore returns 1 and fails the callers' thresholds.
    double strongest = 1;
    // Clipping to the image keeps pixelColor within range. QRect's bottom() and right() are
    // inclusive, hence the <= in both loops, and an empty intersection runs neither of them.
    const QRect area = label->geometry() & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Antialiased edges blend text and fill, so an average would understate the text colour.
        // The maximum picks the pixels where a glyph covers the fill most fully.
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, testing::contrastRatio(fill, image.pixelColor(x, y)));
    }
    return strongest;
}

} // namespace

// The sign-in screen against the session service, whose backend and
// sign-in provider are fakes on 127.0.0.1 and whose browser follows the
// provider's redirects to the app's loopback callback.
class TestAuthScreen : public QObject {
    Q_OBJECT
private:
    // Declared before the backend, which is built on it, so that it is also destroyed after the
    // backend.
    std::unique_ptr<testing::FakeSignInProvider> m_provider;
    std::unique_ptr<testing::FakeBackend> m_backend;
    std::unique_ptr<testing::FakeBrowser> m_browser;
    testing::FakeToolKit m_tools;
    // Shared by the session and the workspace service through plain pointers, so it has to outlive
    // both. cleanupTestCase destroys them while this member still exists.
    platform::MemoryPreferenceStore m_preferences;
    std::unique_ptr<session::AuthSessionService> m_session;
    std::unique_ptr<core::WorkspaceContextService> m_context;
    std::unique_ptr<update::AppVersionCheckService> m_versionCheck;
    std::unique_ptr<update::AppUpdateService> m_updates;
    std::unique_ptr<workspace::DeveloperWorkspaceService> m_workspace;
    std::unique_ptr<workspace::ToolInstallQueueService> m_queue;
    std::unique_ptr<session::TrayIconService> m_tray;
    std::unique_ptr<session::CorvaneDeepLinkService> m_deepLinks;
    std::unique_ptr<debug_report::SupportDebugService> m_support;
    NoWorkspaceAgent m_agent;
    // Kept across openApp calls, so a reopened app meets the same fake services as the first one.
    std::shared_ptr<testing::FakeWindowServices> m_windowServices = std::make_shared<testing::FakeWindowServices>();
    std::unique_ptr<QMainWindow> m_window;
    // Not owned: the window deletes it as its central widget. After m_window.reset() it dangles
    // until openApp assigns a new one, so navigator() and authScreen() must not be called in
    // between.
    CorvaneApp* m_app = nullptr;

    RouteStack* navigator() const { return m_app->navigator(); }
    // Null when another page is current. Callers dereference it directly, so they first wait for
    // the sign-in route or rely on the previous slot having ended there.
    AuthScreen* authScreen() const { return qobject_cast<AuthScreen*>(navigator()->currentPage()); }

    // Builds only the window and its pages; the services must already exist. It runs once in
    // initTestCase and again in the last slot, where the same session meets a new app.
    void openApp()
    {
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(1100, 760);
        // The app's four screens on the test's services, the main window at
        // "/home" with fake workspace services.
        const SettingsContent::Services settings { *m_session, *m_workspace, *m_versionCheck, *m_updates };
        // The workspace service appears several times because it fills several roles of the
        // start-up. The route builders below capture this struct and the settings by value, as
        // they can run after this method has returned.
        const StartupServices startup { *m_versionCheck, *m_updates, *m_context, *m_session, *m_workspace, *m_workspace,
            std::make_shared<workspace::EditorTrustSettingsService>(false, workspace::ProcessContext()), *m_workspace,
            m_agent };
        // These two roles go to the real workspace service, while the main window's other
        // workspace services stay fake. They are set before the app exists, so the builder for
        // "/home" finds them in place.
        m_windowServices->toolCheck = m_workspace.get();
        m_windowServices->jobs = m_workspace.get();
        m_app = new CorvaneApp({
            { AppRoutes::startup, [startup] { return new StartupScreen(startup); } },
            { AppRoutes::signIn, [this] { return new AuthScreen(*m_session); } },
            { AppRoutes::home,
                [this, settings] {
                    // One fake object stands in for several interfaces of the main window. The
                    // builder makes a new MainScaffold each time the route is opened, but around
                    // this same object.
                    testing::FakeWindowServices& fake = *m_windowServices;
                    return new MainScaffold(MainWindowSetup { *m_session, *m_queue, *m_tray, *m_deepLinks,
                        std::make_shared<SessionSnapshotSource>(*m_session, fake, &fake), fake, fake, fake, fake,
                        std::make_shared<AppMainWindowViews>(fake, settings, nullptr),
                        ToolDialogSlots::app(*m_session, *m_workspace, *m_support) });
                } },
            { AppRoutes::settings, [settings] { return new SettingsScreen(settings); } },
        });
        // Passes ownership of the app to the window, so resetting m_window also deletes the app
        // and its pages.
        m_window->setCentralWidget(m_app);
        m_window->show();
    }

    // A failing QVERIFY in here marks the running test as failed but returns only from this
    // helper; the calling slot goes on.
    void saveScreenshot(const QString& name)
    {
        // Into the test's build folder, for a person to look at, once the
        // layouts have settled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QDir().mkpath(QStringLiteral("screenshots"));
        QVERIFY(m_window->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        // Set before openApp creates the route stack, so that page changes take no animation time.
        RouteStack::setDefaultTransitionDuration(0);
        QGuiApplication::setPalette(testing::desktopPalette(false));
        m_provider = std::make_unique<testing::FakeSignInProvider>();
        m_backend = std::make_unique<testing::FakeBackend>(*m_provider);
        m_browser = std::make_unique<testing::FakeBrowser>();
        // Starts from the compiled settings and changes only the API address, then installs the
        // copy before the session service is created.
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.setApiBaseUrl(m_backend->baseUrl());
        core::BuildSettings::overrideForTesting(settings);
        // The preferences and the browser are passed as plain pointers and stay owned by the test.
        // Credentials go to a memory store, so nothing is left for a later run.
        m_session = std::make_unique<session::AuthSessionService>(
            session::AuthSessionService::Dependencies { &m_preferences, std::make_shared<core::MemoryCredentialStore>(),
                m_browser.get(), std::chrono::seconds(5), std::chrono::milliseconds(1500) });
        // What the start-up screen and the main window at "/home" use; the
        // tool statuses are stored, so no tool check runs.
        m_context = std::make_unique<core::WorkspaceContextService>();
        m_versionCheck = std::make_unique<update::AppVersionCheckService>();
        m_updates = std::make_unique<update::AppUpdateService>(update::AppUpdateService::Setup());
        workspace::DeveloperWorkspaceService::Setup workspaceSetup;
        workspaceSetup.preferences = &m_preferences;
        // The macOS programs (osascript, open, swift); the Linux desktop has
        // tests of its own.
        workspaceSetup.processContext
            = m_tools.processContext().withPlatform(workspace::ProcessContext::Platform::macOs);
        // A store of its own, separate from the session's credentials, while the preferences are
        // shared with the session.
        workspaceSetup.credentials = std::make_shared<core::MemoryCredentialStore>();
        workspaceSetup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(*m_session);
        m_workspace = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(workspaceSetup));
        workspace::DeveloperWorkspaceService* workspaceService = m_workspace.get();
        workspace::DeveloperToolStatus::Fields git;
        git.name = QStringLiteral("Git");
        git.executable = QStringLiteral("git");
        // Blocks until the statuses are stored. They have to be there before openApp starts the
        // start-up screen.
        testing::awaitTask(workspaceService->persistToolStatuses({ workspace::DeveloperToolStatus(git) }));
        // What the main window at "/home" holds.
        m_queue = std::make_unique<workspace::ToolInstallQueueService>();
        m_tray = std::make_unique<session::TrayIconService>();
        m_deepLinks = std::make_unique<session::CorvaneDeepLinkService>(nullptr);
        m_support = std::make_unique<debug_report::SupportDebugService>();
        // Last, because it dereferences the services created above.
        openApp();
    }

    void cleanupTestCase()
    {
        // The window goes first, as its pages were given the services. The services follow in the
        // reverse order of their creation, so the workspace service goes before the session its
        // backend was built on.
        m_window.reset();
        m_support.reset();
        m_deepLinks.reset();
        m_tray.reset();
        m_queue.reset();
        m_workspace.reset();
        m_updates.reset();
        m_versionCheck.reset();
        m_context.reset();
        m_session.reset();
        // Removes the override, which would otherwise keep pointing at the fake backend's address.
        core::BuildSettings::overrideForTesting(std::nullopt);
    }

    void startupRestoresNobodyAndOpensSignIn()
    {
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::signIn);
        // One page means that sign-in replaced the start-up screen instead of being stacked on top
        // of it.
        QCOMPARE(navigator()->pageCount(), 1);
        AuthScreen* screen = authScreen();
        QVERIFY(screen);
        QVERIFY(!screen->showsSignedInPage());
        QPushButton* button = screen->signInButton();
        QCOMPARE(button->objectName(), QStringLiteral("local-auth-sign-in"));
        QVERIFY(button->isEnabled());
        QVERIFY(screen->errorBanner()->isHidden());

        // The texts are looked up for the screen itself, so the comparisons follow whatever
        // language it shows.
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(screen);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("local-auth-title"))->text(), texts.intro_title());
        QCOMPARE(
            screen->findChild<QLabel*>(QStringLiteral("local-auth-subtitle"))->text(), texts.local_auth_subtitle());
        // A screen reader announces the visible label, not the automation id.
        QCOMPARE(button->accessibleName(), texts.local_auth_sign_in_cta());
        QVERIFY(!button->accessibleDescription().contains(QStringLiteral("local-auth")));
        // White on the primary fill, as the theme paints every filled button.
        QVERIFY2(labelContrast(m_window.get(), button) >= 4.4,
            qPrintable(QString::number(labelContrast(m_window.get(), button))));
        saveScreenshot(QStringLiteral("sign-in-light"));
    }

    void theButtonWaitsDisabledWhileSignInRunsThenTheBannerShowsTheError()
    {
        // The browser opens the provider's page but nobody signs in there.
        m_browser->setFollowLinks(false);
        AuthScreen* screen = authScreen();
        QPushButton* button = screen->signInButton();
        // Sends real press and release events, so the button has to be enabled and react to the
        // mouse.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(m_session->isLoading());
        QVERIFY(!button->isEnabled());
        QVERIFY(button->findChild<CircularSpinner*>()->isVisible());
        QVERIFY(screen->errorBanner()->isHidden());
        // The label stays readable on the muted fill of the busy button.
        const double busyContrast = labelContrast(m_window.get(), button);
        QVERIFY2(busyContrast >= 4.5, qPrintable(QString::number(busyContrast)));
        QTest::qWait(300); // the spinner's arc has grown
        saveScreenshot(QStringLiteral("sign-in-loading-light"));
        // A second press while it runs does nothing.
        button->click();

        // Nobody completes the sign-in, so the attempt has to end by itself. That gets its own
        // time limit instead of the QTRY default of five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->isLoading(), corvane::testing::conditionWaitMs);
        // Also guards the dereference of the optional below: a failed check leaves the slot first.
        QVERIFY(m_session->errorMessage().has_value());
        QVERIFY(button->isEnabled());
        QVERIFY(!button->findChild<CircularSpinner*>()->isVisible());
        QVERIFY(screen->errorBanner()->isVisible());
        QCOMPARE(screen->errorBanner()->message(), *m_session->errorMessage());
        // Still one address although the button was pressed twice: click() does nothing on a
        // disabled button, so no second attempt reached the browser.
        QCOMPARE(m_browser->openedUrls().size(), 1);
        saveScreenshot(QStringLiteral("sign-in-error-light"));
    }

    void aNewAttemptClearsTheBannerAndSigningInHandsOverToHome()
    {
        m_browser->setFollowLinks(true);
        AuthScreen* screen = authScreen();
        QVERIFY(screen->errorBanner()->isVisible());
        // Becomes null once the page is deleted. Sign-in can finish while the next wait runs the
        // event loop, so the banner may only be checked while the page still exists and nobody is
        // signed in.
        QPointer<AuthScreen> guarded(screen);
        screen->signInButton()->click();
        // The session clears its error as the attempt starts.
        QTRY_VERIFY(!m_session->errorMessage().has_value());
        if (guarded && !m_session->isSignedIn())
            QVERIFY(guarded->errorBanner()->isHidden());

        QTRY_VERIFY_WITH_TIMEOUT(m_session->isSignedIn(), corvane::testing::conditionWaitMs);
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::home);
        QCOMPARE(navigator()->pageCount(), 1);
        // The sign-in page is really destroyed and not just covered by the main window.
        QTRY_VERIFY(guarded.isNull());
        auto* home = qobject_cast<MainScaffold*>(navigator()->currentPage());
        QVERIFY(home);
        QTRY_COMPARE(home->shown(), MainScaffold::Shown::shell);
    }

    void signedInTheScreenForwardsOnlyWhenItIsTheCurrentRoute()
    {
        QVERIFY(m_session->isSignedIn());
        // The screen opened while somebody is signed in, under a dialog.
        QWidget* page = navigator()->pushReplacement(AppRoutes::signIn);
        QPointer<AuthScreen> screen = qobject_cast<AuthScreen*>(page);
        auto* dialog = new ModalDialog;
        dialog->open(navigator());
        QVERIFY(screen->showsSignedInPage());
        // Nothing observable marks a forward that does not happen, so the event loop runs for a
        // while to give a wrong one time to show. Checking at once would pass without proving
        // anything.
        QTest::qWait(100);
        QCOMPARE(navigator()->currentRouteName(), AppRoutes::signIn);

        // With the dialog gone, the screen is current again and goes on.
        dialog->dismissWithoutResult();
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::home);
        QTRY_VERIFY(screen.isNull());
    }

    void logoutFromHomeReturnsToSignIn()
    {
        // Relies on the previous slot having ended on the main window.
        auto* home = qobject_cast<MainScaffold*>(navigator()->currentPage());
        QVERIFY(home);
        // Starts the logout without waiting for its task; the checks below poll for its effects
        // instead.
        core::spawnDetached(home->state().logout());
        QTRY_VERIFY(!m_session->isSignedIn());
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::signIn);
        QVERIFY(authScreen()->signInButton()->isEnabled());
    }

    void darkAppearanceScreenshot()
    {
        QGuiApplication::setPalette(testing::desktopPalette(true));
        QTRY_COMPARE(m_app->brightness(), Brightness::dark);
        // The cross-fade may run late on a loaded machine: wait for its end.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_window->grab().toImage().pixel(4, 4), QRgb(0xFF050508), corvane::testing::conditionWaitMs);
        saveScreenshot(QStringLiteral("sign-in-dark"));
        QGuiApplication::setPalette(testing::desktopPalette(false));
    }

    void theBusyButtonStaysReadableInTheDark()
    {
        QGuiApplication::setPalette(testing::desktopPalette(true));
        QTRY_COMPARE(m_app->brightness(), Brightness::dark);
        // Until the cross-fades end, a snapshot of an earlier look lies on top.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_app->findChildren<QGraphicsOpacityEffect*>().isEmpty(), corvane::testing::conditionWaitMs);
        QPushButton* button = authScreen()->signInButton();
        // Enabled: white on the dark theme's primary fill, as the palette has it.
        const double enabledContrast = labelContrast(m_window.get(), button);
        // The bound is lower than the 4.4 of the light theme, because the dark theme's primary
        // fill gives white less contrast.
        QVERIFY2(enabledContrast >= 2.9, qPrintable(QString::number(enabledContrast)));

        m_browser->setFollowLinks(false);
        button->click();
        QTRY_VERIFY(m_session->isLoading());
        QTest::qWait(300); // the spinner's arc has grown
        saveScreenshot(QStringLiteral("sign-in-loading-dark"));
        const double busyContrast = labelContrast(m_window.get(), button);
        QVERIFY2(busyContrast >= 4.5, qPrintable(QString::number(busyContrast)));
        // Lets the unattended attempt run out, so that the next slot finds an enabled button and
        // can start an attempt of its own.
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->isLoading(), corvane::testing::conditionWaitMs);
        QGuiApplication::setPalette(testing::desktopPalette(false));
        // Waits until the app has followed the desktop back, so the next slot starts in the light
        // theme.
        QTRY_COMPARE(m_app->brightness(), Brightness::light);
    }

    void startupGoesHomeWhenASessionIsStored()
    {
        // Sign in, then start the app again: the stored session is restored.
        m_browser->setFollowLinks(true);
        authScreen()->signInButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_session->isSignedIn(), corvane::testing::conditionWaitMs);
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::home);
        // Deletes the app with its pages, while the session service and its memory stores live on
        // for the new window.
        m_window.reset();
        openApp();
        // Compared without waiting: no events have been processed since openApp, so the start-up
        // page is still the current one.
        QCOMPARE(navigator()->currentRouteName(), AppRoutes::startup);
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::home);
    }
};

CORVANE_TEST_MAIN(TestAuthScreen)
#include "tst_auth_screen.moc"
