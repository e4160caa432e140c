/*
 * Checks how the host window starts, paints, follows the system's appearance and ends, with a stub
 * app library in place of the real one. The stub reports back through the text of its root label
 * and through two properties of the application object, which outlive the window. The app is
 * loaded from the event loop, not in the constructor, so the tests can attach spies and filters
 * after building the window and then wait with the QTRY macros.
 */
#include "host_window.h"

#include "platform/hosting_view.h"
#include "session/window_service_binding.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using corvane::host::HostWindow;

namespace {

// Counts the paint events of the object it watches.
class PaintCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // The base class returns false, so the event still reaches the window and the watched
        // object paints as usual.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT
private:
    static HostWindow::Options options()
    {
        HostWindow::Options options;
        options.appLibraryPath = QStringLiteral(STUB_APP_LIBRARY);
        options.preferencesFile = qEnvironmentVariable("HOME") + QStringLiteral("/preferences.ini");
        return options;
    }

private Q_SLOTS:
    void windowShapeAndTitle()
    {
        HostWindow window(options());
        QCOMPARE(window.windowTitle(), QStringLiteral("Corvane App"));
        QCOMPARE(window.minimumSize(), QSize(720, 520));
        // A size below the minimum is raised to it: 300 x 200 becomes 720 x 520.
        window.resize(300, 200);
        QCOMPARE(window.size(), QSize(720, 520));
        QVERIFY(window.loadError().isEmpty());
    }

    void loadsTheAppAfterThePluginsAreRegistered()
    {
        HostWindow window(options());
        // The entry point runs on the next turn of the event loop and sees
        // all five plugins, in their fixed order.
        QCOMPARE(window.hostingView()->rootWidget(), nullptr);
        QTRY_VERIFY(window.hostingView()->rootWidget());
        const auto* root = qobject_cast<QLabel*>(window.hostingView()->rootWidget());
        QVERIFY(root);
        QCOMPARE(root->text(),
            QStringLiteral("DeepLinkReceiverPlugin,PackageInfoPlugin,CrashReportingBridgePlugin,"
                           "PreferenceStorePlugin,UrlLauncherPlugin"));
    }

    void theAppIsTornDownBeforeThePluginHalves()
    {
        // The app's services hold pointers to the plugin halves: they go
        // first, after the screens.
        {
            // The inner block destroys the window, which runs the stub's teardown. The root must
            // exist first, because the stub sets its teardown in the same call that creates the
            // root.
            HostWindow window(options());
            QTRY_VERIFY(window.hostingView()->rootWidget());
        }
        QCOMPARE(qApp->property("stubTeardownSawPluginHalves"), QVariant(true));
        // False means that the stub's guarded pointer was already null: the root widget was
        // deleted before the teardown ran.
        QCOMPARE(qApp->property("stubTeardownSawRoot"), QVariant(false));
    }

    void missingLibraryIsReported()
    {
        HostWindow::Options broken = options();
        broken.appLibraryPath = QStringLiteral("/nonexistent/libcorvane-app.so");
        HostWindow window(broken);
        // Attaching the spy after construction misses nothing, since the load is tried on a later
        // turn of the event loop.
        QSignalSpy failed(window.hostingView(), &corvane::platform::HostingView::appLoadFailed);
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!window.loadError().isEmpty());
        QCOMPARE(failed.at(0).at(0).toString(), window.loadError());
    }

    void theWindowPaintsItsLaunchBackgroundBeforeTheAppLoads()
    {
        // The window comes first: it is shown and painted before the app
        // library is loaded, and the app's view shows only after that.
        HostWindow window(options());
        PaintCounter paints;
        // Installed before show(), so that the first paint is counted too.
        window.installEventFilter(&paints);
        // This value and the next one start so that the checks below fail; they pass only if
        // appLoaded was emitted and the lambda ran.
        int paintsWhenLoaded = -1;
        bool viewShownWhenLoaded = true;
        connect(window.hostingView(), &corvane::platform::HostingView::appLoaded, this, [&] {
            paintsWhenLoaded = paints.count;
            viewShownWhenLoaded = window.hostingView()->isVisible() && paintsWhenLoaded == 0;
        });
        window.show();
        QVERIFY(!window.hostingView()->isVisible());
        QTRY_VERIFY(window.hostingView()->rootWidget());
        QVERIFY(paintsWhenLoaded >= 1);
        QVERIFY(!viewShownWhenLoaded);
        QVERIFY(window.hostingView()->isVisible());
    }

    void aWindowThatIsNeverPaintedStillStartsTheApp()
    {
        HostWindow::Options soon = options();
        soon.latestAppStart = std::chrono::milliseconds(20);
        HostWindow window(soon);
        // With updates disabled no paint event arrives, so the app has to start through the 20 ms
        // limit instead.
        window.setUpdatesEnabled(false);
        window.show();
        QTRY_VERIFY(window.hostingView()->rootWidget());
    }

    void launchBackgroundFollowsTheAppearance_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("light") << false << QColor(0xF5, 0xF7, 0xFB);
        QTest::newRow("dark") << true << QColor(0x05, 0x05, 0x08);
    }
    void launchBackgroundFollowsTheAppearance()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, expected);
        const QPalette original = QGuiApplication::palette();
        QPalette system = original;
        // Window and text colour are set as a pair: dark is light text on a dark window, light the
        // reverse.
        system.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        system.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        QGuiApplication::setPalette(system);

        HostWindow::Options noApp = options();
        // Without a library no root widget is put over the background, so the pixel in the middle
        // shows the launch colour itself.
        noApp.appLibraryPath.clear();
        HostWindow window(noApp);
        window.resize(800, 600);
        const QImage image = window.grab().toImage();
        // Restored before the comparison, because a failing QCOMPARE returns from the function and
        // would leave the changed palette to later tests.
        QGuiApplication::setPalette(original);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), expected);
    }

    void windowBackgroundFollowsAnAppearanceChange()
    {
        const QPalette original = QGuiApplication::palette();
        QPalette light = original;
        light.setColor(QPalette::Window, QColor(240, 240, 240));
        light.setColor(QPalette::WindowText, Qt::black);
        // Set before the window is built, so that it starts light whatever the system uses.
        QGuiApplication::setPalette(light);
        HostWindow::Options noApp = options();
        noApp.appLibraryPath.clear();
        HostWindow window(noApp);

        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        QGuiApplication::setPalette(dark);
        // Delivers events still queued by the palette change, so that the colours are read after
        // the window has handled it.
        QCoreApplication::sendPostedEvents();
        const QColor windowColour = window.palette().color(QPalette::Window);
        const QColor viewColour = window.hostingView()->palette().color(QPalette::Window);
        QGuiApplication::setPalette(original);
        QCOMPARE(windowColour, HostWindow::darkBackground);
        // The window turns dark, while the hosting view keeps the light launch background it was
        // built with.
        QCOMPARE(viewColour, HostWindow::lightBackground);
    }

    void windowServiceFindsAndShowsTheMainWindow()
    {
        using corvane::session::WindowServiceBinding;
        {
            HostWindow window(options());
            // The window has not been shown yet and is found all the same. The cast gives both
            // sides of QCOMPARE one type.
            QCOMPARE(WindowServiceBinding::currentMainWindow(), static_cast<void*>(&window));
            QVERIFY(!window.isVisible());
            // Minimized counts as visible in Qt, so the restored state needs its own check besides
            // isVisible().
            window.showMinimized();
            WindowServiceBinding::showMainWindow();
            QVERIFY(window.isVisible());
            QVERIFY(!window.isMinimized());
        }
        // Without a window there is nothing to show, and nothing happens.
        QCOMPARE(WindowServiceBinding::currentMainWindow(), nullptr);
        WindowServiceBinding::showMainWindow();
    }
};

CORVANE_TEST_MAIN(TestHostWindow)
#include "tst_host_window.moc"
