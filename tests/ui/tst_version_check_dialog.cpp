/*
 * Drives the version-check dialog inside a real main window and checks its texts, buttons,
 * progress and closing. One window, update service, fake tool kit and fake browser are built in
 * initTestCase and shared by the tests, which run in the order they are declared. A test opens its
 * dialog through open(), which starts a detached coroutine that waits for the dialog and then sets
 * m_closed. Installs download from a loopback server that stops part-way, so they end by a failure
 * or by closing the dialog, and the list of exit codes stays empty. cleanup() waits for the dialog
 * to go before the next test starts.
 */
#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "fake_tool_kit.h"
#include "fakes/backend/fake_browser.h"
#include "fakes/http/raw_loopback_peer.h"

#include "core/app_platform.h"
#include "core/async.h"
#include "core/build_settings.h"
#include "core/service_links.h"
#include "l10n/app_localizations.h"
#include "ui/corvane_app.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/theme/brightness.h"
#include "ui/widgets/version_check_result_dialog.h"
#include "ui/widgets/version_row.h"
#include "update/app_update_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <memory>

using namespace corvane;
using namespace corvane::ui;
using update::AppUpdateProgress;
using update::AppUpdateState;
using update::AppVersionCheckResult;

namespace {

// The size named in the asset and in the server's Content-Length alike.
constexpr qsizetype imageSize = 10000;

// Digest and size are those of a full image of 10000 times 'x', the byte the server sends. No test
// here receives the whole image, so the digest decides nothing; the tests vary the address.
update::RemoteAppUpdateAsset assetAt(const QString& url)
{
    update::RemoteAppUpdateAsset asset;
    asset.platform = QStringLiteral("macos");
    asset.arch = QStringLiteral("x64");
    asset.installerType = update::AppUpdateInstallerType::dmg;
    asset.fileName = QStringLiteral("Corvane App.dmg");
    asset.url = url;
    asset.sha256
        = QString::fromLatin1(QCryptographicHash::hash(QByteArray(imageSize, 'x'), QCryptographicHash::Sha256).toHex());
    asset.sizeBytes = imageSize;
    return asset;
}

// The installed version comes first and the latest second; without an update both are 1.8.2-57.
// The asset does not depend on the flag, so a test can pair an asset with no update, or an update
// with no asset.
AppVersionCheckResult result(bool updateAvailable, std::optional<update::RemoteAppUpdateAsset> asset)
{
    return { QStringLiteral("1.8.2-57"), updateAvailable ? QStringLiteral("1.9.0-61") : QStringLiteral("1.8.2-57"),
        updateAvailable, std::move(asset) };
}

// A download server that sends 40 % of the image and then holds the line.
std::unique_ptr<testing::RawLoopbackPeer> stallingServer()
{
    // Multiplying before dividing matters with integers: 10000 * 2 / 5 is 4000. The header
    // promises 10000 bytes, so the client goes on waiting for the other 6000.
    return std::make_unique<testing::RawLoopbackPeer>("HTTP/1.1 200 OK\r\nContent-Length: "
            + QByteArray::number(imageSize) + "\r\n\r\n" + QByteArray(imageSize * 2 / 5, 'x'),
        false);
}

// The opener: waits for the dialog as a screen does.
QCoro::Task<> showAndRecord(
    AppVersionCheckResult checked, update::UpdateInstaller& installer, RouteStack* navigator, bool* closed)
{
    // The coroutine holds a reference to the installer and a pointer to the flag while the dialog
    // is open, so both must outlive it; here they belong to the test object.
    co_await showVersionCheckResultDialog(std::move(checked), installer, navigator);
    *closed = true;
}

} // namespace

// The version-check dialog in the root view, driving the real update
// service against a download server on 127.0.0.1 and a browser that only
// records the pages it is asked to open.
class TestVersionCheckDialog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QMainWindow> m_window;
    // Owned by m_window once it is the central widget there, so it is not deleted separately.
    CorvaneApp* m_app = nullptr;
    testing::FakeBrowser m_browser;
    std::unique_ptr<testing::FakeToolKit> m_kit;
    std::unique_ptr<update::AppUpdateService> m_updates;
    // Exit codes the service asked for; its exit callback appends here instead of ending the test
    // process.
    QList<int> m_exits;
    bool m_closed = false;

    RouteStack* navigator() const { return m_app->navigator(); }

    // Returns null when no dialog is open, which the tests catch with QVERIFY. The dialog is read
    // with no turn of the event loop, so it has to be up when spawnDetached returns. Earlier
    // dialogs must be gone by then, because value(0) takes the first in the list.
    VersionCheckResultDialog* open(AppVersionCheckResult checked)
    {
        // Cleared before the coroutine starts, as the run of an earlier dialog may have left it
        // true.
        m_closed = false;
        core::spawnDetached(showAndRecord(std::move(checked), *m_updates, navigator(), &m_closed));
        auto* dialog = qobject_cast<VersionCheckResultDialog*>(navigator()->openDialogs().value(0));
        if (dialog)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return dialog;
    }

    // The dialog must have a label of this object name, as the result of the lookup is used
    // directly.
    QString textOf(VersionCheckResultDialog* dialog, const QString& name) const
    {
        return dialog->findChild<QLabel*>(name)->text();
    }

    // A failing QVERIFY in here marks the test as failed but returns from this helper alone, so
    // the calling test goes on. The pictures go below the working directory.
    void saveScreenshot(const QString& name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QDir().mkpath(QStringLiteral("screenshots"));
        QVERIFY(m_window->grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png")));
    }

    // A change of appearance lays a fading picture of the old look over
    // the root view; it goes when the cross-fade ends.
    bool crossFadeRuns() const
    {
        // Direct children are enough, since the picture lies on the root view itself; labels
        // deeper in pages and dialogs are not looked at. Its graphics effect tells it from a plain
        // label.
        for (const QLabel* child : m_app->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (child->graphicsEffect())
                return true;
        }
        return false;
    }

    // Changes the palette as a desktop would and waits twice: until the app has taken up the new
    // brightness, then until the cross-fade is over. Without the second wait a screenshot could
    // show both looks mixed.
    void switchTheme(bool dark)
    {
        QGuiApplication::setPalette(testing::desktopPalette(dark));
        QTRY_COMPARE(m_app->brightness(), dark ? Brightness::dark : Brightness::light);
        QTRY_VERIFY_WITH_TIMEOUT(!crossFadeRuns(), corvane::testing::conditionWaitMs);
    }

    // Expects the light theme on entry and restores it at the end, so the rest of the test and the
    // tests after it keep the appearance set in initTestCase.
    void saveScreenshotsInBothThemes(const QString& name)
    {
        saveScreenshot(name + QStringLiteral("-light"));
        switchTheme(true);
        saveScreenshot(name + QStringLiteral("-dark"));
        switchTheme(false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        RouteStack::setDefaultTransitionDuration(0);
        NoticeArea::setTimeScale(0.05);
        QGuiApplication::setPalette(testing::desktopPalette(false));
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.set(core::BuildSettings::homepageBaseUrl, QStringLiteral("https://www.corvane.test"));
        core::BuildSettings::overrideForTesting(settings);
        m_browser.setFollowLinks(false);
        // The platform is handed a bare pointer to m_browser; cleanupTestCase installs an empty
        // platform again before the browser is destroyed.
        core::AppPlatform::install({ .urlLauncher = &m_browser });

        m_kit = std::make_unique<testing::FakeToolKit>();
        update::AppUpdateService::Setup setup;
        setup.processContext = m_kit->processContext();
        setup.exit = [this](int code) { m_exits.append(code); };
        setup.temporaryFolder = m_kit->temporaryFolder();
        // Far longer than the tests need to drop the connection or close the dialog, so the end of
        // the download they see is not a stall.
        setup.download.stall = std::chrono::seconds(10);
        setup.cleanupDelay = std::chrono::milliseconds(100);
        m_updates = std::make_unique<update::AppUpdateService>(std::move(setup));

        m_window = std::make_unique<QMainWindow>();
        m_window->resize(900, 640);
        m_app = new CorvaneApp({ { AppRoutes::startup, [] { return new QWidget; } } });
        m_window->setCentralWidget(m_app);
        m_window->show();
    }
    void cleanupTestCase()
    {
        // The window goes first, since a dialog in it refers to the update service, and the
        // service goes before the tool kit whose process context it was given. Left to the
        // members' own order, m_window would be destroyed last, as it is declared first.
        m_window.reset();
        m_updates.reset();
        core::AppPlatform::install({});
        core::BuildSettings::overrideForTesting(std::nullopt);
        m_kit.reset();
    }
    void cleanup()
    {
        // A dialog left open would be picked up by the next open() in place of its own, and an old
        // notice could satisfy a later test's wait for a notice.
        QTRY_VERIFY(navigator()->openDialogs().isEmpty());
        while (m_app->noticeArea()->currentNotice())
            m_app->noticeArea()->hideCurrent();
    }

    void upToDateOffersOnlyClose()
    {
        // An asset is passed although there is no update: it must not bring out a download or an
        // install button.
        VersionCheckResultDialog* dialog
            = open(result(false, assetAt(QStringLiteral("https://dl.corvane.test/a.dmg"))));
        QVERIFY(dialog);
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(dialog);
        QCOMPARE(
            textOf(dialog, QStringLiteral("local-version-check-title")), texts.local_version_check_up_to_date_title());
        QCOMPARE(
            textOf(dialog, QStringLiteral("local-version-check-body")), texts.local_version_check_up_to_date_body());
        auto* installed = dialog->findChild<VersionRow*>(QStringLiteral("local-version-check-installed"));
        auto* latest = dialog->findChild<VersionRow*>(QStringLiteral("local-version-check-latest"));
        QCOMPARE(installed->labelView()->text(), texts.local_version_check_local_label());
        QCOMPARE(installed->valueView()->text(), QStringLiteral("1.8.2-57"));
        QVERIFY(installed->isHighlighted());
        QVERIFY(!latest->isHighlighted());
        QVERIFY(!dialog->downloadButton());
        QVERIFY(!dialog->primaryButton());
        QCOMPARE(dialog->closeButton()->objectName(), QStringLiteral("local-version-check-close"));
        QCOMPARE(dialog->closeButton()->text(), texts.corvane_action_close());
        QCOMPARE(dialog->closeIconButton()->toolTip(), texts.corvane_action_close());
        QVERIFY(!dialog->progressBar()->isVisible());
        QVERIFY(dialog->surface()->width() <= 480);
        saveScreenshotsInBothThemes(QStringLiteral("version-check-up-to-date"));

        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(m_closed);
        // This holds because no earlier test opens a page. The browser is shared and its list is
        // not cleared between tests, so a test that opens one must not be placed before this.
        QVERIFY(m_browser.openedUrls().isEmpty());
    }

    void updateAvailableOpensTheDownloadPage()
    {
        VersionCheckResultDialog* dialog = open(result(true, assetAt(QStringLiteral("https://dl.corvane.test/a.dmg"))));
        QVERIFY(dialog);
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(dialog);
        QCOMPARE(textOf(dialog, QStringLiteral("local-version-check-title")),
            texts.local_version_check_update_available_title());
        QCOMPARE(textOf(dialog, QStringLiteral("local-version-check-body")),
            texts.local_version_check_update_available_body());
        QVERIFY(dialog->findChild<VersionRow*>(QStringLiteral("local-version-check-latest"))->isHighlighted());
        QVERIFY(!dialog->findChild<VersionRow*>(QStringLiteral("local-version-check-installed"))->isHighlighted());
        QCOMPARE(dialog->downloadButton()->text(), texts.local_update_available_download());
        QCOMPARE(dialog->primaryButton()->text(), texts.local_update_install_button());
        QCOMPARE(dialog->primaryButton()->objectName(), QStringLiteral("local-version-check-install"));
        // With an update on offer there is no text button for closing; the icon button, Escape and
        // a click outside remain.
        QVERIFY(!dialog->closeButton());
        saveScreenshotsInBothThemes(QStringLiteral("version-check-update-available"));

        // The page of the dialog's language; the dialog stays.
        const int before = static_cast<int>(m_browser.openedUrls().size());
        // The list of opened pages grows across the tests, so the check is for one entry more than
        // before and not for a total.
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QCOMPARE(m_browser.openedUrls().size(), before + 1);
        QCOMPARE(m_browser.openedUrls().last(), QUrl(core::corvaneSetupAppUrl(QLocale(texts.localeName()))));
        QVERIFY(!m_closed);

        // A refused page says so in a notice.
        m_browser.setAvailable(false);
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        // Restored before the wait, because the refusal has already happened within the click. The
        // browser is shared: if the check below failed first, later tests would be left with one
        // that refuses.
        m_browser.setAvailable(true);
        QTRY_VERIFY(m_app->noticeArea()->currentNotice());
        QVERIFY(m_app->noticeArea()->currentNotice()->frame()->findChild<QLabel*>()->text()
            == texts.local_update_available_open_failed());

        // A click outside closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(m_closed);
    }

    void withoutAnAssetOneDownloadButtonOpensThePage()
    {
        VersionCheckResultDialog* dialog = open(result(true, std::nullopt));
        QVERIFY(dialog);
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(dialog);
        QCOMPARE(textOf(dialog, QStringLiteral("local-version-check-body")),
            texts.local_version_check_update_download_only_body());
        QCOMPARE(dialog->primaryButton()->text(), texts.local_update_available_download());
        // Not two buttons of the same text and action.
        QVERIFY(!dialog->downloadButton());
        // The search by object name would find a hidden button too.
        QCOMPARE(dialog->findChildren<QPushButton*>(QStringLiteral("local-version-check-download")).size(), 0);
        saveScreenshotsInBothThemes(QStringLiteral("version-check-download-only"));

        const int before = static_cast<int>(m_browser.openedUrls().size());
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        QCOMPARE(m_browser.openedUrls().size(), before + 1);
        // No progress means that no install began: without an asset the primary button opens the
        // page.
        QVERIFY(!dialog->progress());
        QTest::mouseClick(dialog->closeIconButton(), Qt::LeftButton);
        QTRY_VERIFY(m_closed);
    }

    void anInstallShowsItsProgressAndMayBeRetriedAfterAFailure()
    {
        std::unique_ptr<testing::RawLoopbackPeer> server = stallingServer();
        VersionCheckResultDialog* dialog = open(result(true, assetAt(server->url())));
        QVERIFY(dialog);
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(dialog);

        // At once: indeterminate, downloading, both buttons held.
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        // Checked with no wait in between: the press itself must make the dialog busy, before any
        // byte has arrived.
        QVERIFY(dialog->isBusy());
        QVERIFY(dialog->progressBar()->isVisible());
        QVERIFY(dialog->progressBar()->isIndeterminate());
        QCOMPARE(dialog->statusLabel()->text(), texts.local_update_install_downloading());
        QVERIFY(!dialog->primaryButton()->isEnabled());
        QVERIFY(!dialog->downloadButton()->isEnabled());
        // A second press while busy starts nothing.
        dialog->primaryButton()->click();

        // The wait runs the event loop, which lets the first bytes in. 4000 of 10000 bytes give
        // the 0.4 compared below.
        QTRY_VERIFY(dialog->progress()->receivedBytes > 0);
        QCOMPARE(dialog->progressBar()->value(), std::optional<double>(0.4));
        QCOMPARE(dialog->statusLabel()->text(), texts.local_update_install_downloading());
        saveScreenshotsInBothThemes(QStringLiteral("version-check-downloading"));

        // The server goes away: the dialog's own failure text, not the
        // service's.
        server->dropConnections();
        // The default wait of QTRY_COMPARE, 5 s, is shorter than the 10 s stall limit, so the
        // failure has to come from the dropped connection.
        QTRY_COMPARE(dialog->progress()->state, AppUpdateState::failed);
        QCOMPARE(dialog->statusLabel()->text(), texts.local_update_install_failed());
        // No busy bar under the failure.
        QVERIFY(!dialog->progressBar()->isVisible());
        QVERIFY(dialog->statusLabel()->isVisible());
        QVERIFY(dialog->primaryButton()->isEnabled());
        QVERIFY(dialog->downloadButton()->isEnabled());
        saveScreenshotsInBothThemes(QStringLiteral("version-check-failed"));

        // A retry starts over from an indeterminate bar.
        std::unique_ptr<testing::RawLoopbackPeer> second = stallingServer();
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        // Received and total are both back at 0, which leaves the bar no fraction to show. No
        // event loop turn lies between the press and this check.
        QCOMPARE(*dialog->progress(), (AppUpdateProgress { AppUpdateState::downloading, 0, 0, std::nullopt }));
        QVERIFY(dialog->progressBar()->isVisible());
        QVERIFY(dialog->progressBar()->isIndeterminate());
        QCOMPARE(dialog->statusLabel()->text(), texts.local_update_install_downloading());
        QTest::mouseClick(dialog->closeIconButton(), Qt::LeftButton);
        QTRY_VERIFY(m_closed);
        QVERIFY(m_exits.isEmpty());
    }

    void closingMidDownloadStopsIt()
    {
        std::unique_ptr<testing::RawLoopbackPeer> server = stallingServer();
        VersionCheckResultDialog* dialog = open(result(true, assetAt(server->url())));
        QVERIFY(dialog);
        QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->progress()->receivedBytes > 0);
        // The dialog is deleted once closed, so from here on it is watched through a guarded
        // pointer, which turns null with it.
        QPointer<VersionCheckResultDialog> guarded(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(m_closed);
        QTRY_VERIFY(guarded.isNull());
        // The download's connection goes long before the 10 s stall limit.
        QTRY_VERIFY_WITH_TIMEOUT(server->clientClosed(), corvane::testing::conditionWaitMs);
        QVERIFY(m_exits.isEmpty());
    }

    void statusLines_data()
    {
        QTest::addColumn<AppUpdateProgress>("event");
        QTest::addColumn<QString>("expected");
        // The expected texts are English whatever the machine's language; statusLines() looks up
        // the same locale.
        const auto texts = l10n::lookupAppLocalizations(QStringLiteral("en"));
        QTest::newRow("downloading") << AppUpdateProgress { AppUpdateState::downloading, 5, 10, std::nullopt }
                                     << texts->local_update_install_downloading();
        QTest::newRow("verifying") << AppUpdateProgress { AppUpdateState::verifying, 0, 0, std::nullopt }
                                   << texts->local_update_install_verifying();
        QTest::newRow("installing") << AppUpdateProgress { AppUpdateState::installing, 0, 0, std::nullopt }
                                    << texts->local_update_install_starting();
        QTest::newRow("cancelled") << AppUpdateProgress { AppUpdateState::failed, 0, 0, QStringLiteral("cancelled") }
                                   << texts->local_update_install_cancelled();
        // The service's own words do not reach the label: the 404 message becomes the general
        // failure text, while "cancelled" above has a text of its own.
        QTest::newRow("any other failure")
            << AppUpdateProgress { AppUpdateState::failed, 0, 0, QStringLiteral("Download failed with HTTP 404.") }
            << texts->local_update_install_failed();
    }
    void statusLines()
    {
        QFETCH(AppUpdateProgress, event);
        QFETCH(QString, expected);
        const auto texts = l10n::lookupAppLocalizations(QStringLiteral("en"));
        QCOMPARE(VersionCheckResultDialog::progressLabel(*texts, event), expected);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
CORVANE_TEST_MAIN(TestVersionCheckDialog)
#include "tst_version_check_dialog.moc"
