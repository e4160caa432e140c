/*
 * Checks the application widget as a whole: its route table, the root navigator and notice area it
 * registers, and how window colour, title and theme follow the desktop appearance and the message
 * table. The tests that need an app build it over blank labelled widgets, so a pixel grabbed near
 * a corner is the window background itself. Appearance and root pointers are process-wide state,
 * so init() puts the desktop back to light before every test and each app dies with its test.
 */
#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "l10n/app_localizations.h"
#include "ui/corvane_app.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/corvane_bottom_notification.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

using namespace corvane::ui;

namespace {

// Empty screens, so the window background shows through.
QList<RouteBuilder> emptyScreens()
{
    QList<RouteBuilder> routes;
    for (const QString& name : { AppRoutes::startup, AppRoutes::signIn, AppRoutes::home, AppRoutes::settings })
        routes.append({ name, [name] {
                           auto* screen = new QWidget;
                           screen->setObjectName(name);
                           return screen;
                       } });
    return routes;
}

} // namespace

class TestCorvaneApp : public QObject {
    Q_OBJECT
private slots:
    void init() { corvane::testing::resetToLightDesktop(); }

    void routeTableListsTheFourRoutesInOrder()
    {
        QCOMPARE(AppRoutes::names(), (QStringList { "/startup", "/", "/home", "/settings" }));
    }

    void startsAtTheStartupRouteAndOwnsTheRootKeys()
    {
        // Null before and after the inner block: the roots belong to the app's lifetime, so a
        // leftover from another test would already fail here.
        QVERIFY(!RouteStack::root());
        QVERIFY(!NoticeArea::root());
        {
            CorvaneApp app(emptyScreens());
            QCOMPARE(app.navigator()->currentRouteName(), AppRoutes::startup);
            QCOMPARE(RouteStack::root(), app.navigator());
            QCOMPARE(NoticeArea::root(), app.noticeArea());
        }
        QVERIFY(!RouteStack::root());
        QVERIFY(!NoticeArea::root());
    }

    void windowBackgroundFollowsTheSystemAppearance_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("light") << false << QRgb(0xFFF5F7FB);
        QTest::newRow("dark") << true << QRgb(0xFF050508);
    }
    void windowBackgroundFollowsTheSystemAppearance()
    {
        QFETCH(bool, dark);
        QFETCH(QRgb, expected);
        QGuiApplication::setPalette(corvane::testing::desktopPalette(dark));
        CorvaneApp app(emptyScreens());
        // Without a transition the grab right after show() sees the finished page.
        app.navigator()->setTransitionDuration(0);
        app.resize(720, 520);
        app.show();
        QCOMPARE(AppColors::recordedBrightness(), dark ? Brightness::dark : Brightness::light);
        const QImage image = app.grab().toImage();
        // The two probes lie 5 px inside opposite corners of the 720 x 520 window.
        QCOMPARE(image.pixel(5, 5), expected);
        QCOMPARE(image.pixel(715, 515), expected);
    }

    void windowTitleAndNoticeTextsComeFromTheMessageTable()
    {
        QMainWindow window;
        auto* app = new CorvaneApp(emptyScreens());
        window.setCentralWidget(app);
        window.show();
        const corvane::l10n::AppLocalizations& texts = corvane::l10n::AppLocalizations::of(app);
        // Whichever of these languages the machine runs in, the title must be one of the seven;
        // the exact one is then compared through the table.
        const QStringList titles { "Corvane-App", "Corvane App", "Aplicación Corvane", "Application Corvane",
            "Applicazione Corvane", "Corvane-app", "Aplikacja Corvane" };
        QVERIFY(titles.contains(texts.local_app_window_title()));
        QCOMPARE(window.windowTitle(), texts.local_app_window_title());

        Notice* notice = showCorvaneBottomNotification(QStringLiteral("Git installed"), {});
        QVERIFY(notice);
        auto* content = notice->frame()->findChild<CorvaneBottomNotification*>();
        QCOMPARE(content->actionButton()->text(), texts.local_action_open());
    }

    void switchingTheAppearanceRebuildsTheTheme()
    {
        CorvaneApp app(emptyScreens());
        app.resize(300, 200);
        app.show();
        QCOMPARE(AppColors::current().background, AppColorPalette::light().background);
        // The palette change reaches the app through events, hence the waiting comparison; the
        // static palette is read only after the app has switched.
        QGuiApplication::setPalette(corvane::testing::desktopPalette(true));
        QTRY_COMPARE(app.brightness(), Brightness::dark);
        QCOMPARE(AppColors::current().background, AppColorPalette::dark().background);
        // The old look fades out over 200 ms.
        QTRY_COMPARE(app.grab().toImage().pixel(5, 5), QRgb(0xFF050508));
    }
};

CORVANE_TEST_MAIN(TestCorvaneApp)
#include "tst_corvane_app.moc"
