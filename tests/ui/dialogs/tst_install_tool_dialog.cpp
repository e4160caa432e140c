// The install tool dialog with its step progress and the cancel
// confirmation, driven by hand through a session's reporter.

#include "dialog_answer.h"
#include "main_window_fixture.h"
#include "support/test_environment.h"

#include "l10n/app_localizations.h"
#include "ui/dialogs/install_cancel_confirm_dialog.h"
#include "ui/dialogs/install_log_section.h"
#include "ui/dialogs/install_progress_header.h"
#include "ui/dialogs/install_progress_step_row.h"
#include "ui/dialogs/install_tool_dialog.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"

#include <QPushButton>

using namespace corvane;
using corvane::testing::MainWindowFixture;
using workspace::InstallProgressStep;
using workspace::InstallProgressStepStatus;
using workspace::ToolInstallReporter;
using workspace::ToolInstallSession;

namespace {

// Ids and titles are fixed and just the statuses vary, so two calls describe the same four steps
// at different moments of one clone.
QList<InstallProgressStep> cloneSteps(InstallProgressStepStatus first, InstallProgressStepStatus second,
    InstallProgressStepStatus third, InstallProgressStepStatus fourth)
{
    return {
        InstallProgressStep(QStringLiteral("load-repos"), QStringLiteral("Load repositories"), first),
        InstallProgressStep(QStringLiteral("repo:web"), QStringLiteral("Clone portal-web"), second),
        InstallProgressStep(QStringLiteral("repo:api"), QStringLiteral("Clone portal-api"), third),
        InstallProgressStep(QStringLiteral("cv"), QStringLiteral("Set up the cv CLI"), fourth),
    };
}

// The id is the list size before the append, which gives "0", "1", "2" and so on. Titles are all
// alike, because percent() is tested on the statuses.
QList<InstallProgressStep> stepsOf(const QList<InstallProgressStepStatus>& statuses)
{
    QList<InstallProgressStep> steps;
    for (const InstallProgressStepStatus status : statuses)
        steps.append(InstallProgressStep(QString::number(steps.size()), QStringLiteral("step"), status));
    return steps;
}

} // namespace

// The data table stores its columns through Qt's meta type system, so the list type has to be
// known there. The macro must stand at global scope.
Q_DECLARE_METATYPE(QList<InstallProgressStepStatus>)

class TestInstallToolDialog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;

    QWidget* context() const { return f->navigator()->currentPage(); }

    // Starts the dialog and returns without waiting for it. The shared answer becomes done when
    // the dialog's opener ends, and it can be read even after the window is gone.
    std::shared_ptr<testing::DialogAnswer<bool>> open(
        const ToolInstallSession& session, const QString& title = QStringLiteral("Clone Kundenportal"))
    {
        return testing::startOpener(ui::showInstallToolDialog(context(), title, session));
    }

    // Returns the open install dialog; callers check the pointer before they use it.
    ui::InstallToolDialog* dialog() { return f->openDialog<ui::InstallToolDialog>(); }

    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(context()); }

    QList<ui::InstallProgressStepRow*> stepRows(ui::InstallToolDialog* shown) const
    {
        // Collects the rows at any depth that are not hidden within the dialog. isVisibleTo() asks
        // about the state relative to the dialog, so the dialog itself need not be on screen.
        QList<ui::InstallProgressStepRow*> rows;
        for (ui::InstallProgressStepRow* row : shown->findChildren<ui::InstallProgressStepRow*>())
            if (row->isVisibleTo(shown))
                rows.append(row);
        return rows;
    }

    // Returns the first header not hidden within the dialog, or null. Callers first wait for the
    // step rows, as the header is expected along with them.
    ui::InstallProgressHeader* header(ui::InstallToolDialog* shown) const
    {
        for (ui::InstallProgressHeader* found : shown->findChildren<ui::InstallProgressHeader*>())
            if (found->isVisibleTo(shown))
                return found;
        return nullptr;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void thePercentCountsFinishedSteps_data()
    {
        QTest::addColumn<QList<InstallProgressStepStatus>>("statuses");
        QTest::addColumn<int>("percent");
        using S = InstallProgressStepStatus;
        // An empty list must give 0 and not divide by zero.
        QTest::newRow("no steps") << QList<S> {} << 0;
        // Three of the four steps are over, however they ended: 3 / 4 = 75 percent. The running
        // step adds nothing.
        QTest::newRow("done, failed and skipped count")
            << QList<S> { S::done, S::failed, S::skipped, S::running } << 75;
        QTest::newRow("pending and running do not") << QList<S> { S::pending, S::running } << 0;
        // 1 / 8 is 12.5 percent and must become 13. Truncation, or rounding a half to the even
        // number, would give 12.
        QTest::newRow("a half rounds up: 1 of 8") << QList<S> { S::done, S::pending, S::pending, S::pending, S::pending,
            S::pending, S::pending, S::pending } << 13;
        // 1 / 40 is 2.5 percent and must become 3, where rounding to even would give 2. The lambda
        // builds the list of forty because writing it out would be long.
        QTest::newRow("a half rounds up: 1 of 40") << [] {
            QList<S> statuses(40, S::pending);
            statuses[0] = S::done;
            return statuses;
        }() << 3;
        QTest::newRow("1 of 3") << QList<S> { S::done, S::pending, S::pending } << 33;
        // 66.7 percent becomes 67, which rules out truncation, while the row above shows that 33.3
        // goes down to 33.
        QTest::newRow("2 of 3") << QList<S> { S::done, S::skipped, S::pending } << 67;
    }
    void thePercentCountsFinishedSteps()
    {
        QFETCH(QList<InstallProgressStepStatus>, statuses);
        QFETCH(int, percent);
        // percent() is called on the class and needs no header or dialog.
        QCOMPARE(ui::InstallProgressHeader::percent(stepsOf(statuses)), percent);
    }

    void anInstantSuccessClosesWithTrue()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Konfiguration abgebrochen."));
        // Both events are sent before the dialog exists. The session has to hold them until the
        // dialog listens, or the answer would never come.
        reporter.emitProgress(QStringLiteral("Git wird konfiguriert..."));
        reporter.succeed(QStringLiteral("Git ist konfiguriert."));
        const auto answer = open(session, texts().local_git_configure_title());
        QTRY_VERIFY(answer->done);
        // Success closes the dialog by itself with true; no button is pressed here.
        QCOMPARE(answer->value, std::optional<bool>(true));
        QVERIFY(f->openDialogs().isEmpty());
    }

    void whileRunningNothingButCancelEndsIt()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Konfiguration abgebrochen."));
        const auto answer = open(session, texts().local_git_configure_title());
        ui::InstallToolDialog* shown = dialog();
        QVERIFY(shown);
        // Before the first event.
        QCOMPARE(shown->messageLabel()->text(), texts().local_install_preparing());
        QVERIFY(shown->loadingIndicator()->isVisible());
        QVERIFY(!shown->logSection()->isVisible());
        QCOMPARE(shown->mainButton()->text(), texts().local_action_running());
        QVERIFY(!shown->mainButton()->isEnabled());
        QVERIFY(shown->cancelButton()->isVisible());

        reporter.emitProgress(QStringLiteral("Git-Identität wird gesetzt..."));
        QTRY_COMPARE(shown->messageLabel()->text(), QStringLiteral("Git-Identität wird gesetzt..."));
        // The scrim, Esc and the disabled main button leave it open.
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(shown, Qt::Key_Escape);
        // click() on a disabled button has no effect, so the dialog must still be open afterwards.
        shown->mainButton()->click();
        // A close would show up with a delay, so the test waits before it checks that nothing has
        // happened.
        QTest::qWait(20);
        QVERIFY(!answer->done);
        QCOMPARE(f->openDialogs().size(), 1);
        reporter.succeed(QStringLiteral("Fertig."));
        QTRY_VERIFY(answer->done);
    }

    void aFailedCloneKeepsStepsAndPercent()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Klonen abgebrochen."));
        const auto answer = open(session);
        ui::InstallToolDialog* shown = dialog();
        QVERIFY(shown);
        // setSteps() sets the steps that the following events carry. The dialog sees them with the
        // next emitProgress(), so the order of these two calls matters.
        reporter.setSteps(cloneSteps(InstallProgressStepStatus::done, InstallProgressStepStatus::running,
            InstallProgressStepStatus::pending, InstallProgressStepStatus::pending));
        reporter.emitProgress(QStringLiteral("portal-web wird geklont..."));
        QTRY_COMPARE(stepRows(shown).size(), 4);
        QVERIFY(!shown->loadingIndicator()->isVisible());
        // One of four steps is done, which makes 25 percent; the running one does not count.
        QCOMPARE(header(shown)->percentText(), texts().local_progress_percent(25));
        QCOMPARE(stepRows(shown).at(1)->statusText(), texts().local_step_status_running());
        QVERIFY(stepRows(shown).at(0)->hasDivider());
        // Dividers separate the rows, so the last one has none.
        QVERIFY(!stepRows(shown).at(3)->hasDivider());
        f->setDark(false);
        f->saveScreenshot(QStringLiteral("install-tool-clone-steps-light"));
        f->setDark(true);
        f->saveScreenshot(QStringLiteral("install-tool-clone-steps-dark"));
        f->setDark(false);

        // The last events with steps: web failed, api skipped; then a final
        // event without steps.
        reporter.setSteps(cloneSteps(InstallProgressStepStatus::done, InstallProgressStepStatus::failed,
            InstallProgressStepStatus::skipped, InstallProgressStepStatus::pending));
        reporter.emitProgress(QStringLiteral("portal-web konnte nicht geklont werden."));
        // Clears the steps, so that the final event below carries none.
        reporter.setSteps({});
        reporter.fail(QStringLiteral("Das Projekt konnte nicht vollständig geklont werden."));
        QTRY_VERIFY(shown->isSessionFinished());
        // The rows must survive that event: the dialog keeps the last steps it got instead of
        // replacing them with an empty list.
        QTRY_COMPARE(stepRows(shown).size(), 4);
        QCOMPARE(stepRows(shown).at(1)->statusText(), texts().local_install_queue_status_failure());
        QCOMPARE(stepRows(shown).at(1)->markGlyph(), QStringLiteral("cancel"));
        QCOMPARE(stepRows(shown).at(2)->statusText(), texts().local_step_status_skipped());
        // Done, failed and skipped make 3 of 4, so 75 percent. The cv step stays pending, and a
        // failed run does not jump to 100.
        QCOMPARE(header(shown)->percentText(), texts().local_progress_percent(75));
        QCOMPARE(shown->messageLabel()->text(), QStringLiteral("Das Projekt konnte nicht vollständig geklont werden."));
        QVERIFY(!shown->cancelButton()->isVisible());
        QVERIFY(!shown->loadingIndicator()->isVisible());
        QCOMPARE(shown->mainButton()->text(), texts().corvane_action_close());
        // The log counts every event, the final one too.
        QCOMPARE(shown->logSection()->toggleButton()->text(), texts().local_install_log_show(3));
        shown->logSection()->toggleButton()->click();
        QVERIFY(shown->logSection()->isListShown());
        // Two progress messages and the failure make three lines; the setSteps() calls add none of
        // their own.
        QCOMPARE(shown->logSection()->shownLineCount(), 3);
        QCOMPARE(shown->logSection()->toggleButton()->text(), texts().local_install_log_hide());
        f->saveScreenshot(QStringLiteral("install-tool-clone-failed-light"));
        f->setDark(true);
        f->saveScreenshot(QStringLiteral("install-tool-clone-failed-dark"));
        f->setDark(false);

        // A click outside still does nothing; Close answers false.
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWait(20);
        // Even a finished dialog waits for its button, so the user cannot miss the failure through
        // a stray click.
        QVERIFY(!answer->done);
        shown->mainButton()->click();
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<bool>(false));
    }

    void aStreamWithoutFinalEventCanBeClosed()
    {
        // The reporter is kept outside the lambda, which returns just the session. The test needs
        // it afterwards to end the stream.
        std::optional<ToolInstallReporter> reporter;
        ToolInstallSession session = [&] {
            auto created = ToolInstallSession::create(QStringLiteral("Abgebrochen."));
            reporter = created.second;
            return created.first;
        }();
        const auto answer = open(session);
        ui::InstallToolDialog* shown = dialog();
        QVERIFY(shown);
        reporter->emitProgress(QStringLiteral("Repositories werden geladen..."));
        // Waits until the one event has arrived, so that the close below is the only thing left to
        // happen.
        QTRY_COMPARE(shown->events().size(), 1);
        // Ends the stream with neither success nor failure. The dialog has to treat that as
        // finished but not succeeded; otherwise the main button would stay disabled and the dialog
        // could not be left.
        reporter->close();
        QTRY_VERIFY(shown->isSessionFinished());
        QVERIFY(!shown->succeeded());
        QVERIFY(shown->mainButton()->isEnabled());
        QCOMPARE(shown->mainButton()->text(), texts().corvane_action_close());
        QVERIFY(!shown->cancelButton()->isVisible());
        QVERIFY(!shown->loadingIndicator()->isVisible());
        shown->mainButton()->click();
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<bool>(false));
    }

    void cancelAsksFirst()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Klonen abgebrochen."));
        bool cancelHandled = false;
        // The handler stands for the work that a real installer would stop. The flag shows whether
        // a cancel got as far as the session.
        reporter.setCancelHandler([&cancelHandled] { cancelHandled = true; });
        const auto answer = open(session);
        ui::InstallToolDialog* shown = dialog();
        QVERIFY(shown);
        reporter.emitProgress(QStringLiteral("portal-web wird geklont..."));

        // Declined: nothing changes.
        shown->cancelButton()->click();
        auto* confirm = f->openDialog<ui::InstallCancelConfirmDialog>();
        QVERIFY(confirm);
        // The title names what is being cancelled, here the default title of open().
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("local-install-cancel-confirm-title"))->text(),
            texts().local_install_cancel_confirm_title(QStringLiteral("Clone Kundenportal")));
        f->saveScreenshot(QStringLiteral("install-cancel-confirm-light"));
        f->setDark(true);
        f->saveScreenshot(QStringLiteral("install-cancel-confirm-dark"));
        f->setDark(false);
        confirm->backButton()->click();
        QTRY_COMPARE(f->openDialogs().size(), 1);
        // Gives the declined answer time to be handled, so that a wrong cancel would be seen by
        // the checks below.
        QTest::qWait(10);
        QVERIFY(!shown->isCancelRequested());
        QVERIFY(shown->cancelButton()->isEnabled());
        QVERIFY(!cancelHandled);

        // A click outside the confirmation counts as no.
        shown->cancelButton()->click();
        confirm = f->openDialog<ui::InstallCancelConfirmDialog>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE(f->openDialogs().size(), 1);
        QTest::qWait(10);
        QVERIFY(!cancelHandled);

        // Confirmed: the button turns disabled and the session is cancelled,
        // whose cancelled event finishes the dialog.
        shown->cancelButton()->click();
        // Each click on cancel opens a new confirmation, so the pointer is fetched again and the
        // one from the closed dialog is no longer used.
        confirm = f->openDialog<ui::InstallCancelConfirmDialog>();
        QVERIFY(confirm);
        confirm->confirmButton()->click();
        QTRY_VERIFY(shown->isCancelRequested());
        QVERIFY(cancelHandled);
        QTRY_VERIFY(shown->isSessionFinished());
        // The test never reports an end itself: the cancelled event comes from the session once
        // the cancel is confirmed.
        QCOMPARE(shown->events().constLast().state(), workspace::DeveloperToolInstallState::cancelled);
        // This is the text passed to create(), used as the message of the cancelled event.
        QCOMPARE(shown->messageLabel()->text(), QStringLiteral("Klonen abgebrochen."));
        // A cancelled dialog stays open like a failed one, and closing it answers false.
        shown->mainButton()->click();
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<bool>(false));
    }

    void aSessionWithoutCancelOffersNone()
    {
        auto [session, reporter] = ToolInstallSession::create(std::nullopt);
        const auto answer = open(session);
        ui::InstallToolDialog* shown = dialog();
        QVERIFY(shown);
        // Without a cancel text the button is not created at all, so the check is for null and not
        // for visibility.
        QVERIFY(!shown->cancelButton());
        // With no cancel on offer, the final event is what enables the main button.
        reporter.fail(QStringLiteral("Fehler."));
        QTRY_VERIFY(shown->mainButton()->isEnabled());
        shown->mainButton()->click();
        QTRY_VERIFY(answer->done);
    }

    void goingAwayDoesNotCancel()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Abgebrochen."));
        const auto answer = open(session);
        QVERIFY(dialog());
        // Destroys the dialog while its session runs. The session and its reporter belong to the
        // test, so both can still be used below.
        f.reset(); // the window and its dialogs go
        QVERIFY(!session.isCancelled());
        // The work may go on to its end after the window has gone. The opener still finishes, but
        // with false, because the dialog did not see the success.
        reporter.succeed(QStringLiteral("Fertig."));
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<bool>(false));
        f = std::make_unique<MainWindowFixture>();
    }
};

CORVANE_TEST_MAIN(TestInstallToolDialog)
#include "tst_install_tool_dialog.moc"
