// The views of the remote-development section: the active card and its
// status, the switched-off panel with the network access selector and its
// tiles, the local-network question, the loading dialog, the project grid
// and cards, the start and stop of a project, and the screenshots.

#include "remote_section_fixture.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/themed_label.h"
#include "ui/remote/local_network_activation_confirm_dialog.h"
#include "ui/remote/remote_development_control_card.h"
#include "ui/remote/remote_development_disabled_state.h"
#include "ui/remote/remote_development_glyph_tile.h"
#include "ui/remote/remote_development_loading_dialog.h"
#include "ui/remote/remote_development_network_access_option.h"
#include "ui/remote/remote_development_network_access_read_only.h"
#include "ui/remote/remote_development_network_access_selector.h"
#include "ui/remote/remote_development_section.h"
#include "ui/remote/remote_development_section_state.h"
#include "ui/remote/remote_project_card.h"
#include "ui/remote/remote_project_grid.h"
#include "ui/remote/remote_project_needs_clone.h"

#include <QAccessible>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::testing::AnswerGate;
using corvane::testing::FakeRemoteDevelopmentServices;
using corvane::testing::RemoteSectionFixture;
using Access = remote::RemoteDevelopmentNetworkAccess;
using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;
using Action = ui::RemoteProjectCard::Action;
using ColorRole = QColor ui::AppColorPalette::*;

// Qt's meta-type macro specialises a template, so it has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<TunnelState>)
Q_DECLARE_METATYPE(ColorRole)

namespace {

// The look a data row expects of the control card. The test's switch turns it into title, subtitle
// and colour, so a row names one value instead of three.
enum class Status { active, connecting, reconnecting };

} // namespace

// Stands after the closing brace of the unnamed namespace because the macro must be used at global
// scope. It lets the enum travel through a test column and QFETCH.
Q_DECLARE_METATYPE(Status)

class TestRemoteDevelopmentViews : public QObject {
    Q_OBJECT
private:
    // Lives for one test function or one data row: init() makes it and cleanup() destroys it. The
    // helpers below all go through it, so pointers and references they return must not outlast the
    // row.
    std::unique_ptr<RemoteSectionFixture> f;

    FakeRemoteDevelopmentServices& services() const { return f->fake(); }
    ui::RemoteDevelopmentSection* section() const { return f->section(); }
    // Asks the section anew on each call. The result can be null, which is why buildRunning()
    // checks it, and tests that change the state call this again instead of keeping an old
    // pointer.
    ui::RemoteDevelopmentControlCard* card() const { return section()->controlCard(); }
    const l10n::AppLocalizations& texts() const { return f->texts(); }

    // Returns the first card whose project has this slug, or null if none has. The callers here
    // use the result unchecked, so the slug has to be in the snapshot that was built last. It too
    // is called again after each state change.
    ui::RemoteProjectCard* cardOf(const QString& slug) const
    {
        for (ui::RemoteProjectCard* each : section()->projectCards())
            if (each->project().slug() == slug)
                return each;
        return nullptr;
    }

    // Brings the section up with the server already running, which shows the control card instead
    // of the switched-off panel. Access, tunnel, instances and scripts that the first build should
    // see have to be set on the fake before this call.
    void buildRunning(const QList<workspace::WorkspaceProject>& projects)
    {
        services().serverRunning = true;
        f->build(f->snapshot(projects));
        QVERIFY(card());
    }

    // A view alone in a window of that width.
    static void showAt(QWidget* view, int width)
    {
        view->show();
        // A view whose height depends on its width gets the height it asks for at exactly this
        // width. Any other view gets the height of its size hint.
        view->resize(width, view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height());
        // Delivers pending layout requests at once, so the geometry the tests read afterwards
        // belongs to the new width. The short wait then lets the remaining events run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(10);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for the functions with a data table,
    // before each row. A tunnel state or script set in one row therefore can't reach the next.
    void init() { f = std::make_unique<RemoteSectionFixture>(); }
    void cleanup() { f.reset(); }

    // The first two rows pair a poor tunnel state with a mode that doesn't use the tunnel, and the
    // card still has to be active and openable. In cloud mode, disconnected has no look of its
    // own: it shows as connecting.
    void theCardStatusFollowsTheTunnelThroughTheCloudOnly_data()
    {
        QTest::addColumn<Access>("access");
        QTest::addColumn<TunnelState>("tunnel");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("canOpen");
        QTest::newRow("localhost, whatever the tunnel does")
            << Access::localhost << TunnelState::reconnecting << Status::active << true;
        QTest::newRow("local network") << Access::allInterfaces << TunnelState::disconnected << Status::active << true;
        QTest::newRow("cloud connected") << Access::cloud << TunnelState::connected << Status::active << true;
        QTest::newRow("cloud connecting") << Access::cloud << TunnelState::connecting << Status::connecting << false;
        QTest::newRow("cloud disconnected")
            << Access::cloud << TunnelState::disconnected << Status::connecting << false;
        QTest::newRow("cloud reconnecting")
            << Access::cloud << TunnelState::reconnecting << Status::reconnecting << false;
    }
    void theCardStatusFollowsTheTunnelThroughTheCloudOnly()
    {
        QFETCH(Access, access);
        QFETCH(TunnelState, tunnel);
        QFETCH(Status, status);
        QFETCH(bool, canOpen);
        // Set before the build, so the card's first state already comes from these values and no
        // change notification is involved.
        services().access = access;
        services().tunnel = tunnel;
        buildRunning({ f->project(QStringLiteral("alpha")) });
        // Read only up to the tunnel change at the end of the test. From there on the card is
        // fetched again, as the update may have changed or replaced what this refers to.
        const ui::RemoteDevelopmentControlCard::Status& shown = card()->status();
        switch (status) {
        case Status::active:
            QCOMPARE(shown.title, texts().local_remote_development_active_title());
            QCOMPARE(shown.subtitle, QStringLiteral("http://127.0.0.1:9400"));
            // Compares pointers to palette members, not colours, so the check holds whatever
            // colours the current theme assigns to the role.
            QCOMPARE(shown.color, &ui::AppColorPalette::success);
            break;
        case Status::connecting:
            QCOMPARE(shown.title, texts().local_remote_development_connecting_title());
            QCOMPARE(shown.subtitle, texts().local_remote_development_connecting_subtitle());
            QCOMPARE(shown.color, &ui::AppColorPalette::primary);
            break;
        case Status::reconnecting:
            QCOMPARE(shown.title, texts().local_remote_development_reconnecting_title());
            QCOMPARE(shown.subtitle, texts().local_remote_development_reconnecting_subtitle());
            QCOMPARE(shown.color, &ui::AppColorPalette::warning);
            break;
        }
        // The tile and label checks tie the status value to what the widgets show. A card that
        // computed the right status but didn't pass it on would fail here.
        QCOMPARE(card()->statusTile()->tint(), shown.color);
        QCOMPARE(card()->titleLabel()->text(), shown.title);
        QCOMPARE(card()->openButton()->isEnabled(), canOpen);
        QCOMPARE(card()->openButton()->text(), texts().local_remote_development_open_overview());
        // The tunnel's state reaches the card without another build.
        if (access == Access::cloud) {
            // Goes through setTunnel() instead of writing the field as above, because the change
            // itself has to reach the section that is already built.
            services().setTunnel(TunnelState::connected);
            // Polls through the event loop until the update has arrived, and tests card() for null
            // first because it is fetched anew on each try. For the row that is connected from the
            // start this passes at once.
            QTRY_VERIFY(card() && card()->openButton()->isEnabled());
            QCOMPARE(card()->status().title, texts().local_remote_development_active_title());
        }
    }

    // The first callback belongs to the deactivate button, the second to the open button. Busy
    // blocks the first button and leaves the second usable. The idle card has neither URL nor open
    // callback, so there it is the open button that is disabled.
    void whileBusyOnlyDisableIsDisabled()
    {
        ui::RemoteDevelopmentControlCard busy(
            texts(), true, QStringLiteral("http://127.0.0.1:9400"), std::nullopt, [] {}, [] {});
        QVERIFY(!busy.deactivateButton()->isEnabled());
        QVERIFY(busy.openButton()->isEnabled());
        // The same identifier is on the panel's start button and on the enable button of the
        // local-network question. A test that looks it up gets a different button depending on
        // what is on screen.
        QCOMPARE(busy.deactivateButton()->objectName(), QStringLiteral("local-remote-dev-activate"));
        QCOMPARE(busy.deactivateButton()->text(), texts().local_remote_development_deactivate());
        int pressed = 0;
        ui::RemoteDevelopmentControlCard idle(texts(), false, QString(), std::nullopt, [&] { ++pressed; }, {});
        QVERIFY(!idle.openButton()->isEnabled());
        idle.deactivateButton()->click();
        QCOMPARE(pressed, 1);
    }

    // The two rows sit on either side of the limit: 759 still stacks, and 760 is the first width
    // with the buttons side by side.
    void theCardStacksItsButtonsBelow760_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("759") << 759 << true;
        QTest::newRow("760") << 760 << false;
    }
    void theCardStacksItsButtonsBelow760()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        ui::RemoteDevelopmentControlCard card(
            texts(), false, QStringLiteral("http://127.0.0.1:9400"), std::nullopt, [] {}, [] {});
        showAt(&card, width);
        // Makes sure the window really took the requested width. If a minimum size or the platform
        // had changed it, the stacking result would say nothing about the limit.
        QCOMPARE(card.width(), width);
        QCOMPARE(card.isStacked(), stacked);
        // The buttons and the title may sit in nested containers, where their own geometry is
        // relative to different parents. Mapping them all to the card makes their edges
        // comparable.
        const auto inCard = [&card](QWidget* view) { return QRect(view->mapTo(&card, QPoint(0, 0)), view->size()); };
        const QRect open = inCard(card.openButton());
        const QRect disable = inCard(card.deactivateButton());
        const QRect title = inCard(card.titleLabel());
        if (stacked) {
            // QRect::bottom() is top plus height minus 1, hence the extra 1. With an open button
            // at top 100 and height 48, bottom is 147, and a disable button at 158 gives 158 - 147
            // - 1 = 10.
            QCOMPARE(disable.top() - open.bottom() - 1, 10);
            // Stacked buttons fill the card except for 40 pixels in total at the sides, so at 759
            // each is 719 wide.
            QCOMPARE(open.width(), width - 40);
            QCOMPARE(disable.width(), width - 40);
            QVERIFY(open.top() > title.bottom());
        } else {
            QCOMPARE(open.top(), disable.top());
            // QRect::right() is left plus width minus 1, so the same extra 1 applies to the
            // horizontal gap.
            QCOMPARE(disable.left() - open.right() - 1, 12);
            QVERIFY(open.left() > title.right());
        }
    }

    // The selector can be changed only if the panel is editable and also has a start action;
    // lacking either one locks it, as the two middle rows show. Without showAccess there is no
    // selector at all, even if both of the others are given.
    void thePanelOffersTheSelectorOnlyWhenItMay_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<bool>("showAccess");
        QTest::addColumn<QString>("selector");
        QTest::newRow("off") << true << true << true << "editable";
        QTest::newRow("an operation runs") << true << false << true << "locked";
        QTest::newRow("an instance runs") << false << true << true << "locked";
        QTest::newRow("workspace mode") << true << true << false << "none";
    }
    void thePanelOffersTheSelectorOnlyWhenItMay()
    {
        QFETCH(bool, editable);
        QFETCH(bool, withStart);
        QFETCH(bool, showAccess);
        QFETCH(QString, selector);
        QList<Access> chosen;
        int started = 0;
        // An empty std::function is how the panel learns that starting isn't possible now. It
        // disables the start button and, with the selector shown, also locks it.
        ui::RemoteDevelopmentDisabledState panel(
            texts(), Access::allInterfaces, editable, showAccess, [&](Access access) { chosen.append(access); },
            withStart ? std::function<void()>([&] { ++started; }) : std::function<void()>());
        QCOMPARE(panel.titleLabel()->text(), texts().local_remote_development_disabled_title());
        QCOMPARE(panel.bodyLabel()->text(), texts().local_remote_development_inactive_body());
        QCOMPARE(panel.startButton()->objectName(), QStringLiteral("local-remote-dev-activate"));
        QCOMPARE(panel.startButton()->text(), texts().local_remote_development_start());
        QCOMPARE(panel.startButton()->isEnabled(), withStart);
        QCOMPARE(panel.maximumWidth(), 520);
        // click() on a disabled button does nothing in Qt, so this line can run for all rows and
        // the counter stays 0 where no start action was given.
        panel.startButton()->click();
        QCOMPARE(started, withStart ? 1 : 0);
        if (selector == QLatin1String("none")) {
            QVERIFY(!panel.selector());
            return;
        }
        ui::RemoteDevelopmentNetworkAccessSelector* shown = panel.selector();
        QVERIFY(shown);
        QCOMPARE(shown->label()->text(), texts().local_remote_development_network_access_label());
        // The locked form shows the chosen mode alone, as a selected tile that can't be tapped,
        // next to a lock icon and a hint. The list of selectable tiles is empty then, so options()
        // must not be indexed without knowing the form.
        if (selector == QLatin1String("locked")) {
            QVERIFY(shown->isLocked());
            QVERIFY(shown->lockIcon());
            QCOMPARE(shown->readOnly()->option()->access(), Access::allInterfaces);
            QVERIFY(shown->readOnly()->option()->isSelected());
            QVERIFY(!shown->readOnly()->option()->isTappable());
            QCOMPARE(shown->lockedHint()->text(), texts().local_remote_development_network_access_locked_hint());
            QVERIFY(shown->options().isEmpty());
            return;
        }
        // In the editable form the lock parts don't exist, so lockIcon() and lockedHint() return
        // null. The order of the three tiles checked below is fixed, and the test relies on it
        // when it clicks by index.
        QVERIFY(!shown->isLocked() && !shown->lockIcon() && !shown->lockedHint());
        const QList<ui::RemoteDevelopmentNetworkAccessOption*>& options = shown->options();
        QCOMPARE(options.size(), 3);
        QCOMPARE(options.at(0)->access(), Access::localhost);
        QCOMPARE(options.at(1)->access(), Access::allInterfaces);
        QCOMPARE(options.at(2)->access(), Access::cloud);
        QVERIFY(!options.at(0)->isSelected() && options.at(1)->isSelected() && !options.at(2)->isSelected());
        // A tap runs the action with the tile's mode, the selected one too.
        options.at(1)->click();
        options.at(2)->click();
        // The recorded order shows that tapping the tile already selected is reported as well. The
        // panel doesn't filter it, so whoever supplies the callback has to cope with an unchanged
        // mode.
        QCOMPARE(chosen, QList<Access>({ Access::allInterfaces, Access::cloud }));
        // Only the localhost tile carries an identifier.
        QCOMPARE(ui::findByAutomationId(&panel, QStringLiteral("local-remote-dev-network-localhost")), options.at(0));
        QVERIFY(options.at(1)->objectName() != options.at(0)->objectName());
    }

    void theTilesShowTheirModeAndTellWhatTheyAre_data()
    {
        QTest::addColumn<Access>("access");
        QTest::addColumn<QString>("glyph");
        QTest::newRow("localhost") << Access::localhost << "laptop";
        QTest::newRow("local network") << Access::allInterfaces << "lan";
        QTest::newRow("cloud") << Access::cloud << "cloud";
    }
    void theTilesShowTheirModeAndTellWhatTheyAre()
    {
        QFETCH(Access, access);
        QFETCH(QString, glyph);
        const ui::RemoteDevelopmentNetworkAccessOption::Look look
            = ui::RemoteDevelopmentNetworkAccessOption::lookOf(texts(), access);
        // Built inside the test and not as a static table, because the texts come from the
        // fixture, which exists only while a row runs.
        const QHash<Access, QStringList> expected {
            { Access::localhost,
                { texts().local_remote_development_network_localhost(),
                    texts().local_remote_development_network_localhost_hint() } },
            { Access::allInterfaces,
                { texts().local_remote_development_network_all_interfaces(),
                    texts().local_remote_development_network_all_interfaces_hint() } },
            { Access::cloud,
                { texts().local_remote_development_network_cloud(),
                    texts().local_remote_development_network_cloud_hint() } },
        };
        QCOMPARE(QStringList({ look.label, look.hint }), expected.value(access));
        QCOMPARE(look.glyph, glyph);

        // The first tile is selected and has an action; the second is unselected and has none. The
        // checks below therefore cover these two combinations and not each flag by itself. A
        // selected tile without an action appears in the locked selector above.
        ui::RemoteDevelopmentNetworkAccessOption tappable(texts(), access, true, [] {});
        ui::RemoteDevelopmentNetworkAccessOption plain(texts(), access, false, {});
        QCOMPARE(tappable.radioMark()->name(), QStringLiteral("radio_button_checked"));
        QCOMPARE(plain.radioMark()->name(), QStringLiteral("radio_button_unchecked"));
        QCOMPARE(tappable.iconTile()->tint(), &ui::AppColorPalette::primary);
        QCOMPARE(plain.iconTile()->tint(), &ui::AppColorPalette::textSecondary);
        // The interface belongs to Qt's accessibility cache and must not be deleted here. It is
        // valid as long as the tile exists.
        QAccessibleInterface* selected = QAccessible::queryAccessibleInterface(&tappable);
        QCOMPARE(selected->role(), QAccessible::Button);
        QVERIFY(selected->state().selected);
        QCOMPARE(selected->text(QAccessible::Name), look.label);
        QAccessibleInterface* unselected = QAccessible::queryAccessibleInterface(&plain);
        QVERIFY(unselected->role() != QAccessible::Button);
        QVERIFY(!unselected->state().selected);
        // A tile without an action lets mouse events pass through to whatever lies beneath it, and
        // it isn't announced as a button either.
        QVERIFY(plain.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Closing is an explicit no and yields false, while a click beside the dialog yields no answer
    // at all. A caller that starts only on true treats both alike, but the values stay distinct.
    void theQuestionAnswersTrueOnlyForEnable_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("enable") << "enable" << std::optional<bool>(true);
        QTest::newRow("close") << "close" << std::optional<bool>(false);
        QTest::newRow("beside") << "beside" << std::optional<bool>();
    }
    void theQuestionAnswersTrueOnlyForEnable()
    {
        QFETCH(QString, press);
        QFETCH(std::optional<bool>, answer);
        auto* dialog = new ui::LocalNetworkActivationConfirmDialog(texts());
        // The outer optional tells whether the dialog has finished, the inner one is its answer.
        // After a click beside it, result holds a value and that value is an empty optional; with
        // a single optional this would look the same as a dialog still open.
        std::optional<std::optional<bool>> result;
        // The lambda captures nothing and takes all it needs as parameters, because parameters are
        // copied into the coroutine's frame while captures would vanish with the temporary lambda
        // at the first suspension. The result variable must outlive the coroutine, which the wait
        // further down takes care of.
        core::spawnDetached([](ui::ModalDialog* opened, ui::RouteStack* stack,
                                std::optional<std::optional<bool>>* out) -> QCoro::Task<> {
            *out = co_await ui::showDialog<bool>(opened, stack);
        }(dialog, f->navigator(), &result));
        // Runs the pending layout first, so that the width check and the mouse position below meet
        // the dialog in its final geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(dialog->surface()->width() <= 440);
        QCOMPARE(dialog->enableButton()->objectName(), QStringLiteral("local-remote-dev-activate"));
        QCOMPARE(dialog->titleLabel()->text(), texts().local_remote_development_local_network_confirm_title());
        QCOMPARE(dialog->closeButton()->toolTip(), texts().corvane_action_close());
        // The third way out clicks 4 pixels from the top-left corner of the dialog widget, which
        // has to lie outside its surface to count as a click beside it.
        if (press == QLatin1String("enable"))
            dialog->enableButton()->click();
        else if (press == QLatin1String("close"))
            dialog->closeButton()->click();
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(result.has_value());
        // Safe to dereference only after the wait above has seen a value. The comparison is
        // between optionals, so an empty answer doesn't pass for false.
        QCOMPARE(*result, answer);
    }

    void theLoadingDialogClosesOnlyThroughItsButton()
    {
        int cancels = 0;
        auto* dialog = new ui::RemoteDevelopmentLoadingDialog(
            QStringLiteral("Title"), QStringLiteral("Subtitle"), texts().corvane_action_close(), [&] { ++cancels; });
        // Becomes null when the dialog is deleted. That makes the deletion observable without
        // touching a dangling pointer, both for the check that it is still there and for the final
        // wait.
        QPointer<ui::RemoteDevelopmentLoadingDialog> guard(dialog);
        dialog->open(f->navigator());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(dialog->surface()->width() <= 420);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Nothing is expected to happen here, so there is no condition to wait for. The pause
        // gives a wrongly triggered close time to come through before the checks.
        QTest::qWait(20);
        QVERIFY(guard && !dialog->isFinished());
        QCOMPARE(cancels, 0);
        QCOMPARE(dialog->closeButton()->toolTip(), texts().corvane_action_close());
        // Both clicks come before the event loop runs again, so the dialog still has to exist for
        // the second one and must ignore it: the cancel callback runs once. The deletion follows
        // later, which the last line waits for.
        dialog->closeButton()->click();
        dialog->closeButton()->click();
        QCOMPARE(cancels, 1);
        QTRY_VERIFY(!guard);
    }

    // Each pair of rows encloses a limit: two columns begin at 640 and three at 1000.
    void theGridHasColumnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("639") << 639 << 1;
        QTest::newRow("640") << 640 << 2;
        QTest::newRow("999") << 999 << 2;
        QTest::newRow("1000") << 1000 << 3;
    }
    void theGridHasColumnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(ui::RemoteProjectGrid::columnsFor(width), columns);
        // The gaps of 12 between columns come off first, and the integer division drops the rest.
        // A width of 999 gives (999 - 12) / 2 = 493, and 1000 gives (1000 - 24) / 3 = 325, so
        // cards get narrower when a column is added.
        const int cardWidth = (width - (columns - 1) * 12) / columns;
        QCOMPARE(ui::RemoteProjectGrid::cardWidthFor(width), cardWidth);
        QList<QWidget*> cards;
        // Four cards leave more than one row at each tested width, up to three columns, where the
        // fourth starts the second row. So the row gap counts towards the height checked at the
        // end.
        for (const QString& slug : QStringList { "alpha", "beta", "gamma", "delta" })
            cards.append(new ui::RemoteProjectCard(
                texts(), f->project(slug, QStringLiteral("Kundenportal")), {}, std::nullopt, false, {}));
        ui::RemoteProjectGrid grid(cards);
        showAt(&grid, width);
        QCOMPARE(grid.columns(), columns);
        const QRect first = cards.at(0)->geometry();
        const QRect second = cards.at(1)->geometry();
        QCOMPARE(first.width(), cardWidth);
        if (columns == 1) {
            QCOMPARE(second.top(), first.bottom() + 1 + 12);
        } else {
            QCOMPARE(second.left(), first.right() + 1 + 12);
            QCOMPARE(second.top(), first.top());
        }
        // The height predicted for this width has to match the real one, and the last card has to
        // end exactly at the bottom edge, with no gap after the last row.
        QCOMPARE(grid.height(), grid.heightForWidth(width));
        QCOMPARE(cards.last()->geometry().bottom() + 1, grid.height());
    }

    // A running instance decides first: it offers stop even if the project isn't cloned, and its
    // description then stays visible. Opening takes a running instance and a URL that isn't blank.
    // Descriptions are trimmed, and "not cloned" in the last column stands for the localised text.
    void theCardShowsItsProjectsState_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<QString>("instanceStatus");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("description");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("no instance") << true << ""
                                     << ""
                                     << " Kundenportal " << Action::start << false << "Kundenportal";
        QTest::newRow("stopped instance") << true << "stopped"
                                          << "http://h/"
                                          << "" << Action::start << false << "";
        QTest::newRow("running") << true << "running"
                                 << "http://h/project/alpha/"
                                 << "" << Action::stop << true << "";
        QTest::newRow("running with a blank URL") << true << "running"
                                                  << "  "
                                                  << "" << Action::stop << false << "";
        QTest::newRow("not cloned") << false << ""
                                    << ""
                                    << "Kundenportal" << Action::clone << false << "not cloned";
        QTest::newRow("not cloned but running") << false << "running"
                                                << "http://h/"
                                                << "Kundenportal" << Action::stop << true << "Kundenportal";
    }
    void theCardShowsItsProjectsState()
    {
        QFETCH(bool, onDisk);
        QFETCH(QString, instanceStatus);
        QFETCH(QString, url);
        QFETCH(QString, description);
        QFETCH(Action, action);
        QFETCH(bool, canOpen);
        QFETCH(QString, subtitle);
        std::optional<remote::CodeServerInstance> instance;
        // An empty status in the row means that there is no instance at all, which is a different
        // case from an instance that is stopped.
        if (!instanceStatus.isEmpty())
            instance = FakeRemoteDevelopmentServices::instance(
                QStringLiteral("alpha"), instanceStatus == QLatin1String("running"), url);
        QStringList pressed;
        // All four callbacks are set in each row, so a button that stays disabled does so because
        // of the project's state and not for lack of an action.
        ui::RemoteProjectCard::Actions actions;
        actions.onClone = [&] { pressed.append(QStringLiteral("clone")); };
        actions.onStart = [&] { pressed.append(QStringLiteral("start")); };
        actions.onStop = [&] { pressed.append(QStringLiteral("stop")); };
        actions.onOpen = [&] { pressed.append(QStringLiteral("open")); };
        ui::RemoteProjectCard card(
            texts(), f->project(QStringLiteral("alpha"), description, onDisk), {}, instance, false, actions);
        QCOMPARE(card.action(), action);
        QCOMPARE(card.openButton()->isEnabled(), canOpen);
        QCOMPARE(card.openButton()->toolTip(), texts().local_action_open());
        QCOMPARE(card.actionButton()->height(), 48);
        const QHash<Action, QString> labels { { Action::clone, texts().local_action_clone() },
            { Action::stop, texts().local_remote_code_server_stop() },
            { Action::start, texts().local_remote_code_server_start() } };
        QCOMPARE(card.actionButton()->text(), labels.value(action));
        // With nothing to say, the card has no subtitle label, so subtitleLabel() is null and must
        // not be used before this check.
        if (subtitle.isEmpty()) {
            QVERIFY(!card.subtitleLabel());
        } else if (subtitle == QLatin1String("not cloned")) {
            QCOMPARE(card.subtitleLabel()->text(), texts().local_remote_project_not_cloned());
        } else {
            QCOMPARE(card.subtitleLabel()->text(), subtitle);
        }
        card.actionButton()->click();
        card.openButton()->click();
        const QHash<Action, QString> runs { { Action::clone, QStringLiteral("clone") },
            { Action::stop, QStringLiteral("stop") }, { Action::start, QStringLiteral("start") } };
        // Both buttons are clicked in each row, and a disabled open button ignores its click. The
        // running row thus gives stop, open, while the running row with a blank URL gives just
        // stop.
        QStringList expected { runs.value(action) };
        if (canOpen)
            expected.append(QStringLiteral("open"));
        QCOMPARE(pressed, expected);
    }

    // The labels must hold the strings with their markup characters intact, neither stripped nor
    // escaped. Project names and descriptions are free text and may contain angle brackets.
    void namesShowAsTheyAreWritten()
    {
        const QString name = QStringLiteral("<img src=x> <b>Portal</b>");
        ui::RemoteProjectCard card(texts(),
            f->project(QStringLiteral("alpha"), QStringLiteral("<i>desc</i>"), true, name), {}, std::nullopt, false,
            {});
        QCOMPARE(card.nameLabel()->text(), name);
        QCOMPARE(card.subtitleLabel()->text(), QStringLiteral("<i>desc</i>"));
    }

    // The order of the rules shows in the rows: a blank path or a missing folder needs a clone
    // even if the repository is marked as Git; an existing folder marked as Git needs none,
    // whatever the health; without Git the health decides.
    void aProjectNeedsCloningOnlyWithoutItsFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("git");
        QTest::addColumn<workspace::WorkspaceHealth>("health");
        QTest::addColumn<bool>("needsClone");
        QTest::newRow("no path") << "  " << false << false << workspace::WorkspaceHealth::ready << true;
        QTest::newRow("no folder") << "gone" << false << true << workspace::WorkspaceHealth::ready << true;
        QTest::newRow("a Git repository, whatever the health")
            << "here" << true << true << workspace::WorkspaceHealth::needsClone << false;
        QTest::newRow("healthy without Git") << "here" << true << false << workspace::WorkspaceHealth::ready << false;
        QTest::newRow("needs a clone") << "here" << true << false << workspace::WorkspaceHealth::needsClone << true;
    }
    void aProjectNeedsCloningOnlyWithoutItsFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, folder);
        QFETCH(bool, git);
        QFETCH(workspace::WorkspaceHealth, health);
        QFETCH(bool, needsClone);
        workspace::WorkspaceProject::Fields fields;
        fields.slug = QStringLiteral("alpha");
        // A blank path is passed on unchanged, because joined to the workspace root it would no
        // longer be blank. Other paths lie below the fixture's root, so the folder check meets a
        // real directory.
        fields.localPath = path.trimmed().isEmpty() ? path : f->workspaceRoot() + QLatin1Char('/') + path;
        fields.health = health;
        if (folder)
            QDir().mkpath(fields.localPath);
        // Git is just a flag on the repository entry here; no repository is created on disk. The
        // folder itself exists only if the row asked for it.
        fields.repositories.append(workspace::WorkspaceRepository(QStringLiteral("app"), fields.localPath, git));
        QCOMPARE(ui::remoteProjectNeedsClone(workspace::WorkspaceProject(fields)), needsClone);
    }

    void aProjectStartsOnlyWithItsToolsAndFolder()
    {
        // Code-server is missing in the snapshot, but the controller finds
        // it; the extension is missing.
        services().codeServerInstalled = true;
        services().serverRunning = true;
        f->build(f->snapshot({ f->project(QStringLiteral("alpha")) }, false, false));
        cardOf(QStringLiteral("alpha"))->actionButton()->click();
        // The full list is compared: code-server must not be reported, as the fake says it is
        // installed, although the snapshot doesn't.
        QTRY_COMPARE(f->calls, QStringList({ "missing tools alpha: corvane-extension" }));
        // A refused start has to release the project again. Waiting for that also means the
        // attempt is over, so the check that no start was sent isn't made too early.
        QTRY_VERIFY(!f->state().isProjectBusy(QStringLiteral("alpha")));
        QVERIFY(!services().calls.contains(QStringLiteral("startCodeServer alpha")));

        // With every tool: a project whose folder is gone starts nothing.
        workspace::WorkspaceProject gone = f->project(QStringLiteral("beta"));
        // Takes the folder away before the snapshot is built, leaving a project that is known but
        // no longer on disk.
        QDir(gone.localPath()).removeRecursively();
        f->build(f->snapshot({ gone }));
        // Calls the state directly, since the card of such a project offers no start. Awaiting the
        // task makes the two checks below conclusive: no start was sent, and the attempt ended
        // without a notice.
        testing::awaitTask(f->state().startProjectCodeServer(gone));
        QVERIFY(!services().calls.contains(QStringLiteral("startCodeServer beta")));
        QVERIFY(!f->hasNotice());
    }

    void aStartedProjectShowsStopAndAStoppedOneStart()
    {
        const workspace::WorkspaceProject alpha = f->project(QStringLiteral("alpha"));
        buildRunning({ alpha });
        const int snapshotsBefore = static_cast<int>(services().agentSnapshots.size());
        AnswerGate started;
        // Holds back the fake's answer until open() is called, so the test can look at the card
        // while the start is still under way.
        services().scripts[QStringLiteral("startCodeServer")].gate = &started;
        cardOf(QStringLiteral("alpha"))->actionButton()->click();
        QTRY_COMPARE(started.waiting(), 1);
        // While it starts, the action waits and a second start does nothing.
        QTRY_VERIFY(!cardOf(QStringLiteral("alpha"))->actionButton()->isEnabled());
        // The second start must return before it reaches the fake. If it got there it would stop
        // at the closed gate, and this wait couldn't end, because the gate is opened on the next
        // line.
        testing::awaitTask(f->state().startProjectCodeServer(alpha));
        started.open();
        QTRY_COMPARE(cardOf(QStringLiteral("alpha"))->action(), Action::stop);
        QTRY_VERIFY(cardOf(QStringLiteral("alpha"))->actionButton()->isEnabled());
        // One call in total, although a start was requested twice. The check comes after the first
        // has finished, so a second one merely queued up would have shown.
        QCOMPARE(services().calls.count(QStringLiteral("startCodeServer alpha")), 1);
        QVERIFY(services().agentSnapshots.size() > snapshotsBefore);

        cardOf(QStringLiteral("alpha"))->openButton()->click();
        // The open action passes on the instance's URL and the project's display name. Being the
        // whole list, this also shows that starting the project opened nothing by itself.
        QCOMPARE(f->calls, QStringList({ "open url http://127.0.0.1:9400/project/alpha/ Alpha" }));

        cardOf(QStringLiteral("alpha"))->actionButton()->click();
        QTRY_COMPARE(cardOf(QStringLiteral("alpha"))->action(), Action::start);
        QCOMPARE(services().calls.count(QStringLiteral("stopCodeServer alpha")), 1);
    }

    void aFailedStartIsShown()
    {
        services().scripts[QStringLiteral("startCodeServer")].raise = [] {
            throw core::StateError(QStringLiteral(
                "Code-Server ist nicht installiert. Bitte in der Corvane App unter Devtools installieren."));
        };
        buildRunning({ f->project(QStringLiteral("alpha")) });
        cardOf(QStringLiteral("alpha"))->actionButton()->click();
        QTRY_VERIFY(f->hasNotice());
        // The notice is a fixed lead-in followed by the message of the exception, without the
        // exception's type or other technical detail.
        QCOMPARE(f->takeNotice(),
            QStringLiteral("Code-Server konnte nicht gestartet werden: Code-Server ist nicht installiert. Bitte in der "
                           "Corvane App unter Devtools installieren."));
        // A failure has to end the busy state and leave start on offer, so that the user can try
        // again.
        QTRY_VERIFY(cardOf(QStringLiteral("alpha"))->actionButton()->isEnabled());
        QCOMPARE(cardOf(QStringLiteral("alpha"))->action(), Action::start);
    }

    void theLaterInstanceOfASlugCounts()
    {
        // Two entries for one slug, first stopped and then running. If the first one counted,
        // alpha would offer start; beta has no entry and shows the normal start.
        services().instances = { FakeRemoteDevelopmentServices::instance(QStringLiteral("alpha"), false),
            FakeRemoteDevelopmentServices::instance(QStringLiteral("alpha"), true, QStringLiteral("http://h/")) };
        buildRunning({ f->project(QStringLiteral("alpha")), f->project(QStringLiteral("beta")) });
        QCOMPARE(cardOf(QStringLiteral("alpha"))->action(), Action::stop);
        QCOMPARE(cardOf(QStringLiteral("beta"))->action(), Action::start);
        cardOf(QStringLiteral("alpha"))->actionButton()->click();
        // Compares all calls recorded so far, so building the section must not have left a call of
        // its own in this list.
        QTRY_COMPARE(services().calls, QStringList({ "stopCodeServer alpha" }));
        cardOf(QStringLiteral("beta"))->actionButton()->click();
        QTRY_VERIFY(services().calls.contains(QStringLiteral("startCodeServer beta")));
    }

    // Walks one section through its states in order, and each picture builds on the state left by
    // the one before. Moving or removing a step changes what the later pictures show.
    void screenshots()
    {
        const QList<workspace::WorkspaceProject> projects {
            f->project(QStringLiteral("kundenportal"), QStringLiteral("Self-service portal for customers."), true,
                QStringLiteral("Kundenportal")),
            f->project(QStringLiteral("lagerapp"),
                QStringLiteral("Stock keeping app for the warehouse with barcode scanning and offline sync for the "
                               "handhelds on the floor."),
                true, QStringLiteral("Lager-App")),
            f->project(QStringLiteral("website"), QStringLiteral("Marketing site"), false, QStringLiteral("Website")),
        };

        f->build(f->snapshot({}));
        f->saveScreenshots(QStringLiteral("remote-empty"));

        // With this mode, pressing start first brings up the local-network question, which is
        // needed for the confirmation picture further down.
        services().access = Access::allInterfaces;
        f->build(f->snapshot(projects));
        f->saveScreenshots(QStringLiteral("remote-panel-editable"));
        // A running instance while remote development is off locks the selector. The list is
        // emptied again after the picture, so that the start that follows begins from the unlocked
        // panel.
        services().setInstances({ FakeRemoteDevelopmentServices::instance(QStringLiteral("kundenportal"), true) });
        f->saveScreenshots(QStringLiteral("remote-panel-locked"));
        services().setInstances({});

        section()->disabledState()->startButton()->click();
        QVERIFY(f->openDialog<ui::LocalNetworkActivationConfirmDialog>());
        f->saveScreenshots(QStringLiteral("remote-confirmation"));
        AnswerGate started;
        // Keeps the start unfinished, because with an immediate answer the loading dialog could be
        // gone before its picture is taken.
        services().scripts[QStringLiteral("start")].gate = &started;
        f->openDialog<ui::LocalNetworkActivationConfirmDialog>()->enableButton()->click();
        QVERIFY(f->openDialog<ui::RemoteDevelopmentLoadingDialog>());
        QTest::qWait(300);
        f->saveScreenshots(QStringLiteral("remote-loading"));
        started.open();
        // The start has to be finished before the fake is changed for the cloud pictures, or its
        // last steps would mix with the new values.
        QTRY_VERIFY(!f->state().isBusy());

        services().access = Access::cloud;
        services().domainLabel = QStringLiteral("https://c1.gateway.example.test");
        services().instances = {
            FakeRemoteDevelopmentServices::instance(QStringLiteral("kundenportal"), true,
                QStringLiteral("https://c1.gateway.example.test/project/kundenportal/")),
            FakeRemoteDevelopmentServices::instance(QStringLiteral("lagerapp"), false),
        };
        services().setTunnel(TunnelState::connected);
        // Access, domain label and instances were written straight into the fake's fields, so the
        // section needs a rebuild to take them up. The tunnel changes after this go through
        // setTunnel() and need none.
        f->rebuild();
        QVERIFY(card());
        f->saveScreenshots(QStringLiteral("remote-card-connected-projects"));
        services().setTunnel(TunnelState::connecting);
        f->saveScreenshots(QStringLiteral("remote-card-connecting"));
        services().setTunnel(TunnelState::reconnecting);
        f->saveScreenshots(QStringLiteral("remote-card-reconnecting"));
        services().setTunnel(TunnelState::connected);
        // At a window width of 740 the card can't reach the 760 it needs for buttons side by side,
        // so it has to be stacked.
        f->resize(740, 760);
        QVERIFY(card()->isStacked());
        f->saveScreenshots(QStringLiteral("remote-card-stacked"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included here, after the class definition.
CORVANE_TEST_MAIN(TestRemoteDevelopmentViews)
#include "tst_remote_development_views.moc"
