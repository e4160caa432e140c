/*
 * Drives the tool check page of the main window with progress snapshots that the tests push into a
 * stream of their own, then reads back row texts, marks, colours and the moment of completion.
 * Most tests go through openCheck, which plants a view factory in the fixture, signs in and waits
 * until the scaffold shows the check. From there a snapshot added to the stream reaches the view
 * through the event loop, so results are polled with the QTRY macros. When the view completes, its
 * callback records the tools and starts the navigation that brings up the shell. One test builds
 * the view without a window, to delete it at chosen moments.
 */
#include "main_window_fixture.h"

#include "support/condition_wait.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/devsetup/tool_check_row.h"
#include "ui/devsetup/tool_check_view.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_roles.h"
#include "ui/theme/app_colors.h"
#include "workspace/tools/docker_inspector.h"
#include "workspace/tools/platform_support.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::ui;
using workspace::DeveloperToolStatus;
using workspace::ProgressStream;
using workspace::ToolCheckItem;
using workspace::ToolCheckItemStatus;
using workspace::ToolCheckProgress;

namespace {

// Pause between done and completion where a test lets it run out by itself. Waits that must
// outlast it are multiples of it, such as 3 x 60 = 180 ms.
constexpr std::chrono::milliseconds shortDelay { 60 };

// Uses the id for both name and executable. Callers that need more take fields(), change the copy
// and build a new status from it.
DeveloperToolStatus status(const QString& executable, bool installed)
{
    DeveloperToolStatus::Fields fields;
    fields.executable = executable;
    fields.name = executable;
    fields.installed = installed;
    return DeveloperToolStatus(fields);
}

// The rows of the check with the given states (git, docker, claude).
QList<ToolCheckItem> rows(ToolCheckItemStatus git, ToolCheckItemStatus docker, ToolCheckItemStatus claude)
{
    // Finished states go through withResult, so the item carries a tool status; pending and
    // checking set the state alone. That difference decides what a check that breaks off can hand
    // on: installed, checking, pending yields git and nothing else.
    const auto row = [](const QString& id, const QString& name, ToolCheckItemStatus state) {
        ToolCheckItem item(name, id, ToolCheckItemStatus::pending);
        if (state == ToolCheckItemStatus::installed || state == ToolCheckItemStatus::missing
            || state == ToolCheckItemStatus::updateAvailable) {
            DeveloperToolStatus::Fields fields = status(id, state != ToolCheckItemStatus::missing).fields();
            // An available update is an installed tool plus this metadata flag; installed is
            // already true here, because the state is not missing.
            if (state == ToolCheckItemStatus::updateAvailable)
                fields.metadata.insert(DeveloperToolStatus::cvUpdateKey, QStringLiteral("true"));
            return item.withResult(DeveloperToolStatus(fields));
        }
        return item.withStatus(state);
    };
    return { row(QStringLiteral("git"), QStringLiteral("Git"), git),
        row(QStringLiteral("docker"), QStringLiteral("Docker Desktop"), docker),
        row(QStringLiteral("claude"), QStringLiteral("Claude Code CLI"), claude) };
}

// The ink of the header's texts is the theme's around the view.
void checkHeaderInk(ToolCheckView* view)
{
    const AppColorPalette& colors = AppColors::of(view);
    const QList<std::pair<const char*, QColor>> expected = { { "local-tool-check-title", colors.textPrimary },
        { "local-tool-check-subtitle", colors.textSecondary }, { "local-tool-check-progress", colors.textSecondary } };
    // A failed QVERIFY2 returns from this helper, not from the test that called it; the test is
    // marked as failed but runs on. The label's name is the message, so the log tells which of the
    // three was wrong.
    for (const auto& [name, ink] : expected) {
        auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        // Style and palette may not be applied to a label until it is polished, so this comes
        // before the colour is read.
        label->ensurePolished();
        QVERIFY2(label->palette().color(QPalette::WindowText) == ink, name);
    }
}

// Keeps the order of the list, so comparing the result also checks the order in which the tools
// were handed on.
QStringList idsOf(const QList<DeveloperToolStatus>& tools)
{
    QStringList ids;
    for (const DeveloperToolStatus& tool : tools)
        ids.append(tool.executable());
    return ids;
}

} // namespace

// Qt Test calls init and cleanup around each test slot, so no window, stream or record carries
// over from one test to the next.
class TestToolCheckView : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testing::MainWindowFixture> f;
    // The view receives a copy, returned by the lambda in openCheck. The tests add to this member
    // afterwards, so they rely on copies feeding the same stream.
    ProgressStream<ToolCheckProgress> stream;
    // One entry per call of the completion callback; its size therefore counts the calls.
    QList<QList<DeveloperToolStatus>> completions;
    // One entry each time a view asks for its check to start.
    QList<workspace::GitIdentity> identities;

    // Null when the scaffold holds no tool check view. Tests call this again after a theme switch
    // instead of relying on an earlier pointer.
    ToolCheckView* checkView() const { return qobject_cast<ToolCheckView*>(f->home()->toolCheckView()); }

    // The window on the tool check, fed by the test's stream.
    ToolCheckView* openCheck(std::chrono::milliseconds delay = shortDelay)
    {
        // The flag and the factory must be in place before signIn and openHome, since the window
        // takes its check view from the factory.
        f->services->persisted = false;
        f->views.toolCheckView = [this, delay](const MainWindowRoles& window) -> QWidget* {
            // The completion callback runs long after this factory has returned, so it captures a
            // pointer to the navigation and not the window parameter.
            MainWindowNavigation* operations = &window.navigation;
            return new ToolCheckView(
                [this](workspace::GitIdentity identity) {
                    identities.append(identity);
                    return stream;
                },
                window.context.sessionGitIdentity(),
                [this, operations](QList<DeveloperToolStatus> tools) {
                    // Recorded first: the next line moves the list away.
                    completions.append(tools);
                    // The navigation runs detached and the callback returns at once, which is why
                    // tests poll for the shell.
                    core::spawnDetached(operations->completeToolCheckWithGit(std::move(tools)));
                },
                delay);
        };
        f->signIn();
        MainScaffold* home = f->openHome();
        // A window that does not open, or does not reach the check in time, gives null; callers
        // verify the pointer before they use it.
        if (!home || !corvane::testing::waitFor([home] { return home->shown() == MainScaffold::Shown::toolCheck; }))
            return nullptr;
        return checkView();
    }

private slots:
    void init()
    {
        f = std::make_unique<testing::MainWindowFixture>();
        // A new stream is needed because a test may have closed the last one.
        stream = ProgressStream<ToolCheckProgress>();
        completions.clear();
        identities.clear();
    }
    // Destroys the window while the stream and the records still exist, as the view's callbacks
    // reach them through this object. It also runs after a test that failed half way.
    void cleanup() { f.reset(); }

    void theCheckRunsRowByRowAndHandsItsToolsOnOnce()
    {
        // A pause that lasts until the test ends it, after the screenshots of
        // the end (the app's own is 700 ms).
        ToolCheckView* view = openCheck(std::chrono::hours(1));
        QVERIFY(view);
        QCOMPARE(identities.size(), 1);
        QVERIFY(!identities.first().email().isEmpty());
        // Before the first event: the header and the subtitle only.
        QVERIFY(view->progressRow()->isHidden());
        QVERIFY(view->rows().isEmpty());
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(view);

        stream.add(ToolCheckProgress(
            rows(ToolCheckItemStatus::pending, ToolCheckItemStatus::pending, ToolCheckItemStatus::pending), false));
        QTRY_COMPARE(view->rows().size(), 3);
        QVERIFY(!view->progressRow()->isHidden());
        QCOMPARE(view->progressText(), texts.local_tool_check_progress(0, 3));
        QCOMPARE(view->rows().first()->opacity(), 0.55);

        stream.add(ToolCheckProgress(
            rows(ToolCheckItemStatus::installed, ToolCheckItemStatus::missing, ToolCheckItemStatus::checking), false));
        // Installed and missing count as checked, checking does not: 2 of 3, and the bar below
        // stands at two thirds.
        QTRY_COMPARE(view->progressText(), texts.local_tool_check_progress(2, 3));
        const QList<ToolCheckRow*> shown = view->rows();
        QCOMPARE(shown.at(0)->statusText(), texts.local_tool_check_status_installed());
        QCOMPARE(shown.at(0)->markGlyph(), QStringLiteral("check_circle"));
        QCOMPARE(shown.at(1)->statusText(), texts.local_tool_check_status_missing());
        QCOMPARE(shown.at(1)->statusColor(), AppColors::of(view).warning);
        QCOMPARE(shown.at(2)->statusText(), texts.local_tool_check_status_checking());
        QVERIFY(shown.at(2)->markGlyph().isEmpty());
        QCOMPARE(view->progressBar()->value(), 2.0 / 3.0);
        QCOMPARE(view->progressBar()->color(), AppColors::of(view).primary);
        QCOMPARE(view->headerIcon()->name(), QStringLiteral("build"));
        checkHeaderInk(view);
        f->saveScreenshot(QStringLiteral("tool_check_running_light"));
        f->setDark(true);
        QTRY_VERIFY(checkView());
        checkHeaderInk(checkView());
        f->saveScreenshot(QStringLiteral("tool_check_running_dark"));

        // Missing counts as checked: the count reaches the total.
        stream.add(ToolCheckProgress(
            rows(ToolCheckItemStatus::installed, ToolCheckItemStatus::missing, ToolCheckItemStatus::updateAvailable),
            true));
        QTRY_VERIFY(checkView()->isDone());
        // Read again so that the checks below look at the view the window holds after the theme
        // switch.
        view = checkView();
        QCOMPARE(view->progressText(), texts.local_tool_check_progress(3, 3));
        QCOMPARE(view->headerIcon()->name(), QStringLiteral("task_alt"));
        QCOMPARE(view->progressBar()->color(), AppColors::of(view).success);
        f->saveScreenshot(QStringLiteral("tool_check_done_dark"));
        f->setDark(false);
        QVERIFY(checkView());
        // Back in the light, the header's texts take its ink again.
        checkHeaderInk(checkView());
        f->saveScreenshot(QStringLiteral("tool_check_done_light"));

        // Once, after the pause; then the window goes on to the shell.
        QTest::qWait(20);
        // The view is done, but the hour's pause still holds the callback back.
        QVERIFY(completions.isEmpty());
        auto* pause = checkView()->findChild<QTimer*>(QStringLiteral("tool-check-completion-pause"));
        QVERIFY(pause && pause->isActive());
        // Restarts the running timer with an interval of zero, so the hour ends at the next pass
        // of the event loop.
        pause->start(0);
        QTRY_COMPARE(f->home()->shown(), MainScaffold::Shown::shell);
        QCOMPARE(completions.size(), 1);
        // Docker is in the list although it is missing: a tool is handed on once it has a result,
        // whatever that result says.
        QCOMPARE(idsOf(completions.first()), QStringList({ "git", "docker", "claude" }));
        // Leaves time for a second completion to show up before the count is compared again.
        QTest::qWait(200);
        QCOMPARE(completions.size(), 1);
    }

    // Tools the app does not set up here: Xcode (not on this system) and a
    // desktop app that installs only on macOS. Beside them Docker's engine on
    // Linux, refusing the user.
    void aToolThisSystemLacksIsNoWarning()
    {
        ToolCheckView* view = openCheck(std::chrono::hours(1));
        QVERIFY(view);
        QList<ToolCheckItem> items
            = rows(ToolCheckItemStatus::installed, ToolCheckItemStatus::missing, ToolCheckItemStatus::missing);
        // Replaces the missing Docker of row 1 with one that is installed but needs attention; its
        // row is expected to read as installed further down.
        DeveloperToolStatus::Fields docker = status(QStringLiteral("docker"), true).fields();
        docker.name = QStringLiteral("Docker Desktop");
        docker.needsAttention = true;
        docker.versionLabel = workspace::DockerInspector::noAccessLabel;
        items[1] = items.at(1).withResult(DeveloperToolStatus(docker));
        // Not installed, just like claude in row 2. The label and the disabled install are what
        // set it apart.
        DeveloperToolStatus::Fields xcode = status(QStringLiteral("xcode"), false).fields();
        xcode.name = QStringLiteral("Xcode");
        xcode.versionLabel = workspace::PlatformSupport::unavailableLabel;
        xcode.installEnabled = false;
        items.append(ToolCheckItem(QStringLiteral("Xcode"), QStringLiteral("xcode"), ToolCheckItemStatus::checking)
                         .withResult(DeveloperToolStatus(xcode)));
        const DeveloperToolStatus cursor = workspace::PlatformSupport::onlyOnMacOs({ QStringLiteral("Cursor"),
            QStringLiteral("cursor"), workspace::DeveloperToolCategory::aiApp, QStringLiteral("Cursor installieren"),
            QStringLiteral("Editor"), false, QStringLiteral("https://downloads.test/cursor") });
        items.append(ToolCheckItem(QStringLiteral("Cursor"), QStringLiteral("cursor"), ToolCheckItemStatus::checking)
                         .withResult(cursor));
        stream.add(ToolCheckProgress(items, true));
        QTRY_VERIFY(checkView()->isDone());
        view = checkView();
        const l10n::AppLocalizations& texts = l10n::AppLocalizations::of(view);
        // Checked like the others; said as the tool list says it, in a
        // neutral colour; a tool that is merely missing still warns.
        QCOMPARE(view->progressText(), texts.local_tool_check_progress(5, 5));
        const QList<ToolCheckRow*> shown = view->rows();
        // Must hold before at(3) and at(4) are read, as QList::at needs a valid index.
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown.at(3)->statusText(), texts.local_tool_status_not_available_on_system());
        QCOMPARE(shown.at(4)->statusText(), texts.local_tool_status_installs_only_on_macos());
        for (const ToolCheckRow* neutral : { shown.at(3), shown.at(4) }) {
            QCOMPARE(neutral->statusColor(), AppColors::of(view).textSecondary);
            QCOMPARE(neutral->markGlyph(), QStringLiteral("remove_circle_outline"));
        }
        QCOMPARE(shown.at(1)->statusText(), texts.local_tool_check_status_installed());
        QCOMPARE(shown.at(2)->statusText(), texts.local_tool_check_status_missing());
        QCOMPARE(shown.at(2)->markGlyph(), QStringLiteral("cancel"));
        f->saveScreenshot(QStringLiteral("tool_check_unavailable_light"));
        f->setDark(true);
        f->saveScreenshot(QStringLiteral("tool_check_unavailable_dark"));
    }

    void aBurstOfEventsShowsItsRows()
    {
        ToolCheckView* view = openCheck();
        QVERIFY(view);
        // Three snapshots are added with no wait between them: all pending, all checking, then the
        // mixed one. The view must end on the last, with 1 of 3 checked.
        for (ToolCheckItemStatus state : { ToolCheckItemStatus::pending, ToolCheckItemStatus::checking })
            stream.add(ToolCheckProgress(rows(state, state, state), false));
        stream.add(ToolCheckProgress(
            rows(ToolCheckItemStatus::installed, ToolCheckItemStatus::checking, ToolCheckItemStatus::pending), false));
        QTRY_COMPARE(view->progressText(), l10n::AppLocalizations::of(view).local_tool_check_progress(1, 3));
        QCOMPARE(view->rows().size(), 3);
        for (ToolCheckRow* row : view->rows())
            QTRY_VERIFY(row->isVisible());
    }

    void aViewThatGoesAwayNeverCompletes()
    {
        int calls = 0;
        // Has no parent and no window, so the test owns the view and deletes it itself.
        auto* view = new ToolCheckView([this](workspace::GitIdentity) { return stream; }, {},
            [&calls](QList<DeveloperToolStatus>) { ++calls; }, shortDelay);
        stream.add(ToolCheckProgress(
            rows(ToolCheckItemStatus::installed, ToolCheckItemStatus::installed, ToolCheckItemStatus::installed),
            true));
        QTRY_VERIFY(view->isDone());
        // Done has been reached, yet the pause still lies between it and the callback; deleting
        // the view must cancel what is pending.
        delete view;
        QTest::qWait(shortDelay.count() * 3);
        QCOMPARE(calls, 0);

        // Gone before the first event: nothing either.
        ProgressStream<ToolCheckProgress> other;
        // The lambda holds its own copy of the stream, while the test keeps one to feed after the
        // view is gone.
        QPointer<ToolCheckView> early = new ToolCheckView([other](workspace::GitIdentity) { return other; }, {},
            [&calls](QList<DeveloperToolStatus>) { ++calls; }, shortDelay);
        // No event loop runs between construction and this line. The done event and the close that
        // follow are the two ways to a completion, and neither may reach the callback.
        delete early.data();
        other.add(ToolCheckProgress(
            rows(ToolCheckItemStatus::installed, ToolCheckItemStatus::installed, ToolCheckItemStatus::installed),
            true));
        other.close();
        QTest::qWait(shortDelay.count() * 3);
        QCOMPARE(calls, 0);
    }

    void aCheckThatCannotFinishGoesOnWithWhatItFound()
    {
        ToolCheckView* view = openCheck();
        QVERIFY(view);
        stream.add(ToolCheckProgress(
            rows(ToolCheckItemStatus::installed, ToolCheckItemStatus::checking, ToolCheckItemStatus::pending), false));
        // The rows must have arrived before the stream closes, or the view would have no findings
        // to hand on.
        QTRY_COMPARE(view->rows().size(), 3);
        // The cache could not be written: the stream ends without done.
        stream.close();
        QTRY_COMPARE(f->home()->shown(), MainScaffold::Shown::shell);
        QCOMPARE(completions.size(), 1);
        // Docker was still checking and claude pending, so neither has a result and both are left
        // out.
        QCOMPARE(idsOf(completions.first()), QStringList({ "git" }));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestToolCheckView)
#include "tst_tool_check_view.moc"
