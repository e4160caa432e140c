// The install queue dialog and the install task details, on the real queue
// with sessions driven by hand, the debug report on a fixture HOME with a
// fake "open", and the fake browser as the mail app.

#include "dialog_answer.h"

#include "fake_tool_kit.h"
#include "main_window_fixture.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include "core/build_settings.h"
#include "debug_report/support_debug_service.h"
#include "l10n/app_localizations.h"
#include "ui/dialogs/install_cancel_confirm_dialog.h"
#include "ui/dialogs/install_log_section.h"
#include "ui/dialogs/install_queue_dialog.h"
#include "ui/dialogs/install_queue_task_row.h"
#include "ui/dialogs/install_task_detail_dialog.h"
#include "ui/dialogs/install_task_status_chip.h"
#include "ui/kit/bounded_scroll_area.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <map>

using namespace corvane;
using corvane::testing::MainWindowFixture;
using Status = workspace::ToolInstallTaskStatus;
using TaskPtr = workspace::ToolInstallQueueService::TaskPtr;
using workspace::DeveloperToolStatus;
using workspace::ToolInstallReporter;
using workspace::ToolInstallSession;

namespace {

// init() puts this address into the build settings, and the tests then look for it in the help
// text and as the recipient of the mail draft.
const QString supportAddress = QStringLiteral("support@corvane.test");

// Fills in two fields and leaves the rest at their defaults. The executable doubles as the id
// under which HandDrivenJobs keeps the reporter.
DeveloperToolStatus tool(const QString& executable, const QString& name)
{
    DeveloperToolStatus::Fields fields;
    fields.executable = executable;
    fields.name = name;
    return DeveloperToolStatus(fields);
}

// Jobs on the real queue whose sessions the test drives: each runner opens
// a session and keeps its reporter under the tool id.
class HandDrivenJobs {
public:
    // Holds a reference to the queue, and the runners it enqueues capture this object. It must
    // therefore outlive any queue that can still start one of those runners, which is why
    // cleanup() destroys the window before the jobs.
    explicit HandDrivenJobs(workspace::ToolInstallQueueService& queue)
        : m_queue(queue)
    {
    }

    // Enqueueing does not itself create a session: the runner does, when the queue starts the job.
    // On an idle queue that happens before enqueue() returns, so a test can use the reporter on
    // the next line. A job behind a running one stays queued and has no reporter yet.
    TaskPtr enqueue(const QString& executable, const QString& label, bool cancellable = true)
    {
        return m_queue.enqueue(
            label,
            [this, executable, cancellable] {
                // The optional text decides whether the session can be cancelled. With
                // std::nullopt it cannot, and the dialogs then offer no cancel for the running
                // job.
                auto [session, reporter] = ToolInstallSession::create(
                    cancellable ? std::optional(QStringLiteral("Installation abgebrochen.")) : std::nullopt);
                // Keeps a copy of the reporter, because the local one ends with the runner while
                // the test goes on driving the session. A second job with the same id replaces the
                // earlier reporter, so a test needs distinct ids for jobs it drives side by side.
                m_reporters.insert_or_assign(executable, reporter);
                return session;
            },
            tool(executable, label));
    }
    // at() throws std::out_of_range for an id whose runner has not run, so driving a job that is
    // still queued stops the test instead of creating an empty entry.
    ToolInstallReporter& operator[](const QString& executable) { return m_reporters.at(executable); }

private:
    workspace::ToolInstallQueueService& m_queue;
    // Keyed by the executable, not by the label shown in the dialogs.
    std::map<QString, ToolInstallReporter> m_reporters;
};

// The fake browser records what it is asked to open. Filtering by scheme leaves the mails, in the
// order they were opened, so a test can count them.
QList<QUrl> mailDrafts(const testing::FakeBrowser& browser)
{
    QList<QUrl> drafts;
    for (const QUrl& url : browser.openedUrls())
        if (url.scheme() == QLatin1String("mailto"))
            drafts.append(url);
    return drafts;
}

QStringList reportFiles()
{
    // entryList() gives bare file names, so a caller that needs a full path must put the directory
    // in front again. A directory that does not exist gives an empty list.
    return QDir(debug_report::SupportDebugService::supportDirectoryPath()).entryList(QDir::Files);
}

} // namespace

// Each test gets a new window, queue and set of fake tools from init(). It enqueues jobs, opens
// one of the two dialogs and then plays the installer through jobs(). Checks on the effect of a
// reporter call wait with the QTRY macros, since the event may reach the task and the dialog
// later.
class TestInstallQueueDialogs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<testing::FakeToolKit> m_kit;
    std::unique_ptr<HandDrivenJobs> m_jobs;
    // The HOME of the test process, saved by init() before it is replaced and put back by
    // cleanup().
    QByteArray m_home;

    QWidget* context() const { return f->home(); }
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(context()); }
    HandDrivenJobs& jobs() { return *m_jobs; }

    // Opens the dialog through the scaffold state, as the main window does, and drops the opener's
    // answer because these tests look at the dialog itself. Callers check the returned pointer
    // before they use it.
    ui::InstallQueueDialog* openQueue()
    {
        testing::startOpener(f->home()->state().openInstallQueueDialog());
        return f->openDialog<ui::InstallQueueDialog>();
    }
    // Opens the details directly from the home page, without the queue dialog in between. It
    // passes the fixture's support service, so f->support must already be the one set up by
    // init().
    ui::InstallTaskDetailDialog* openDetails(const TaskPtr& task)
    {
        testing::startOpener(ui::showInstallTaskDetailDialog(context(), task, f->queue(), *f->support));
        return f->openDialog<ui::InstallTaskDetailDialog>();
    }
    // Finds the visible row of a task, or null. Hidden rows are skipped because rows() may still
    // contain them. Tests look the row up again after a change instead of holding on to a pointer
    // from before it.
    ui::InstallQueueTaskRow* rowOf(ui::InstallQueueDialog* dialog, const TaskPtr& task)
    {
        for (ui::InstallQueueTaskRow* row : dialog->rows())
            if (row->task() == task && !row->isHidden())
                return row;
        return nullptr;
    }
    // Keeps the order of rows(), so comparing the result with a list checks the order of the jobs
    // as well as which ones are shown.
    QStringList shownLabels(ui::InstallQueueDialog* dialog)
    {
        QStringList labels;
        for (ui::InstallQueueTaskRow* row : dialog->rows())
            if (!row->isHidden())
                labels.append(row->task()->label());
        return labels;
    }
    // An empty result means that no notice is current, or that its label was not found. Tests use
    // it both to wait for a certain text and to check that no notice came up.
    QString noticeText() const
    {
        ui::Notice* notice = ui::NoticeArea::root()->currentNotice();
        if (!notice)
            return {};
        const QLabel* text = ui::NoticeArea::root()->findChild<QLabel*>(QStringLiteral("corvane-notice-text"));
        return text ? text->text() : QString();
    }
    // Expects the light theme on entry and restores it at the end, so that calls can follow one
    // another and the "-light" picture is really light.
    void screenshots(const QString& name)
    {
        f->saveScreenshot(name + QStringLiteral("-light"));
        f->setDark(true);
        f->saveScreenshot(name + QStringLiteral("-dark"));
        f->setDark(false);
    }
    // A job that failed after two lines.
    TaskPtr failedJob()
    {
        // The queue must be idle here, because the next line needs the docker reporter, which
        // exists once the runner has run. The two progress events and the failure give a log of
        // three lines.
        const TaskPtr task = jobs().enqueue(QStringLiteral("docker"), QStringLiteral("Docker Desktop"));
        jobs()[QStringLiteral("docker")].emitProgress(QStringLiteral("Docker Desktop wird heruntergeladen..."));
        jobs()[QStringLiteral("docker")].emitProgress(QStringLiteral("Prüfsumme wird geprüft..."));
        jobs()[QStringLiteral("docker")].fail(QStringLiteral("Docker Desktop konnte nicht installiert werden."));
        // A QTRY macro leaves the function with a plain return, which does not compile where a
        // value is expected. The wait is therefore written out, and a timeout gives a warning
        // while the task is still returned.
        if (!corvane::testing::waitFor([&] { return task->status() == Status::failure; }))
            qWarning("the job did not fail");
        return task;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        // The time scale is static and would carry over into later tests, so cleanup() sets it
        // back to 1.
        ui::NoticeArea::setTimeScale(0.25);
        m_kit = std::make_unique<testing::FakeToolKit>();
        // The fake "open" stands in for the command that shows a file in the file manager. Exit
        // code 0 means success; one test changes it to 1 later.
        m_kit->addTool(QStringLiteral("open")).answers(0);
        // Must be read before the next line overwrites it.
        m_home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_kit->home()));
        // Starts from the current settings and changes just the address. cleanup() does not undo
        // the override, but the next init() sets the address again, so a test may replace it for
        // itself.
        core::BuildSettings settings = core::BuildSettings::current();
        settings.setSupportEmail(supportAddress);
        core::BuildSettings::overrideForTesting(settings);
        // Replaces the fixture's service before a dialog can use it. The kit's process context
        // leads to the fake "open", and the fixed clock keeps the time of day out of the reports.
        f->support = std::make_unique<debug_report::SupportDebugService>(
            m_kit->processContext(), [] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0)); });
        QVERIFY(f->openSignedInShell());
        m_jobs = std::make_unique<HandDrivenJobs>(f->queue());
    }
    void cleanup()
    {
        // The window and its queue go first: the queue starts the next job
        // (through the runner of m_jobs) as each session closes.
        f.reset();
        // Safe to drop now: the queue that could still call a runner is gone.
        m_jobs.reset();
        QTest::qWait(10); // the closed sessions end their readers
        // HOME is put back while the kit still exists, so it does not point to the kit's folder
        // after the kit has been destroyed.
        qputenv("HOME", m_home);
        m_kit.reset();
        ui::NoticeArea::setTimeScale(1);
    }

    // --- The queue dialog -------------------------------------------------

    void anEmptyQueueShowsItsPanelOnly()
    {
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        // The empty panel and the clear button are created on demand, so a null pointer stands for
        // "not there" in these checks.
        QVERIFY(dialog->emptyPanel());
        QVERIFY(dialog->rows().isEmpty());
        QVERIFY(!dialog->clearFinishedButton());
        screenshots(QStringLiteral("install-queue-empty"));
        dialog->closeIconButton()->click();
        QTRY_VERIFY(f->openDialogs().isEmpty());
    }

    void jobsShowOldestFirstWithTheirStates()
    {
        // One job runs at a time: Git starts at once and Homebrew waits behind it, which gives one
        // row in each of the two states.
        const TaskPtr git = jobs().enqueue(QStringLiteral("git"), QStringLiteral("Git"));
        const TaskPtr brew = jobs().enqueue(QStringLiteral("brew"), QStringLiteral("Homebrew"));
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        // The extra parentheses keep the preprocessor from splitting the braced list into several
        // macro arguments at its comma.
        QCOMPARE(shownLabels(dialog), (QStringList { QStringLiteral("Git"), QStringLiteral("Homebrew") }));
        ui::InstallQueueTaskRow* running = rowOf(dialog, git);
        ui::InstallQueueTaskRow* queued = rowOf(dialog, brew);
        // Running: a bar, cancel; no log yet, so no message line.
        QCOMPARE(running->statusChip()->text(), texts().local_install_queue_status_running());
        QVERIFY(running->progressBar());
        QVERIFY(running->cancelButton());
        QVERIFY(!running->removeButton());
        QVERIFY(running->messageText().isEmpty());
        QCOMPARE(queued->statusChip()->text(), texts().local_install_queue_status_queued());
        QVERIFY(!queued->progressBar());
        QVERIFY(queued->cancelButton());
        QVERIFY(!dialog->clearFinishedButton());
        jobs()[QStringLiteral("git")].emitProgress(QStringLiteral("Git wird über Homebrew installiert..."));
        // The macro evaluates its expression again on every retry, so the row is looked up afresh
        // each time and may have been rebuilt by the update.
        QTRY_COMPARE(rowOf(dialog, git)->messageText(), QStringLiteral("Git wird über Homebrew installiert..."));
        screenshots(QStringLiteral("install-queue-running"));
    }

    void aRowSwitchesFromCancelToRemoveWhileOpen()
    {
        const TaskPtr git = jobs().enqueue(QStringLiteral("git"), QStringLiteral("Git"));
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        QVERIFY(rowOf(dialog, git)->cancelButton());
        jobs()[QStringLiteral("git")].succeed(QStringLiteral("Git ist installiert."));
        // The null check comes first because a retry may fall into a moment without a visible row.
        // That then counts as "not yet" instead of crashing the test.
        QTRY_VERIFY(rowOf(dialog, git) && rowOf(dialog, git)->removeButton());
        QVERIFY(!rowOf(dialog, git)->cancelButton());
        QVERIFY(!rowOf(dialog, git)->progressBar());
        QCOMPARE(rowOf(dialog, git)->statusChip()->text(), texts().local_install_queue_status_success());
        QVERIFY(dialog->clearFinishedButton());
        rowOf(dialog, git)->removeButton()->click();
        QTRY_VERIFY(dialog->emptyPanel());
        // Removing a row has to take the task out of the queue itself, not just out of the view.
        QVERIFY(f->queue().tasks().isEmpty());
    }

    void aDeclinedCancelChangesNothing()
    {
        // Git is never finished here. It keeps the queue busy so that Homebrew stays queued.
        jobs().enqueue(QStringLiteral("git"), QStringLiteral("Git"));
        const TaskPtr brew = jobs().enqueue(QStringLiteral("brew"), QStringLiteral("Homebrew"));
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        rowOf(dialog, brew)->cancelButton()->click();
        auto* confirm = f->openDialog<ui::InstallCancelConfirmDialog>();
        QVERIFY(confirm);
        confirm->backButton()->click();
        // One dialog is left: the confirmation has closed and the queue dialog below it is still
        // open.
        QTRY_COMPARE(f->openDialogs().size(), 1);
        // Gives a wrongly sent cancel time to arrive. Without the wait, the status check could
        // pass before the damage shows.
        QTest::qWait(20);
        QCOMPARE(brew->status(), Status::queued);

        // Confirmed: the waiting job is cancelled at once and offers remove.
        rowOf(dialog, brew)->cancelButton()->click();
        confirm = f->openDialog<ui::InstallCancelConfirmDialog>();
        QVERIFY(confirm);
        confirm->confirmButton()->click();
        // Homebrew never started, so it has no session or reporter that could end it. The queue
        // alone has to move the waiting job to cancelled.
        QTRY_COMPARE(brew->status(), Status::cancelled);
        QTRY_VERIFY(rowOf(dialog, brew) && rowOf(dialog, brew)->removeButton());
        // A cancelled job counts as finished, so there is now something to clear, although Git is
        // still running.
        QVERIFY(dialog->clearFinishedButton());
    }

    void clearFinishedKeepsActiveJobs()
    {
        const TaskPtr git = jobs().enqueue(QStringLiteral("git"), QStringLiteral("Git"));
        jobs()[QStringLiteral("git")].succeed(QStringLiteral("Git ist installiert."));
        // The wait matters: failedJob() needs its job to start at once, and that requires Git to
        // be finished first.
        QTRY_COMPARE(git->status(), Status::success);
        const TaskPtr docker = failedJob();
        // With Git and Docker finished, Node.js starts, and the two jobs after it wait. Once
        // Homebrew is cancelled, the queue holds one job in each state: success, failure, running,
        // queued and cancelled.
        const TaskPtr node = jobs().enqueue(QStringLiteral("nodejs"), QStringLiteral("Node.js"));
        const TaskPtr cv = jobs().enqueue(QStringLiteral("cv"), QStringLiteral("cv CLI"));
        const TaskPtr brew = jobs().enqueue(QStringLiteral("brew"), QStringLiteral("Homebrew"));
        // Cancels on the queue directly, without the confirmation that the row's button would
        // open.
        f->queue().cancel(brew);
        jobs()[QStringLiteral("nodejs")].emitProgress(QStringLiteral("Node.js 22.11.0 wird über asdf installiert..."));
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        QTRY_COMPARE(
            rowOf(dialog, node)->messageText(), QStringLiteral("Node.js 22.11.0 wird über asdf installiert..."));
        QCOMPARE(rowOf(dialog, docker)->statusChip()->text(), texts().local_install_queue_status_failure());
        QCOMPARE(rowOf(dialog, brew)->statusChip()->text(), texts().local_install_queue_status_cancelled());
        screenshots(QStringLiteral("install-queue-all-states"));

        dialog->clearFinishedButton()->click();
        QTRY_COMPARE(shownLabels(dialog), (QStringList { QStringLiteral("Node.js"), QStringLiteral("cv CLI") }));
        // Compares the task pointers, so the two jobs left must be the same objects in their old
        // order, not new ones with equal labels.
        QCOMPARE(f->queue().tasks(), (QList<TaskPtr> { node, cv }));
        QVERIFY(!dialog->clearFinishedButton());
        screenshots(QStringLiteral("install-queue-cleared"));
    }

    void aLongQueueScrollsInsideTheDialog()
    {
        // One job runs and eight wait, which is enough rows to go past the height limit of the
        // list.
        for (int i = 0; i < 9; ++i)
            jobs().enqueue(QStringLiteral("tool-%1").arg(i), QStringLiteral("Tool %1").arg(i));
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->list()->height(), ui::InstallQueueDialog::listHeightLimit);
        // Shows that the height in the check above comes from the limit. With content shorter than
        // the limit there would be nothing to scroll.
        QVERIFY(dialog->list()->contentHeight() > ui::InstallQueueDialog::listHeightLimit);
        QVERIFY(dialog->list()->verticalScrollBar()->maximum() > 0);
        // The close button lies outside the scrolled list and must stay reachable however long the
        // list is.
        QVERIFY(dialog->closeIconButton()->isVisible());
        screenshots(QStringLiteral("install-queue-scrolling"));
    }

    void aRunningJobWithoutCancelOffersNone()
    {
        const TaskPtr extension
            = jobs().enqueue(QStringLiteral("corvane-extension"), QStringLiteral("Install extension"), false);
        // Checked without waiting, because an idle queue starts the job within enqueue().
        QCOMPARE(extension->status(), Status::running);
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        QVERIFY(!rowOf(dialog, extension)->cancelButton());
        QVERIFY(!rowOf(dialog, extension)->removeButton());
        // The queue dialog is dismissed first, so the details below open from the home page and
        // not on top of it.
        dialog->dismissWithoutResult();
        ui::InstallTaskDetailDialog* details = openDetails(extension);
        QVERIFY(details);
        // Here the button exists and is hidden, whereas a row without cancel returns null. The two
        // dialogs therefore need different checks.
        QVERIFY(!details->cancelButton()->isVisible());
    }

    void aClickOnAJobOpensItsDetails()
    {
        const TaskPtr docker = failedJob();
        ui::InstallQueueDialog* dialog = openQueue();
        QVERIFY(dialog);
        rowOf(dialog, docker)->click();
        auto* details = f->openDialog<ui::InstallTaskDetailDialog>();
        QVERIFY(details);
        QCOMPARE(details->task(), docker);
        // The details take the place of the queue dialog instead of stacking on it; otherwise two
        // dialogs would be open.
        QCOMPARE(f->openDialogs().size(), 1);
    }

    // --- The task details -------------------------------------------------

    void aFailedJobOpensWithHelpAndLog()
    {
        const TaskPtr docker = failedJob();
        ui::InstallTaskDetailDialog* details = openDetails(docker);
        QVERIFY(details);
        QVERIFY(details->helpBox()->isVisible());
        // The comparison below would hold even if the localized hint ignored its argument, so this
        // line checks that the address really is in the text.
        QVERIFY(details->helpText()->text().contains(supportAddress));
        QCOMPARE(details->helpText()->text(), texts().local_install_help_hint(supportAddress));
        // There is nothing to reveal until a report has been written.
        QVERIFY(!details->revealButton()->isVisible());
        QVERIFY(details->isLogShown());
        QVERIFY(details->logSection()->isListShown());
        // Three lines: the two progress messages of failedJob() and the failure message, which is
        // logged too.
        QCOMPARE(details->logSection()->shownLineCount(), 3);
        QCOMPARE(details->logSection()->toggleButton()->text(), texts().local_install_log_hide());
        QCOMPARE(details->messageLabel()->text(), QStringLiteral("Docker Desktop konnte nicht installiert werden."));
        QVERIFY(!details->cancelButton()->isVisible());
        screenshots(QStringLiteral("install-task-failed"));

        details->logSection()->toggleButton()->click();
        QVERIFY(!details->logSection()->isListShown());
        // The hidden log still tells its length, with the same count of three.
        QCOMPARE(details->logSection()->toggleButton()->text(), texts().local_install_log_show(3));
        details->logSection()->toggleButton()->click();
        QVERIFY(details->logSection()->isListShown());
    }

    void getHelpWritesOneReportAndOpensTheMail()
    {
        const TaskPtr docker = failedJob();
        ui::InstallTaskDetailDialog* details = openDetails(docker);
        QVERIFY(details);
        QTest::mouseClick(details->helpButton(), Qt::LeftButton);
        // The second click comes before the first request is done. It must not lead to a second
        // report or a second mail, as the counts below check.
        QTest::mouseClick(details->helpButton(), Qt::LeftButton);
        QTRY_VERIFY(!details->isHelpBusy());
        // Leaves time for a surplus report or mail to turn up before they are counted.
        QTest::qWait(20);
        QCOMPARE(reportFiles().size(), 1);
        QCOMPARE(details->debugFilePath(),
            debug_report::SupportDebugService::supportDirectoryPath() + QLatin1Char('/') + reportFiles().constFirst());
        QCOMPARE(mailDrafts(f->browser()).size(), 1);
        // In a mailto URL the path is the recipient.
        QCOMPARE(mailDrafts(f->browser()).constFirst().path(), supportAddress);
        QTRY_VERIFY(details->revealButton()->isVisible());
        QVERIFY(details->helpButton()->isEnabled());

        details->revealButton()->click();
        QTRY_COMPARE(m_kit->invocations(QStringLiteral("open")).size(), 1);
        // "-R" shows the file in its folder instead of opening it. "--" ends the options, so the
        // path that follows cannot be read as one.
        QCOMPARE(m_kit->invocations(QStringLiteral("open")).constFirst().arguments,
            (QStringList { QStringLiteral("-R"), QStringLiteral("--"), *details->debugFilePath() }));
        // A notice about a failed reveal would come with a delay, so the test waits before it
        // checks that there is none.
        QTest::qWait(30);
        QVERIFY(noticeText().isEmpty());

        // The file manager refuses.
        m_kit->tool(QStringLiteral("open")).answers(1);
        // The same report is revealed again, but "open" now exits with 1, and that has to reach
        // the user as a notice.
        details->revealButton()->click();
        QTRY_COMPARE(noticeText(), texts().local_install_help_reveal_failed());
    }

    void aRefusedMailGivesItsNotice()
    {
        // Set before the click: the browser now refuses the mail, while writing the report is not
        // affected.
        f->browser().setAvailable(false);
        ui::InstallTaskDetailDialog* details = openDetails(failedJob());
        QVERIFY(details);
        details->helpButton()->click();
        // The report is written before the mail is tried. Once this notice is up, the file can be
        // checked without another wait.
        QTRY_COMPARE(noticeText(), texts().local_install_help_mail_failed());
        // The report was written and can be shown.
        QCOMPARE(reportFiles().size(), 1);
        QVERIFY(details->revealButton()->isVisible());
        QVERIFY(details->helpButton()->isEnabled());
    }

    void aBuildWithoutSupportAddressStillKeepsTheReport()
    {
        core::BuildSettings settings = core::BuildSettings::current();
        // Not a mail address, so no draft can be built from it. The next init() puts the usual
        // address back.
        settings.setSupportEmail(QStringLiteral("not-configured"));
        core::BuildSettings::overrideForTesting(settings);
        ui::InstallTaskDetailDialog* details = openDetails(failedJob());
        QVERIFY(details);
        details->helpButton()->click();
        // The mail cannot be built: that, not the written file, is told.
        QTRY_COMPARE(noticeText(), texts().local_install_help_mail_failed());
        QCOMPARE(reportFiles().size(), 1);
        // The path is kept although the mail failed, so the report is not lost to the user.
        QVERIFY(details->debugFilePath().has_value());
        QVERIFY(mailDrafts(f->browser()).isEmpty());
    }

    void aReportThatCannotBeWrittenIsTold()
    {
        // A file where the support folder belongs.
        QDir().mkpath(m_kit->home() + QStringLiteral("/.config"));
        QFile blocker(m_kit->home() + QStringLiteral("/.config/corvane"));
        // Opening for writing creates the file. Because a regular file now has the name of the
        // folder, the folder cannot be created and the report has nowhere to go.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ui::InstallTaskDetailDialog* details = openDetails(failedJob());
        QVERIFY(details);
        details->helpButton()->click();
        QTRY_COMPARE(noticeText(), texts().local_install_help_file_failed());
        // No path is recorded for a report that was not written, and so the reveal button stays
        // hidden.
        QVERIFY(!details->debugFilePath());
        QVERIFY(!details->revealButton()->isVisible());
        QTRY_VERIFY(details->helpButton()->isEnabled());
        // The mail depends on the report: when writing fails, the sequence stops before the
        // browser is asked.
        QVERIFY(mailDrafts(f->browser()).isEmpty());
    }

    void aWaitingJobCanBeCancelledFromItsDetails()
    {
        jobs().enqueue(QStringLiteral("git"), QStringLiteral("Git"));
        const TaskPtr brew = jobs().enqueue(QStringLiteral("brew"), QStringLiteral("Homebrew"));
        ui::InstallTaskDetailDialog* details = openDetails(brew);
        QVERIFY(details);
        // Homebrew waits behind Git and has no events yet, so the label falls back to the
        // preparing text.
        QCOMPARE(details->messageLabel()->text(), texts().local_install_preparing());
        QVERIFY(!details->progressBar()->isVisible());
        QVERIFY(!details->logSection()->isVisible());
        QVERIFY(!details->helpBox()->isVisible());
        QVERIFY(details->cancelButton()->isVisible());
        details->cancelButton()->click();
        auto* confirm = f->openDialog<ui::InstallCancelConfirmDialog>();
        QVERIFY(confirm);
        confirm->confirmButton()->click();
        // The open details follow the task: the chip changes without the dialog being opened
        // again.
        QTRY_COMPARE(details->statusChip()->text(), texts().local_install_queue_status_cancelled());
        QVERIFY(!details->cancelButton()->isVisible());
        // Only the confirmation has closed; the details stay open on the cancelled job.
        QCOMPARE(f->openDialogs().size(), 1);
    }

    void aSucceededJobKeepsItsLogHiddenAndARemovedJobStaysShown()
    {
        const TaskPtr git = jobs().enqueue(QStringLiteral("git"), QStringLiteral("Git"));
        ui::InstallTaskDetailDialog* details = openDetails(git);
        QVERIFY(details);
        QVERIFY(details->progressBar()->isVisible());
        jobs()[QStringLiteral("git")].emitProgress(QStringLiteral("Git wird installiert..."));
        jobs()[QStringLiteral("git")].succeed(QStringLiteral("Git ist installiert."));
        QTRY_COMPARE(details->statusChip()->text(), texts().local_install_queue_status_success());
        QVERIFY(!details->progressBar()->isVisible());
        QVERIFY(!details->helpBox()->isVisible());
        QVERIFY(details->logSection()->isVisible());
        // Success leaves the log folded, unlike a failure, which unfolds it.
        QVERIFY(!details->logSection()->isListShown());
        // The dialog must not depend on the task still being in the queue: after the removal it
        // goes on showing the last message.
        f->queue().remove(git);
        QVERIFY(f->queue().tasks().isEmpty());
        QTest::qWait(20);
        QCOMPARE(details->messageLabel()->text(), QStringLiteral("Git ist installiert."));
        details->closeButton()->click();
        QTRY_VERIFY(f->openDialogs().isEmpty());
    }

    void closingNeverCancelsAndTheLogOpensOnFailure()
    {
        const TaskPtr git = jobs().enqueue(QStringLiteral("git"), QStringLiteral("Git"));
        ui::InstallTaskDetailDialog* details = openDetails(git);
        QVERIFY(details);
        jobs()[QStringLiteral("git")].emitProgress(QStringLiteral("Git wird installiert..."));
        // The log section appears with the first event, but its lines stay folded while the job
        // runs.
        QTRY_VERIFY(details->logSection()->isVisible());
        QVERIFY(!details->logSection()->isListShown());
        // The job fails while the dialog is open: the log opens by itself.
        jobs()[QStringLiteral("git")].fail(QStringLiteral("Homebrew fehlt."));
        QTRY_VERIFY(details->logSection()->isListShown());
        details->dismissWithoutResult();
        QTRY_VERIFY(f->openDialogs().isEmpty());

        // Git has failed and so no longer holds up the queue: Homebrew runs at once, as the last
        // check of this test requires.
        const TaskPtr brew = jobs().enqueue(QStringLiteral("brew"), QStringLiteral("Homebrew"));
        details = openDetails(brew);
        QVERIFY(details);
        // A point in the corner hits the scrim around the panel. Here such a click closes the
        // dialog, unlike in the install tool dialog.
        QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(f->openDialogs().isEmpty());
        // Closing the details ends just the view; the job goes on running.
        QCOMPARE(brew->status(), Status::running);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included after
// it.
CORVANE_TEST_MAIN(TestInstallQueueDialogs)
#include "tst_install_queue_dialogs.moc"
