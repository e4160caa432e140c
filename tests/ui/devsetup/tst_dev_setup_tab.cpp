/*
 * Opens the developer set-up tab in a test window and checks what it draws: category sections,
 * tool cards, the states of their action bars, the project filter and the recheck button. The
 * tests hand DevSetupFixture a list of tool statuses, then read the widgets back through tab() and
 * card(). The filter itself is state held in SectionSelection, so the filter tests compare that
 * value as well as the widgets that follow from it. Changes reach the widgets later and may
 * rebuild them, hence the QTRY_ macros and the repeated look-ups. A test that starts a job holds
 * it with HeldSessions, then ends it and waits until the queue has stopped draining.
 */
#include "dev_setup_fixture.h"

#include "support/await_task.h"

#include "l10n/app_localizations.h"
#include "ui/devsetup/action_bar_surface.h"
#include "ui/devsetup/dev_setup_project_chip.h"
#include "ui/devsetup/dev_setup_project_filter_button.h"
#include "ui/devsetup/dev_setup_project_filter_dialog.h"
#include "ui/devsetup/dev_setup_tab.h"
#include "ui/devsetup/setup_queue_status_badge.h"
#include "ui/devsetup/setup_tool_action_bar.h"
#include "ui/devsetup/setup_tool_card.h"
#include "ui/devsetup/tool_category_section.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tile_button.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/tools/platform_support.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::ui;
using testing::awaitTask;
using testing::DevSetupFixture;
using workspace::DeveloperToolCategory;
using workspace::DeveloperToolStatus;
using State = SetupToolActionBar::State;

namespace {

// Every bar state and every category that the catalogue fills.
QList<DeveloperToolStatus> catalogueTools()
{
    using F = DeveloperToolStatus::Fields;
    // Installation is enabled unless an entry says otherwise, so a missing tool listed with four
    // arguments gets an install button and not a locked one.
    const auto tool = [](const QString& id, const QString& name, DeveloperToolCategory category, bool installed,
                          bool installEnabled = true) {
        return DevSetupFixture::tool(id, name, category, installed, installEnabled);
    };
    // Takes a finished status and a function that edits its Fields, and gives back the changed
    // status; used for the entries that need more than the five basic values.
    const auto with = &DevSetupFixture::withFields;
    // The order matters to the tests: at(3) is Docker and at(8) is Claude Code CLI. A new entry
    // belongs at the end, or those indexes must move with it.
    return {
        with(tool(QStringLiteral("git"), QStringLiteral("Git"), DeveloperToolCategory::system, true, true),
            [](F& f) { f.needsAttention = true; }),
        tool(QStringLiteral("brew"), QStringLiteral("Homebrew"), DeveloperToolCategory::system, true, true),
        with(tool(QStringLiteral("cv"), QStringLiteral("cv CLI"), DeveloperToolCategory::system, true, true),
            [](F& f) { f.metadata.insert(DeveloperToolStatus::cvUpdateKey, QStringLiteral("true")); }),
        tool(QStringLiteral("docker"), QStringLiteral("Docker Desktop"), DeveloperToolCategory::system, false, true),
        with(tool(QStringLiteral("asdf-plugin-java"), QStringLiteral("Java"), DeveloperToolCategory::asdfPlugin, false,
                 false),
            [](F& f) { f.versionLabel = QStringLiteral("asdf fehlt"); }),
        tool(QStringLiteral("asdf-plugin-flutter"), QStringLiteral("Flutter"), DeveloperToolCategory::asdfPlugin, true),
        tool(QStringLiteral("pod"), QStringLiteral("CocoaPods"), DeveloperToolCategory::mobile, false, true),
        tool(QStringLiteral("cursor"), QStringLiteral("Cursor"), DeveloperToolCategory::aiApp, true),
        tool(QStringLiteral("claude"), QStringLiteral("Claude Code CLI"), DeveloperToolCategory::aiTerminal, false),
        tool(QStringLiteral("code"), QStringLiteral("VS Code"), DeveloperToolCategory::ide, true),
        tool(QStringLiteral("idea"), QStringLiteral("IntelliJ IDEA Ultimate Edition"), DeveloperToolCategory::ide,
            false),
        tool(QStringLiteral("code-server"), QStringLiteral("Code-Server"), DeveloperToolCategory::ide, false),
        tool(
            QStringLiteral("corvane-extension"), QStringLiteral("Corvane Extension"), DeveloperToolCategory::ide, true),
        // The longest state text: Xcode where there is none.
        with(tool(QStringLiteral("xcode"), QStringLiteral("Xcode"), DeveloperToolCategory::mobile, false, false),
            [](F& f) { f.versionLabel = workspace::PlatformSupport::unavailableLabel; }),
    };
}

// Keeps the order of tab->sections(), so one comparison checks both which categories are shown and
// how they are sorted.
QStringList headingIds(DevSetupTab* tab)
{
    // The headings are told apart by object name because their text depends on the system's
    // language.
    QStringList ids;
    for (ToolCategorySection* section : tab->sections())
        ids.append(section->heading()->objectName());
    return ids;
}

// Names the cards by executable in display order, which lets a test see both the selection and the
// sorting inside one section.
QStringList cardIds(ToolCategorySection* section)
{
    QStringList ids;
    for (SetupToolCard* card : section->cards())
        ids.append(card->tool().executable());
    return ids;
}

} // namespace

// Qt Test uses one object of this class for all test functions, so whatever must not leak from one
// test to the next belongs in the fixture.
class TestDevSetupTab : public QObject {
    Q_OBJECT
private:
    // Exists between init() and cleanup(). The helpers below read through it without a check, so
    // they can't be called from outside a running test.
    std::unique_ptr<DevSetupFixture> f;

    // Asks the fixture on each call. Don't keep the result over a theme change, a filter change or
    // a new snapshot: the tests check it for null again after those.
    DevSetupTab* tab() const { return f->tab(); }
    // The screens' language follows the system's.
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(f->window.home()); }
    // The filter as the window's state has it, which can differ from what the tab shows, as with
    // an unknown project id.
    SectionSelection& sections() const { return f->state().sections(); }

    // Goes through the real button, so it needs a tab that has one; without projects there is
    // none. The callers check the result for null before they use it.
    DevSetupProjectFilterDialog* openFilterDialog()
    {
        tab()->filterButton()->button()->click();
        return f->window.openDialog<DevSetupProjectFilterDialog>();
    }

private slots:
    // Runs before each test function and gives it a window, queue and filter of its own.
    void init() { f = std::make_unique<DevSetupFixture>(); }
    void cleanup() { f.reset(); }

    void theSectionShowsEveryCategoryInOrderWithItsCards()
    {
        // Set before the tab opens. Day, month and hour have one digit so that the expected text
        // proves the padding: 5 March, 9:07 becomes "05.03.2026 09:07".
        f->window.services->savedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
        // Keeps the job below running until the test reports an end, so the badge can't vanish
        // before it is checked.
        testing::HeldSessions held;
        QVERIFY(f->openDevSetup(catalogueTools()));
        // The status passed along, at(8), ties the job to the claude card; the badge is then
        // expected on that card.
        f->window.queue().enqueue(
            QStringLiteral("Claude Code CLI"), held.runner(QStringLiteral("claude")), catalogueTools().at(8));
        // The badge arrives with a later update of the section, so both the card and its badge are
        // looked up anew on each try.
        QTRY_VERIFY(f->card(QStringLiteral("claude")) && f->card(QStringLiteral("claude"))->queueBadge());

        // Fourteen tools fall into six sections. The asdf plug-ins appear under the "dev-tools"
        // heading, between system and mobile.
        QCOMPARE(headingIds(tab()),
            QStringList({ "local-dev-setup-category-system", "local-dev-setup-category-dev-tools",
                "local-dev-setup-category-mobile", "local-dev-setup-category-ai-apps",
                "local-dev-setup-category-ai-terminal", "local-dev-setup-category-ide" }));
        QCOMPARE(tab()->sections().first()->heading()->text(), texts().local_section_system());
        // The catalogue lists these four the other way round, from code to corvane-extension, so
        // the result shows that the section sorts its cards and doesn't keep the order it is
        // given.
        QCOMPARE(
            cardIds(tab()->sections().last()), QStringList({ "corvane-extension", "code-server", "idea", "code" }));
        QCOMPARE(tab()->lastCheckedLabel()->text(),
            texts().local_tool_check_last_checked(QStringLiteral("05.03.2026 09:07")));
        QVERIFY(tab()->filterButton());
        // Projects exist but none is chosen: the button bears its general label and there is no
        // hint.
        QCOMPARE(tab()->filterButton()->label(), texts().local_dev_setup_project_filter_button());
        QVERIFY(!tab()->hintLabel());
        QVERIFY(tab()->recheckButton()->isEnabled());

        // How the fields lead to a state: git is installed but needs attention; cv is installed
        // and has the update key; docker is missing and can be installed; asdf-plugin-java and
        // xcode are missing with installation disabled, which gives locked.
        const QHash<QString, State> states {
            { QStringLiteral("git"), State::attention },
            { QStringLiteral("brew"), State::installed },
            { QStringLiteral("cv"), State::update },
            { QStringLiteral("docker"), State::install },
            { QStringLiteral("asdf-plugin-java"), State::locked },
            { QStringLiteral("xcode"), State::locked },
        };
        for (auto it = states.cbegin(); it != states.cend(); ++it)
            QCOMPARE(f->card(it.key())->actionBar()->state(), it.value());
        QCOMPARE(f->card(QStringLiteral("claude"))->queueBadge()->text(), texts().local_install_queue_status_running());

        // The cards fill the width in rows of equal cards.
        SetupToolCard* first = f->card(QStringLiteral("git"));
        SetupToolCard* second = f->card(QStringLiteral("brew"));
        // The layout settles after the cards exist, so the first size check waits; the two after
        // it can then compare at once.
        QTRY_COMPARE(first->height(), 116);
        // The gap is counted from the right edge of the first card: with a width of 300 at x = 0,
        // the second would have to start at 312.
        QCOMPARE(second->x() - first->x() - first->width(), 12);
        QCOMPARE(second->width(), first->width());

        // Tall enough for every category.
        f->window.window().resize(1100, 1320);
        QTRY_VERIFY(f->card(QStringLiteral("corvane-extension"))->isVisible());
        f->window.saveScreenshot(QStringLiteral("dev_setup_tab_light"));
        f->window.setDark(true);
        // The theme change may rebuild the tab, so the dark picture waits until the tab and a
        // known card can be found again.
        QTRY_VERIFY(tab() && f->card(QStringLiteral("claude")));
        f->window.saveScreenshot(QStringLiteral("dev_setup_tab_dark"));
        // A held job doesn't end by itself. Without this report the queue would go on draining and
        // the next line would run into its timeout.
        held.reporters.at(QStringLiteral("claude")).fail(QStringLiteral("-"));
        QTRY_VERIFY(!f->window.queue().isDraining());
    }

    // A filter may name a project that is no longer there. The state keeps the id, but the tab
    // behaves as if no filter were set.
    void anUnknownFilterShowsAllTools()
    {
        QVERIFY(f->openDevSetup(catalogueTools()));
        // Taken before the filter is set, as the measure for "all tools" without a fixed number.
        const int all = static_cast<int>(tab()->sections().size());
        awaitTask(f->state().activateDevSetupTab(QStringLiteral("p-gone")));
        QTRY_VERIFY(tab() && !tab()->sections().isEmpty());
        // The unknown id is not dropped from the state; what follows shows that it has no effect
        // on the view.
        QCOMPARE(sections().projectFilter(), QStringLiteral("p-gone"));
        QCOMPARE(tab()->sections().size(), all);
        QCOMPARE(tab()->filterButton()->label(), texts().local_dev_setup_project_filter_button());
        QVERIFY(!tab()->filterButton()->isHighlighted());
        // The clear button goes with a filter that takes effect; here there is nothing for the
        // user to clear.
        QVERIFY(!tab()->filterButton()->clearButton());
        QVERIFY(!tab()->hintLabel());
    }

    // Follows a known project through the whole cycle: set the filter, compare sections and cards,
    // change the theme, then clear the filter with the button.
    void aProjectShowsTheToolsItNeedsWithAHint()
    {
        QVERIFY(f->openDevSetup(catalogueTools()));
        awaitTask(f->state().activateDevSetupTab(QStringLiteral("p-a1")));
        // The hint is the sign that the filtered tab has been built; the checks after it rely on
        // that and don't wait.
        QTRY_VERIFY(tab() && tab()->hintLabel());
        QCOMPARE(tab()->hintLabel()->text(), texts().local_dev_setup_project_filter_hint(QStringLiteral("Alpha One")));
        QVERIFY(tab()->filterButton()->isHighlighted());
        QCOMPARE(tab()->filterButton()->label(), QStringLiteral("Alpha One"));
        // Docker, the AI tools and the other editors are not needed.
        QCOMPARE(headingIds(tab()),
            QStringList({ "local-dev-setup-category-system", "local-dev-setup-category-dev-tools",
                "local-dev-setup-category-ide" }));
        // The section stays but loses docker, so the filter works on single cards and not on whole
        // categories.
        QCOMPARE(cardIds(tab()->sections().first()), QStringList({ "git", "brew", "cv" }));
        // asdf-plugin-java is locked and asdf-plugin-flutter installed, yet both are shown: the
        // choice goes by what the project needs, not by the tool's state.
        QCOMPARE(cardIds(tab()->sections().at(1)), QStringList({ "asdf-plugin-java", "asdf-plugin-flutter" }));
        QCOMPARE(cardIds(tab()->sections().last()), QStringList({ "corvane-extension" }));
        f->window.saveScreenshot(QStringLiteral("dev_setup_tab_filtered_light"));
        f->window.setDark(true);
        // The filter has to outlast the theme change, so the hint must come back too.
        QTRY_VERIFY(tab() && tab()->hintLabel());
        f->window.saveScreenshot(QStringLiteral("dev_setup_tab_filtered_dark"));

        tab()->filterButton()->clearButton()->click();
        QTRY_VERIFY(tab() && !tab()->hintLabel());
        // Cleared means no value at all, not an empty project id.
        QCOMPARE(sections().projectFilter(), std::nullopt);
    }

    // Goes through the dialog three times: choose a project after a search, clear the filter
    // although the search finds nothing, and dismiss without a choice.
    void theFilterDialogChoosesClearsAndKeeps()
    {
        QVERIFY(f->openDevSetup(catalogueTools()));
        DevSetupProjectFilterDialog* dialog = openFilterDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->shownProjectIds(), QStringList({ "p-a1", "p-a2" }));
        // With no filter set, the chip for all projects is the checked one.
        QVERIFY(
            dialog->findChild<DevSetupProjectChip*>(QStringLiteral("local-dev-setup-project-filter-all"))->isChecked());
        QCOMPARE(dialog->filterField()->placeholderText(), texts().local_dev_setup_project_filter_search_hint());
        // The user can type at once. Focus arrives through the event loop, hence the wait.
        QTRY_VERIFY(dialog->filterField()->hasFocus());
        f->window.saveScreenshot(QStringLiteral("dev_setup_filter_dialog_light"));

        // By slug alone, in any case.
        QTest::keyClicks(dialog->filterField(), QStringLiteral(" ALPHA-TWO"));
        // The leading blank and the capitals make no difference: " ALPHA-TWO" leaves p-a2 and
        // hides p-a1.
        QCOMPARE(dialog->shownProjectIds(), QStringList({ "p-a2" }));
        // A click on a chip is the whole choice; no second button confirms it.
        dialog->findChild<DevSetupProjectChip*>(QStringLiteral("local-dev-setup-project-filter-project-p-a2"))->click();
        QTRY_COMPARE(sections().projectFilter(), QStringLiteral("p-a2"));
        QTRY_VERIFY(tab() && tab()->hintLabel());

        // Nothing found: "All projects" stays, and clears the filter.
        dialog = openFilterDialog();
        QVERIFY(dialog);
        // The new dialog starts from the filter in force, so the chip chosen in the first round is
        // checked.
        QVERIFY(dialog->findChild<DevSetupProjectChip*>(QStringLiteral("local-dev-setup-project-filter-project-p-a2"))
                    ->isChecked());
        QTest::keyClicks(dialog->filterField(), QStringLiteral("zzz"));
        QVERIFY(dialog->shownProjectIds().isEmpty());
        QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("local-dev-setup-project-filter-no-results")));
        f->window.setDark(true);
        f->window.saveScreenshot(QStringLiteral("dev_setup_filter_dialog_no_results_dark"));
        dialog->findChild<DevSetupProjectChip*>(QStringLiteral("local-dev-setup-project-filter-all"))->click();
        QTRY_COMPARE(sections().projectFilter(), std::nullopt);

        // A dismissed dialog changes nothing.
        awaitTask(f->state().activateDevSetupTab(QStringLiteral("p-a1")));
        QTRY_VERIFY(tab() && tab()->hintLabel());
        dialog = openFilterDialog();
        QVERIFY(dialog);
        // Ends the dialog with no choice, which is not the same as choosing all projects: that
        // would reset the filter to no value.
        dialog->dismissWithoutResult();
        // Compares once the dialog is gone, when a choice it might have reported would already
        // show in the filter.
        QTRY_VERIFY(f->window.openDialogs().isEmpty());
        QCOMPARE(sections().projectFilter(), QStringLiteral("p-a1"));
    }

    // The tab below may be replaced while the dialog is open, so the dialog's answer must not
    // depend on the widget that opened it.
    void theChoiceSurvivesARebuildWhileTheDialogIsOpen()
    {
        QVERIFY(f->openDevSetup(catalogueTools()));
        DevSetupProjectFilterDialog* dialog = openFilterDialog();
        QVERIFY(dialog);
        // A job's progress rebuilds the section under the dialog.
        testing::HeldSessions held;
        f->window.queue().enqueue(
            QStringLiteral("Docker"), held.runner(QStringLiteral("docker")), catalogueTools().at(3));
        // The badge proves that the section has been updated with the dialog still open; before
        // that, the click below would test nothing.
        QTRY_VERIFY(f->card(QStringLiteral("docker"))->queueBadge());
        dialog->findChild<DevSetupProjectChip*>(QStringLiteral("local-dev-setup-project-filter-project-p-a1"))->click();
        QTRY_COMPARE(sections().projectFilter(), QStringLiteral("p-a1"));
        held.reporters.at(QStringLiteral("docker")).fail(QStringLiteral("-"));
        QTRY_VERIFY(!f->window.queue().isDraining());
    }

    // A rebuild creates the button anew, yet the fade has to look continuous. The test locks pod,
    // unlocks it with a new snapshot and compares the colour shown with the colour aimed at.
    void aToolButtonFadesFromTheColourItHadBefore()
    {
        using F = DeveloperToolStatus::Fields;
        const DeveloperToolStatus locked = DevSetupFixture::tool(
            QStringLiteral("pod"), QStringLiteral("CocoaPods"), DeveloperToolCategory::mobile, false, false);
        const DeveloperToolStatus docker = catalogueTools().at(3);
        QVERIFY(f->openDevSetup({ locked, docker }));
        // No fade on first display.
        ActionBarSurface* before = f->card(QStringLiteral("pod"))->actionBar()->buttonSurface();
        // shownFillColor() is what is painted now and fillColor() the goal; when they are equal,
        // no fade is under way.
        QCOMPARE(before->shownFillColor(), before->fillColor());
        // Copied as a value because the surface it came from may not outlive the next snapshot.
        const QColor lockedFill = before->fillColor();

        awaitTask(f->state().workspace().restart({ .quiet = true, .reuseTools = true }));
        // Keeps the root and the projects and changes one field, pod's installEnabled. Docker goes
        // in as it was and serves as the comparison.
        f->state().workspace().applySnapshot(
            workspace::DeveloperWorkspaceSnapshot(f->state().workspace().snapshot()->workspaceRoot(),
                { DevSetupFixture::withFields(locked, [](F& fields) { fields.installEnabled = true; }), docker },
                f->state().workspace().snapshot()->projects()));
        // From locked to install: this state tells the rebuilt bar from the old one.
        QTRY_VERIFY(
            f->card(QStringLiteral("pod")) && f->card(QStringLiteral("pod"))->actionBar()->state() == State::install);
        ActionBarSurface* after = f->card(QStringLiteral("pod"))->actionBar()->buttonSurface();
        // If both states had the same colour, the next comparison would pass without any fade.
        QVERIFY(after->fillColor() != lockedFill);
        // Checked at once and without waiting: the new surface has to start from the old colour
        // before the animation moves it on.
        QCOMPARE(after->shownFillColor(), lockedFill);
        // An unchanged button does not move.
        ActionBarSurface* unchanged = f->card(QStringLiteral("docker"))->actionBar()->buttonSurface();
        QCOMPARE(unchanged->shownFillColor(), unchanged->fillColor());
        // The fade must also arrive at its goal and not stop on the way.
        QTRY_COMPARE(after->shownFillColor(), after->fillColor());
    }

    void withoutProjectsThereIsNoFilterButton()
    {
        // Has to come before the tab opens, so that the first build already finds an empty project
        // list.
        f->window.backend().setProjects(QStringLiteral("org-a"), QJsonArray());
        QVERIFY(f->openDevSetup(catalogueTools()));
        QVERIFY(!tab()->filterButton());
        // This test sets no savedAt, so the label exists but is empty.
        QVERIFY(tab()->lastCheckedLabel()->text().isEmpty());
        QVERIFY(tab()->recheckButton());
    }

    void recheckIsDisabledWhileTheCheckIsDue()
    {
        // Puts a plain label in place of the check view, so nothing finishes the check by itself
        // and the state in between can be examined.
        f->window.views.toolCheckView = [](const MainWindowRoles&) { return new QLabel(QStringLiteral("checking")); };
        QVERIFY(f->openDevSetup(catalogueTools()));
        tab()->recheckButton()->click();
        QTRY_COMPARE(f->window.home()->shown(), MainScaffold::Shown::toolCheck);
        // The tab can still be found while the window shows the tool check, and its button must
        // not start a second one.
        QTRY_VERIFY(tab() && !tab()->recheckButton()->isEnabled());
        // Plays the part of the check view that reports its result; the window then goes back to
        // the shell and the button is enabled again.
        f->state().workspace().completeToolCheck(catalogueTools());
        QTRY_COMPARE(f->window.home()->shown(), MainScaffold::Shown::shell);
        QTRY_VERIFY(tab() && tab()->recheckButton()->isEnabled());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc file has to be included after it.
QTEST_MAIN(TestDevSetupTab)
#include "tst_dev_setup_tab.moc"
