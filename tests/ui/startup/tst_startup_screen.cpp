/*
 * Shows the start-up screen as the first page of a real CorvaneApp in a main window and follows
 * where the root stack goes from there. Each test sets the fake services first and calls openApp()
 * last, since the sequence starts to read them once the screen is up. A gate or an open tool
 * stream can hold the sequence midway, so that a test can look at the screen before it leaves. The
 * steps run through the event loop, so results are polled with the QTRY macros, and cleanup()
 * tears the window down between tests.
 */
#include "fake_startup_services.h"
#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "l10n/app_localizations.h"
#include "ui/corvane_app.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/screens/startup_screen.h"
#include "ui/startup/startup_sequence.h"
#include "ui/theme/brightness.h"
#include "ui/widgets/local_client_launch_body.h"
#include "ui/widgets/version_check_result_dialog.h"
#include "update/app_update_service.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>

#include <memory>

using namespace corvane;
using namespace corvane::ui;
using testing::AnswerGate;
using testing::FakeStartupServices;

// The start-up screen in the root view, with its sequence on fake services:
// the status line, the way out and what follows it on the root stack.
class TestStartupScreen : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FakeStartupServices> m_services;
    std::unique_ptr<QMainWindow> m_window;
    // Owned by m_window as its central widget, so it may be used only between openApp() and
    // cleanup().
    CorvaneApp* m_app = nullptr;

    RouteStack* navigator() const { return m_app->navigator(); }
    // Null as soon as another page is on top, because the other routes show plain labels.
    StartupScreen* screen() const { return qobject_cast<StartupScreen*>(navigator()->currentPage()); }
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(m_app); }

    void openApp()
    {
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(1000, 680);
        // The route lambda copies this pointer, so the services live as long as the app can still
        // build or run the screen.
        std::shared_ptr<FakeStartupServices> services = m_services;
        // Labels are enough for sign-in and home: the tests read only the name of the route that
        // was reached.
        m_app = new CorvaneApp({
            { AppRoutes::startup, [services] { return new StartupScreen(FakeStartupServices::of(services)); } },
            { AppRoutes::signIn, [] { return new QLabel(QStringLiteral("sign-in")); } },
            { AppRoutes::home, [] { return new QLabel(QStringLiteral("home")); } },
        });
        m_window->setCentralWidget(m_app);
        m_window->show();
    }

    // Light and dark, into screenshots/ of the test's build folder.
    void saveScreenshots(const QString& name)
    {
        for (const bool dark : { false, true }) {
            QGuiApplication::setPalette(testing::desktopPalette(dark));
            const Brightness wanted = dark ? Brightness::dark : Brightness::light;
            // The app follows the palette through the event loop, so the new brightness has to
            // arrive before the wait for the colour change starts.
            QTRY_COMPARE(m_app->brightness(), wanted);
            QTest::qWait(CorvaneApp::themeChangeMs + 150);
            // Delivers the layout requests still queued for any widget, so the grab shows the
            // final geometry.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QDir().mkpath(QStringLiteral("screenshots"));
            QVERIFY(m_window->grab().save(QStringLiteral("screenshots/") + name
                + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) + QStringLiteral(".png")));
        }
        // The loop ends in dark; the rest of the calling test goes on in light.
        QGuiApplication::setPalette(testing::desktopPalette(false));
    }

    // Gives an empty string while the area, the notice, its frame or its label is absent, so
    // QTRY_COMPARE can poll it before the notice exists.
    QString noticeText() const
    {
        Notice* notice = NoticeArea::root() ? NoticeArea::root()->currentNotice() : nullptr;
        if (!notice || !notice->frame())
            return {};
        auto* label = notice->frame()->findChild<QLabel*>(QStringLiteral("corvane-notice-text"));
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    // Set before the first stack is built, so a route change has no animation to wait for.
    void initTestCase() { RouteStack::setDefaultTransitionDuration(0); }

    void init()
    {
        testing::resetToLightDesktop();
        m_services = std::make_shared<FakeStartupServices>();
    }

    void cleanup()
    {
        // Deletes the app and its pages with the window; the short wait then lets posted events
        // and deferred deletes run before init() makes new services.
        m_window.reset();
        QTest::qWait(10);
    }

    void thePreparingLineThenHomeWithTheDialogAndTheNoticeBeneath()
    {
        // The services hold only a pointer to this local gate, so it has to be opened before the
        // test ends.
        AnswerGate restore;
        m_services->restoreGate = &restore;
        m_services->storedSession = true;
        m_services->updateResult
            = update::AppVersionCheckResult { QStringLiteral("1.8.2"), QStringLiteral("1.9.0"), true, std::nullopt };
        m_services->pendingUpdateFailure = true;
        openApp();
        // One waiting caller means the sequence stands at the session restore, so the screen
        // cannot leave while it is checked.
        QTRY_COMPARE(restore.waiting(), 1);
        QVERIFY(screen());
        QCOMPARE(screen()->objectName(), QStringLiteral("local-startup-screen"));
        // No step has set a status yet, so the launch body falls back to the localised preparing
        // text.
        QVERIFY(!screen()->statusText());
        QCOMPARE(screen()->launchBody()->status(), texts().local_startup_preparing());
        saveScreenshots(QStringLiteral("startup-preparing"));

        restore.open();
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::home);
        // One page means home took the place of the start-up page and was not pushed on top of it;
        // there is no way back to it.
        QCOMPARE(navigator()->pageCount(), 1);
        // A frame later: the dialog over the main window, the notice beneath.
        QTRY_COMPARE(navigator()->openDialogs().size(), 1);
        auto* dialog = qobject_cast<VersionCheckResultDialog*>(navigator()->openDialogs().first());
        QVERIFY(dialog);
        QCOMPARE(dialog->result().latestVersionLabel, QStringLiteral("1.9.0"));
        QTRY_COMPARE(noticeText(),
            texts().local_update_install_previous_failed(QStringLiteral("/tmp/corvane-app-update-Ab12Cd/update.log")));
        QCOMPARE(NoticeArea::root()->currentNotice()->duration(),
            std::chrono::milliseconds(StartupScreen::previousUpdateFailureNoticeMs));
        dialog->dismissWithoutResult();
    }

    void theToolCheckLineThenHomeWithoutDialog()
    {
        m_services->storedSession = true;
        m_services->persistedToolStatuses = false;
        // The third event brings the Git line. With the stream left open after it, the check waits
        // there until the test adds the last event.
        m_services->toolEvents = m_services->toolEvents.mid(0, 3);
        m_services->closeToolStream = false;
        openApp();
        QTRY_COMPARE(screen()->launchBody()->status(), StartupSequence::checkingToolStatus(QStringLiteral("Git")));
        // The wording itself, since the line above compares with the same helper that builds the
        // text.
        QCOMPARE(*screen()->statusText(), QStringLiteral("Prüfe Git…"));
        saveScreenshots(QStringLiteral("startup-tool-check"));

        m_services->toolStream.add(m_services->usualToolCheck().last());
        m_services->toolStream.close();
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::home);
        // Dialog and notice come after the route change, so checking at once would pass even if
        // they were about to appear.
        QTest::qWait(20);
        QVERIFY(navigator()->openDialogs().isEmpty());
        QVERIFY(!NoticeArea::root()->currentNotice());
    }

    void theFailurePathGoesToSignInWithNothingElse()
    {
        // Signed in, a newer version and a failed earlier update, but the
        // agent start fails.
        m_services->context.mode = core::WorkspaceRuntimeMode::workspace;
        m_services->storedSession = true;
        m_services->failing = QStringList { QStringLiteral("agent") };
        m_services->updateResult
            = update::AppVersionCheckResult { QStringLiteral("1.8.2"), QStringLiteral("1.9.0"), true, std::nullopt };
        m_services->pendingUpdateFailure = true;
        openApp();
        // Sign-in is reached although a session is stored: a failed start outweighs it.
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::signIn);
        QTest::qWait(20);
        QVERIFY(navigator()->openDialogs().isEmpty());
        QVERIFY(!NoticeArea::root()->currentNotice());
    }

    void aScreenThatIsNoLongerShownIsLeftAlone()
    {
        AnswerGate restore;
        m_services->restoreGate = &restore;
        m_services->storedSession = true;
        openApp();
        QTRY_COMPARE(restore.waiting(), 1);
        // Takes the start-up page off the stack while its sequence is still held at the restore.
        navigator()->pushReplacement(AppRoutes::signIn);
        restore.open();
        // This is the sequence's last service call, so only its departure is left. The wait gives
        // a wrong move to home the time to show.
        QTRY_VERIFY(m_services->calls.contains(QStringLiteral("consumePendingUpdateFailure")));
        QTest::qWait(20);
        QCOMPARE(navigator()->currentRouteName(), AppRoutes::signIn);
        QCOMPARE(navigator()->pageCount(), 1);
    }
};

CORVANE_TEST_MAIN(TestStartupScreen)
#include "tst_startup_screen.moc"
