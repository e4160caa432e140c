// The main window's shell: the sidebar's two widths and items, the header's
// downloads badge, the content pane's loading, failure and content states,
// scroll offsets, the quick-search shortcuts and the screenshots.

#include "main_window_fixture.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window/app_sidebar.h"
#include "ui/main_window/downloads_toolbar_button.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window/main_shell.h"
#include "ui/main_window/search_dialog.h"
#include "ui/main_window/shell_content_pane.h"
#include "ui/main_window/shell_page_header.h"
#include "ui/main_window/shell_search_trigger.h"
#include "ui/main_window/sidebar_nav_button.h"
#include "ui/main_window/sidebar_organization_button.h"
#include "ui/main_window/workspace_load_failure_panel.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <map>

using namespace corvane;
using corvane::testing::awaitTask;
using corvane::testing::MainWindowFixture;
using ui::DesktopSection;
using ui::DownloadsToolbarButton;
using Body = ui::SnapshotPaneState::Body;

// Drives a real shell window against a fake backend and checks what its widgets report afterwards.
// Most tests sign in through openSignedIn, act on a widget or on the scaffold state, and read the
// result back, with QTRY_ macros where it arrives through the event loop. An AnswerGate set as
// loadGate holds a snapshot load until opened, so the state in between can be checked; gates and
// failure texts must be set before the load they are meant for. The metatype lets an optional
// badge be a column in the badge test's data table.
Q_DECLARE_METATYPE(std::optional<DownloadsToolbarButton::Badge>)

namespace {

// Install jobs the test ends by hand.
struct HeldSessions {
    // An entry appears only once the queue has run that job's runner; at() throws for an id whose
    // job has not started.
    std::map<QString, workspace::ToolInstallReporter> reporters;

    // The returned lambda captures this, so the HeldSessions object must stay alive and in place
    // for as long as the queue may still start the job.
    workspace::ToolInstallTask::Runner runner(const QString& id)
    {
        return [this, id] {
            // The session goes to the queue while its reporter stays here, so the job runs until
            // the test calls fail or succeed. A second run under the same id replaces the earlier
            // reporter.
            auto [session, reporter] = workspace::ToolInstallSession::create(QStringLiteral("abgebrochen"));
            reporters.insert_or_assign(id, reporter);
            return session;
        };
    }
};

bool searchIsOpen(ui::RouteStack* navigator)
{
    // Looks through the whole stack of open dialogs, not just the top one; a dialog of another
    // type does not count.
    for (ui::ModalDialog* dialog : navigator->openDialogs())
        if (qobject_cast<ui::SearchDialog*>(dialog))
            return true;
    return false;
}

} // namespace

class TestMainShell : public QObject {
    Q_OBJECT
private:
    // A pointer rather than a plain member, because screenshots() replaces the fixture in the
    // middle of a test.
    std::unique_ptr<MainWindowFixture> f;

    // These accessors go through the fixture on every call, so they follow a replaced fixture.
    // They need an opened home view.
    ui::MainShell* shell() const { return f->home()->shell(); }
    ui::MainScaffoldState& state() const { return f->home()->state(); }
    ui::ShellContentPane* pane() const { return shell()->contentPane(); }

    // Without waiting for the snapshot: some tests hold or fail its load.
    ui::MainShell* openSignedIn()
    {
        f->signIn();
        ui::MainShell* opened = f->openShell();
        // Lets the event loop deliver answers that are not held back, yet returns even if the load
        // is still waiting at a gate.
        QTest::qWait(20);
        return opened;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row too, so no row sees the window size or
    // session of the one before.
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void theSidebarIsCompactBelow880_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // 879 and 880 sit on either side of the switch: the first must be compact, the second
        // wide.
        QTest::newRow("879") << 879 << true;
        QTest::newRow("880") << 880 << false;
        QTest::newRow("1280") << 1280 << false;
    }
    void theSidebarIsCompactBelow880()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QVERIFY(openSignedIn());
        f->window().resize(width, 700);
        // The new size reaches the shell through layout events, so the sidebar is only read once
        // the shell has the width.
        QTRY_COMPARE(shell()->width(), width);
        ui::AppSidebar* sidebar = shell()->sidebar();
        QCOMPARE(sidebar->isCompact(), compact);
        QCOMPARE(sidebar->width(), compact ? 72 : 272);
        ui::SidebarNavButton* projects = sidebar->itemFor(DesktopSection::projects);
        QCOMPARE(projects->isCompact(), compact);
        // The tooltip is there only in the compact form: at 879 it must have text, at 880 it must
        // be empty.
        QCOMPARE(projects->toolTip().isEmpty(), !compact);
        QCOMPARE(sidebar->searchTrigger()->isCompact(), compact);
        QCOMPARE(sidebar->searchTrigger()->toolTip().isEmpty(), !compact);
    }

    void theViewsCarryTheirIdentifiers()
    {
        QVERIFY(openSignedIn());
        for (const char* id :
            { "local-tab-projects", "local-tab-remote-development", "local-tab-dev-setup", "local-tab-settings",
                "sidebar-organization-name", "sidebar-search", "shell-page-title", "nav-tool-download" })
            QVERIFY2(ui::findByAutomationId(shell(), QString::fromLatin1(id)), id);
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(shell());
        QCOMPARE(
            ui::findByAutomationId(shell(), "local-tab-settings")->accessibleDescription(), texts.local_tab_settings());
        QCOMPARE(shell()->header()->titleLabel()->text(), texts.local_tab_projects());
        // Expects the label for platforms other than Apple's; the static call below covers the
        // Apple form without running there.
        QCOMPARE(shell()->sidebar()->searchTrigger()->keyCapText(), QStringLiteral("Ctrl+K"));
        QCOMPARE(ui::ShellSearchTrigger::shortcutLabel(true), QStringLiteral("⌘K"));
        // The organization's name is outside text: drawn as written.
        QCOMPARE(shell()->findChild<ui::ElidedLabel*>(QStringLiteral("sidebar-organization-label"))->text(),
            QStringLiteral("Alpha"));
    }

    void withoutAnOrganizationTheButtonOpensTheSwitcher()
    {
        // Set before signing in, so that the first load already finds no organization.
        f->backend().setOrganizations({});
        QVERIFY(openSignedIn());
        QAbstractButton* button
            = qobject_cast<QAbstractButton*>(ui::findByAutomationId(shell(), QStringLiteral("sidebar-no-org")));
        QVERIFY(button);
        // Signing in has already sent requests, so only the increase after the click is compared.
        const qsizetype requests = f->backend().peer().requests().size();
        button->click();
        // The switcher reloads the organizations; with none it opens nothing.
        QTRY_COMPARE(f->backend().peer().requests().size(), requests + 1);
        // A dialog would open only after the answer is handled; checking at once could pass too
        // early.
        QTest::qWait(20);
        QVERIFY(f->navigator()->openDialogs().isEmpty());
    }

    void whileTheSessionLoadsTheOrganizationButtonWaits()
    {
        QVERIFY(openSignedIn());
        // Keeps the browser from following the sign-in link, so the session is still loading when
        // the button is clicked.
        f->browser().setFollowLinks(false);
        const qsizetype requests = f->backend().peer().requests().size();
        // The coroutine starts running at the call, which is why isLoading can be checked right
        // after. The task is kept so that it can be awaited at the end.
        QCoro::Task<bool> signIn = f->session().startSignIn();
        QVERIFY(f->session().isLoading());
        // The sign-in's own request for the provider settings, then the click.
        QTRY_COMPARE(f->backend().peer().requests().size(), requests + 1);
        shell()->sidebar()->organizationButton()->button()->click();
        QTest::qWait(50);
        // A reload by the switcher would have made it requests + 2.
        QCOMPARE(f->backend().peer().requests().size(), requests + 1);
        QVERIFY(f->navigator()->openDialogs().isEmpty());
        // Lets the sign-in end while the fixture still exists; its result does not matter here.
        awaitTask(std::move(signIn), std::chrono::seconds(10));
    }

    void theBadge_data()
    {
        using Badge = DownloadsToolbarButton::Badge;
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<std::optional<Badge>>("badge");
        // The empty value is spelled out as std::optional<Badge> because a row's value must have
        // exactly the column's type; std::nullopt would not match.
        QTest::newRow("nothing") << 0 << false << std::optional<Badge>();
        // Running jobs win over failures: 3 active with a failure gives "3" without the warning,
        // and only 0 active lets the "!" through.
        QTest::newRow("three active, some failed") << 3 << true << std::optional(Badge { "3", false });
        QTest::newRow("one active") << 1 << false << std::optional(Badge { "1", false });
        QTest::newRow("only failed ones") << 0 << true << std::optional(Badge { "!", true });
    }
    void theBadge()
    {
        QFETCH(int, active);
        QFETCH(bool, failed);
        QFETCH(std::optional<DownloadsToolbarButton::Badge>, badge);
        const std::optional<DownloadsToolbarButton::Badge> shown = DownloadsToolbarButton::badgeFor(active, failed);
        // A mismatch ends the test here, so shown is never dereferenced while empty.
        QCOMPARE(shown.has_value(), badge.has_value());
        if (badge) {
            QCOMPARE(shown->text, badge->text);
            QCOMPARE(shown->warning, badge->warning);
        }
    }

    void theBadgeFollowsTheQueue()
    {
        QVERIFY(openSignedIn());
        DownloadsToolbarButton* button = shell()->header()->downloadsButton();
        QVERIFY(!button->badge());
        HeldSessions sessions;
        f->queue().enqueue(QStringLiteral("Git"), sessions.runner("git"), testing::FakeWindowServices::tool("git"));
        f->queue().enqueue(QStringLiteral("cv"), sessions.runner("cv"), testing::FakeWindowServices::tool("cv"));
        // Read without waiting, so enqueue has to update the badge before it returns.
        QCOMPARE(button->badge()->text, QStringLiteral("2"));
        // Two jobs less the failed one leaves "1", and the failure stays hidden while cv still
        // runs. Once cv succeeds, nothing is active and the earlier failure shows as "!".
        sessions.reporters.at("git").fail(QStringLiteral("kaputt"));
        QTRY_COMPARE(button->badge()->text, QStringLiteral("1"));
        QVERIFY(!button->badge()->warning);
        sessions.reporters.at("cv").succeed(QStringLiteral("ok"));
        QTRY_COMPARE(button->badge()->text, QStringLiteral("!"));
        QVERIFY(button->badge()->warning);
    }

    void theSpinnerShowsUntilTheFirstLoadFailsThenThePanel()
    {
        // The services keep only a pointer to the gate, so it must outlive the load that waits at
        // it.
        testing::AnswerGate gate;
        f->services->loadGate = &gate;
        // The tags have to come back unchanged in the panel's error text.
        f->services->loadFailure = QStringLiteral("Backend <b>nicht</b> erreichbar.");
        QVERIFY(openSignedIn());
        QCOMPARE(pane()->snapshotBody(), Body::progress);
        gate.open();
        QTRY_COMPARE(pane()->snapshotBody(), Body::loadFailure);
        ui::WorkspaceLoadFailurePanel* panel = pane()->loadFailurePanel();
        QCOMPARE(panel->errorText(), QStringLiteral("Backend <b>nicht</b> erreichbar."));

        // A reload over the failure shows the spinner, not the old panel.
        testing::AnswerGate again;
        f->services->loadGate = &again;
        // A different text from the first failure, so the final comparison cannot pass on the old
        // panel.
        f->services->loadFailure = QStringLiteral("Zeitüberschreitung");
        panel->reloadButton()->click();
        QCOMPARE(pane()->snapshotBody(), Body::progress);
        again.open();
        QTRY_COMPARE(pane()->snapshotBody(), Body::loadFailure);
        // The panel is fetched again, since the reload may have replaced the one that panel points
        // to.
        QCOMPARE(pane()->loadFailurePanel()->errorText(), QStringLiteral("Zeitüberschreitung"));

        // The settings stay usable.
        awaitTask(state().selectDesktopSection(DesktopSection::settings));
        QVERIFY(pane()->showsSettings());
        QVERIFY(pane()->settingsScroll()->isVisible());

        // Going to the sign-in from the panel logs out.
        awaitTask(state().selectDesktopSection(DesktopSection::remoteDevelopment));
        pane()->loadFailurePanel()->loginButton()->click();
        QTRY_VERIFY(!f->session().isSignedIn());
    }

    void onlyAVisibleReloadShowsTheBar()
    {
        QVERIFY(openSignedIn());
        QCOMPARE(pane()->snapshotBody(), Body::content);
        QVERIFY(!pane()->showsProgressBar());
        testing::AnswerGate quiet;
        f->services->loadGate = &quiet;
        // Started detached because awaiting it here would never return: the gate is opened only
        // further down.
        core::spawnDetached(state().restartWorkspaceSnapshot({ .quiet = true, .refreshToolsOnly = true }));
        QCOMPARE(pane()->snapshotBody(), Body::content);
        QVERIFY(!pane()->showsProgressBar());
        quiet.open();
        // The quiet load must be over before the visible one starts, or the two would overlap.
        QTRY_VERIFY(!state().workspace().isRefreshing());

        testing::AnswerGate visible;
        f->services->loadGate = &visible;
        core::spawnDetached(state().restartWorkspaceSnapshot({}));
        // Default options make the reload visible, and the bar must be up as soon as the load has
        // started.
        QVERIFY(pane()->showsProgressBar());
        visible.open();
        QTRY_VERIFY(!pane()->showsProgressBar());
    }

    void scrollOffsetsStayUnderTheirKey()
    {
        // Replaced before the shell opens so its first build uses it. 3000 pixels overflow the
        // pane, and sharing the factory gives both sections the same scroll range.
        f->views.projectsTab = [](const ui::MainWindowRoles&, const workspace::DeveloperWorkspaceSnapshot&) {
            auto* tall = new QWidget;
            tall->setMinimumHeight(3000);
            return tall;
        };
        f->views.devSetupTab = f->views.projectsTab;
        QVERIFY(openSignedIn());
        QScrollBar* bar = pane()->mainScroll()->verticalScrollBar();
        // The range is known only after layout; before that, a position of 700 would be clamped to
        // the smaller maximum.
        QTRY_VERIFY(bar->maximum() > 1000);
        bar->setSliderPosition(700);
        // SliderMove takes the position over as the value and emits actionTriggered, as a user's
        // drag does; setValue alone would not emit it.
        bar->triggerAction(QAbstractSlider::SliderMove);
        QCOMPARE(bar->value(), 700);

        // The detour takes the scrolled view off the screen, so the 700 afterwards has to come
        // from the stored offset.
        awaitTask(state().selectDesktopSection(DesktopSection::settings));
        awaitTask(state().selectDesktopSection(DesktopSection::devSetup));
        // The three snapshot sections share their key.
        QTRY_COMPARE(pane()->mainScroll()->verticalScrollBar()->value(), 700);
        // A rebuild of the same section keeps it too.
        awaitTask(state().restartWorkspaceSnapshot({ .quiet = true, .reuseTools = true }));
        QTRY_COMPARE(pane()->mainScroll()->verticalScrollBar()->value(), 700);
        // The settings have a key of their own, so scrolling the snapshot sections must leave it
        // at 0.
        QCOMPARE(shell()->pageStorage().offset(ui::ShellContentPane::settingsScrollKey), 0);
    }

    void ctrlKAndMetaKOpenTheSearch()
    {
        QVERIFY(openSignedIn());
        // Focus arrives through the event loop, and the key presses below are meant for a focused
        // shell.
        QTRY_VERIFY(shell()->hasFocus());
        // Qt swaps Control and Meta on macOS, so both are tried whatever the platform.
        for (Qt::KeyboardModifier modifier : { Qt::ControlModifier, Qt::MetaModifier }) {
            QTest::keyClick(shell(), Qt::Key_K, modifier);
            QTRY_VERIFY(searchIsOpen(f->navigator()));
            f->navigator()->openDialogs().first()->dismissWithoutResult();
            // Without this wait the next round could find the dialog just dismissed and pass
            // without a new one.
            QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());
            shell()->setFocus();
        }
        // With another modifier as well, nothing.
        QTest::keyClick(shell(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(20);
        QVERIFY(f->navigator()->openDialogs().isEmpty());
        // The sidebar's trigger too.
        shell()->sidebar()->searchTrigger()->click();
        QTRY_VERIFY(searchIsOpen(f->navigator()));
        f->navigator()->openDialogs().first()->dismissWithoutResult();
    }

    void aNewlySelectedItemEasesInTheOldOneDropsAtOnce()
    {
        QVERIFY(openSignedIn());
        ui::SidebarNavButton* projects = shell()->sidebar()->itemFor(DesktopSection::projects);
        ui::SidebarNavButton* settings = shell()->sidebar()->itemFor(DesktopSection::settings);
        // 1.0 is fully selected, 0.0 not at all.
        QCOMPARE(projects->selectionValue(), 1.0);
        settings->click();
        QCOMPARE(state().sections().section(), DesktopSection::settings);
        // These checks run straight after the click, before the event loop can advance an
        // animation: the old item is already at 0.0 while the new one is still below 1.0.
        QCOMPARE(projects->selectionValue(), 0.0);
        QVERIFY(settings->selectionValue() < 1.0);
        QVERIFY(settings->isChecked());
        QTRY_COMPARE(settings->selectionValue(), 1.0);
    }

    void screenshots()
    {
        for (const bool dark : { false, true }) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            // Dropped first, because assigning alone would build the new fixture while the old one
            // still exists.
            f.reset();
            f = std::make_unique<MainWindowFixture>();
            f->setDark(dark);
            // Opens the home view before signing in, for the picture of the loading state; the
            // same fixture then signs in for the next three.
            f->openHome();
            f->saveScreenshot(QStringLiteral("main-loading-") + theme);

            QVERIFY(openSignedIn());
            f->window().resize(1280, 800);
            f->saveScreenshot(QStringLiteral("main-shell-wide-") + theme);
            // 820 is below the 880 limit, so the sidebar turns compact, and the settings picture
            // keeps that size.
            f->window().resize(820, 640);
            f->saveScreenshot(QStringLiteral("main-shell-compact-") + theme);
            awaitTask(state().selectDesktopSection(DesktopSection::settings));
            f->saveScreenshot(QStringLiteral("main-settings-compact-") + theme);

            // The failure has to be in place before the first load, which the fixture above has
            // already done.
            f.reset();
            f = std::make_unique<MainWindowFixture>();
            f->services->loadFailure = QStringLiteral(
                "GitLab-Konfiguration konnte nicht geladen werden: Connection refused (127.0.0.1:9443)");
            f->window().resize(1280, 800);
            f->setDark(dark);
            QVERIFY(openSignedIn());
            // The picture must wait for the panel, or it could catch the spinner.
            QTRY_COMPARE(pane()->snapshotBody(), Body::loadFailure);
            f->saveScreenshot(QStringLiteral("main-load-failed-") + theme);
        }
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
CORVANE_TEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"
