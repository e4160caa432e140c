/*
 * Checks what the buttons on a tool card set going: notices, dialogs, jobs in the install queue
 * and the refresh after a job. init() replaces the dialogs with small functions that note their
 * call in the members of the test class and return a prepared answer, so a test sets that answer
 * before it acts. Some jobs run real steps against the fake tools in f->install.kit; others are
 * held by HeldSessions and ended through a reporter. What the app asked of its services can be
 * read afterwards from services->calls. cleanup() lets the queue come to rest before the fixture
 * goes.
 */
#include "dev_setup_fixture.h"

#include "support/await_task.h"

#include "core/async.h"
#include "core/shell_quote.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/devsetup/setup_tool_action_bar.h"
#include "ui/devsetup/setup_tool_card.h"
#include "ui/devsetup/tool_uninstall_confirm_dialog.h"
#include "ui/devsetup/tool_versions_dialog.h"
#include "ui/dialogs/browser_page_confirm_dialog.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window_roles/main_window_notices.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/widgets/corvane_bottom_notification.h"
#include "workspace/install/install_step_runner.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/tools/platform_support.h"

#include <QAbstractButton>
#include <QFile>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::ui;
using testing::awaitTask;
using testing::DevSetupFixture;
using workspace::DeveloperToolCategory;
using workspace::DeveloperToolStatus;
using workspace::ToolInstallTask;
using workspace::ToolInstallTaskStatus;
using F = DeveloperToolStatus::Fields;

// Lets both types be columns of a test table, for addColumn() and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<BrewInstallConsent>)
Q_DECLARE_METATYPE(corvane::workspace::DeveloperToolStatus)

namespace {

// Shortens the fixture's function of the same name; a tool can be installed unless the last
// argument says otherwise.
DeveloperToolStatus tool(
    const QString& id, const QString& name, DeveloperToolCategory category, bool installed, bool installEnabled = true)
{
    return DevSetupFixture::tool(id, name, category, installed, installEnabled);
}

// Missing and installable: the starting point of most job tests, which need a tool that an install
// would change.
DeveloperToolStatus pod()
{
    return tool(QStringLiteral("pod"), QStringLiteral("CocoaPods"), DeveloperToolCategory::mobile, false);
}

// A second tool of the same kind, for the tests in which two jobs or refreshes meet.
DeveloperToolStatus claude()
{
    return tool(QStringLiteral("claude"), QStringLiteral("Claude Code CLI"), DeveloperToolCategory::aiTerminal, false);
}

// Installed but in need of attention, with a label that asks for a start. This combination makes
// the card offer "start" with a play symbol instead of an installation.
DeveloperToolStatus dockerToStart()
{
    return DevSetupFixture::withFields(
        tool(QStringLiteral("docker"), QStringLiteral("Docker"), DeveloperToolCategory::system, true), [](F& f) {
            f.needsAttention = true;
            f.installLabel = QStringLiteral("Docker starten");
        });
}

// The same tool after a successful install. Put into refreshedTools, it is what the refresh after
// a job finds.
DeveloperToolStatus installedAs(const DeveloperToolStatus& status)
{
    return DevSetupFixture::withFields(status, [](F& f) { f.installed = true; });
}

// Null when there is no notice area, no current notice, no frame yet, or a frame with other
// content. Callers therefore wait for it before they use it.
CorvaneBottomNotification* visibleNotification()
{
    NoticeArea* area = NoticeArea::root();
    Notice* notice = area ? area->currentNotice() : nullptr;
    return notice && notice->frame() ? notice->frame()->findChild<CorvaneBottomNotification*>() : nullptr;
}

} // namespace

// The fakes set up in init() write into the members below, and the tests read them there. One
// object serves all test functions and data rows, so each member must be reset in init().
class TestToolActions : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DevSetupFixture> f;
    // Used for comparison with a job the test holds itself and never dereferenced, so a raw
    // pointer is enough.
    QList<ToolInstallTask*> detailsOpened;
    // One entry for each dialog the fakes were asked for, in call order, which lets a test check
    // both the number and the sequence.
    QStringList dialogCalls;
    // The answer the fake Homebrew dialog will give. No value stands for a dismissed dialog, which
    // is separate from the cancelled answer.
    std::optional<BrewInstallConsent> consent;
    // The last request for a settings dialog. It carries the callbacks of the dialog's buttons,
    // and the tests call those directly.
    std::optional<ToolSettingsRequest> settingsRequest;
    // Becomes null when the dialog is deleted, which is how a test can tell that it has gone.
    QPointer<ModalDialog> settingsDialog;

    MainScaffoldState& state() const { return f->state(); }
    workspace::ToolInstallQueueService& queue() const { return f->window.queue(); }
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(f->window.home()); }

    // The fake brew installs a formula once the test writes the exit code
    // into the returned file.
    QString holdBrewInstalls()
    {
        // Nothing creates the file yet; its absence is what keeps the fake brew waiting.
        const QString release = f->install.kit.temporaryFolder() + QStringLiteral("/brew-release");
        // "brew install" checks for the file every 0.02 seconds and then exits with the number
        // written in it; other subcommands end with 0 at once. arg() fills both places marked %1
        // with the quoted path, so blanks in the folder name do no harm.
        f->install.kit.addTool(QStringLiteral("brew"))
            .runs(QStringLiteral("if [ \"$1\" = install ]; then\n"
                                 "  while [ ! -f %1 ]; do sleep 0.02; done\n"
                                 "  exit \"$(cat %1)\"\n"
                                 "fi\n"
                                 "exit 0")
                      .arg(core::shellQuote(release)));
        return release;
    }
    // Writes the code as text: release(file, 0) leaves "0", which the script hands to exit. The
    // file is closed when the function returns. A failed QVERIFY leaves this helper alone, not the
    // test that called it.
    static void release(const QString& file, int exitCode)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::number(exitCode));
    }

    // Allows 20 seconds instead of the macro's usual 5, since some jobs start real processes.
    void waitForIdleQueue() { QTRY_VERIFY_WITH_TIMEOUT(!queue().isDraining(), 20000); }

private slots:
    // Runs before each data row too, so every row starts with empty records and a new fixture.
    void init()
    {
        f = std::make_unique<DevSetupFixture>();
        detailsOpened.clear();
        dialogCalls.clear();
        consent.reset();
        settingsRequest.reset();
        // A reference into the window's own set of dialogs: assigning to it here replaces them
        // before a test opens the tab.
        ToolDialogSlots& dialogs = f->window.views.toolDialogs;
        dialogs.installTaskDetails = [this](QWidget*, std::shared_ptr<ToolInstallTask> task,
                                         workspace::ToolInstallQueueService&) -> QCoro::Task<> {
            // Notes which job's details were asked for and returns at once, as if the user had
            // closed the dialog straight away.
            detailsOpened.append(task.get());
            co_return;
        };
        dialogs.brewInstallConfirm = [this](QWidget*) -> QCoro::Task<std::optional<BrewInstallConsent>> {
            dialogCalls.append(QStringLiteral("consent"));
            // Reads the member at the time of the call, so a test has to set consent before it
            // starts the action.
            co_return consent;
        };
        dialogs.installTool
            = [this](QWidget*, QString title, workspace::ToolInstallSession session) -> QCoro::Task<bool> {
            dialogCalls.append(QStringLiteral("install tool: ") + title);
            // The session runs to its end, as under the real dialog.
            const workspace::DeveloperToolInstallState outcome = co_await session.outcome();
            // The caller learns whether the session succeeded; any other outcome counts as not
            // done.
            co_return outcome == workspace::DeveloperToolInstallState::success;
        };
        dialogs.gitSetup = [this](QWidget*) -> QCoro::Task<> {
            dialogCalls.append(QStringLiteral("git set-up"));
            co_return;
        };
        // Always answers true. The token test relies on this answer to see the reload.
        dialogs.gitlabToken = [this](QWidget*) -> QCoro::Task<std::optional<bool>> {
            dialogCalls.append(QStringLiteral("token"));
            co_return true;
        };
        // Keeps the request and returns an empty dialog. The buttons are missing, but their
        // callbacks are in the request, and the window still has a real dialog to close.
        dialogs.toolSettings = [this](ToolSettingsRequest request) -> ModalDialog* {
            settingsRequest = request;
            settingsDialog = new ModalDialog;
            return settingsDialog;
        };
    }
    // A running job still uses the fixture's queue and fake tools, so they must not be destroyed
    // under it. If the wait times out, the failure is recorded in the helper and the reset still
    // happens.
    void cleanup()
    {
        if (f)
            waitForIdleQueue();
        f.reset();
    }

    // The second row holds three blanks: text that is there but says nothing and must count as
    // missing.
    void missingPrerequisitesOnlyShowTheNotice_data()
    {
        QTest::addColumn<QString>("info");
        QTest::newRow("info text") << "Homebrew muss zuerst installiert werden.";
        QTest::newRow("blank info") << "   ";
    }
    void missingPrerequisitesOnlyShowTheNotice()
    {
        QFETCH(QString, info);
        const DeveloperToolStatus locked = DevSetupFixture::withFields(pod(), [&info](F& f) {
            // This field alone turns the installable pod into a locked one.
            f.installEnabled = false;
            f.infoText = info;
        });
        QVERIFY(f->openDevSetup({ locked }));
        SetupToolActionBar* bar = f->card(QStringLiteral("pod"))->actionBar();
        QCOMPARE(bar->state(), SetupToolActionBar::State::locked);
        // A locked button can still be pressed; it explains what is missing instead of starting a
        // job.
        bar->button()->click();
        // A blank info text falls back to a general message with the tool's name; otherwise the
        // tool's own text is shown, translated.
        const QString expected = info.trimmed().isEmpty()
            ? texts().local_prerequisites_missing(QStringLiteral("CocoaPods"))
            : l10n::LocalClientMessages::localizedToolInfoText(texts(), locked);
        QTRY_COMPARE(DevSetupFixture::noticeText(), expected);
        QVERIFY(queue().tasks().isEmpty());
    }

    // A desktop app that the app installs only on macOS opens its download
    // page, after asking, and runs nothing.
    void aDesktopAppThatInstallsOnlyOnMacOsOpensItsDownloadPage()
    {
        // A description and not a finished status: onlyOnMacOs() below turns it into the status
        // whose action is the download page.
        const workspace::ToolDescription description { QStringLiteral("Cursor"), QStringLiteral("cursor"),
            DeveloperToolCategory::aiApp, QStringLiteral("Cursor installieren"), QStringLiteral("Editor"), false,
            QStringLiteral("https://downloads.test/cursor") };
        QVERIFY(f->openDevSetup({ workspace::PlatformSupport::onlyOnMacOs(description) }));
        SetupToolActionBar* bar = f->card(QStringLiteral("cursor"))->actionBar();
        QCOMPARE(bar->label(), texts().local_tool_action_download_page());
        f->window.browser().setFollowLinks(false);
        // The final comparison is "these plus one", so addresses opened before the button is
        // pressed don't count.
        const QList<QUrl> before = f->window.browser().openedUrls();

        // Cancel opens nothing; Open opens the page.
        for (const bool open : { false, true }) {
            // The card is looked up again in each round, as the tab may have been rebuilt since
            // the first dialog.
            f->card(QStringLiteral("cursor"))->actionBar()->button()->click();
            auto* confirm = f->window.openDialog<BrowserPageConfirmDialog>();
            QVERIFY(confirm);
            // Collects the text of every label, so the check doesn't depend on which label holds
            // the title and which the body.
            QStringList shown;
            for (const QLabel* label : confirm->findChildren<QLabel*>())
                shown << label->text();
            QVERIFY(shown.contains(texts().local_tool_download_page_open_title()));
            QVERIFY(shown.contains(texts().local_tool_download_page_open_body(QStringLiteral("Cursor"))));
            (open ? confirm->openButton() : confirm->cancelButton())->click();
            QTRY_VERIFY(f->window.openDialogs().isEmpty());
        }
        // Both rounds are judged together: exactly one new address means that Cancel added none
        // and Open added one.
        QTRY_COMPARE(f->window.browser().openedUrls(),
            before + QList<QUrl> { QUrl(QStringLiteral("https://downloads.test/cursor")) });
        QVERIFY(queue().tasks().isEmpty());
        // Not one of the fake tools was started either, so the way to the download page runs no
        // command.
        QVERIFY(f->install.kit.allInvocations().isEmpty());
    }

    // Git is installed but needs attention. Its button starts a session in the install dialog and
    // then the set-up dialog, and puts nothing in the queue.
    void gitNeedingAttentionRunsTheGitSetUpInstead()
    {
        const DeveloperToolStatus git = DevSetupFixture::withFields(
            tool(QStringLiteral("git"), QStringLiteral("Git"), DeveloperToolCategory::system, true),
            [](F& f) { f.needsAttention = true; });
        QVERIFY(f->openDevSetup({ git }));
        f->card(QStringLiteral("git"))->actionBar()->button()->click();
        QTRY_COMPARE(dialogCalls.size(), 2);
        // The sequence matters: the set-up dialog may come only after the session before it has
        // ended.
        QCOMPARE(dialogCalls,
            QStringList({ QStringLiteral("install tool: ") + texts().local_git_configure_title(),
                QStringLiteral("git set-up") }));
        // Afterwards the state of git is read again, so that the card can lose its warning.
        QTRY_VERIFY(f->window.services->calls.contains(QStringLiteral("git status")));
        QVERIFY(queue().tasks().isEmpty());
    }

    // The user has an e-mail address, but the name consists of two blanks. That counts as no name,
    // and the method stops with a notice before any dialog opens.
    void theGitSetUpNeedsNameAndEmail()
    {
        f->window.backend().setUser(
            QJsonObject { { "id", "u1" }, { "username", "dev" }, { "email", "dev@example.test" }, { "name", "  " } });
        QVERIFY(f->openDevSetup({ pod() }));
        // Called directly and awaited to its end, so the notice can be compared without waiting.
        awaitTask(state().tools().configureGit());
        QCOMPARE(DevSetupFixture::noticeText(), texts().local_git_identity_missing());
        QVERIFY(dialogCalls.isEmpty());
    }

    // A dismissed dialog gives no value and Cancel gives an answer of its own; both rows have to
    // lead to the same result.
    void homebrewAsksFirst_data()
    {
        QTest::addColumn<std::optional<BrewInstallConsent>>("answer");
        QTest::newRow("dismissed") << std::optional<BrewInstallConsent>();
        QTest::newRow("cancel") << std::optional<BrewInstallConsent>(BrewInstallConsent::cancelled);
        QTest::newRow("manual") << std::optional<BrewInstallConsent>(BrewInstallConsent::manual);
        QTest::newRow("proceed") << std::optional<BrewInstallConsent>(BrewInstallConsent::proceed);
    }
    void homebrewAsksFirst()
    {
        QFETCH(std::optional<BrewInstallConsent>, answer);
        // Must be in place before installTool() runs, since the fake dialog returns whatever is
        // stored by then.
        consent = answer;
        const DeveloperToolStatus brew
            = tool(QStringLiteral("brew"), QStringLiteral("Homebrew"), DeveloperToolCategory::system, false);
        QVERIFY(f->openDevSetup({ brew }));
        // The job that a yes starts finds a Homebrew and ends at once (else it
        // would wait for the installer in the terminal).
        if (answer == BrewInstallConsent::proceed)
            f->install.addHomebrew();
        awaitTask(state().tools().installTool(brew));
        // Whatever the answer, the question is asked exactly once and no other dialog follows.
        QCOMPARE(dialogCalls, QStringList({ QStringLiteral("consent") }));
        if (answer == BrewInstallConsent::proceed) {
            QCOMPARE(queue().tasks().size(), 1);
            QCOMPARE(queue().tasks().first()->tool().executable(), QStringLiteral("brew"));
            QCOMPARE(DevSetupFixture::noticeText(), texts().local_install_queue_enqueued(QStringLiteral("Homebrew")));
            // The job may still be running here; cleanup() waits for it.
            return;
        }
        QVERIFY(queue().tasks().isEmpty());
        // The manual way opens a terminal for the user and makes no job, because the app doesn't
        // carry out that install itself.
        if (answer == BrewInstallConsent::manual) {
            QCOMPARE(f->install.shell->manualHomebrewTerminals, 1);
            QCOMPARE(DevSetupFixture::noticeText(), texts().local_brew_install_manual_started());
        } else {
            QCOMPARE(f->install.shell->manualHomebrewTerminals, 0);
            // After a refusal nothing is shown: the user has just made the decision and needs no
            // notice about it.
            QCOMPARE(DevSetupFixture::noticeText(), QString());
        }
    }

    // Follows one install from the press to the refreshed card, with a second press while the
    // first job is still under way.
    void installPressedTwiceMakesOneJob()
    {
        // Keeps the first job from finishing, so that the second press really meets an open job.
        const QString brewRelease = holdBrewInstalls();
        // Prepared before the job ends, because the refresh after it asks for this status; the
        // card then changes to installed.
        f->window.services->refreshedTools.insert(QStringLiteral("pod"), installedAs(pod()));
        QVERIFY(f->openDevSetup({ pod() }));
        awaitTask(state().tools().installTool(pod()));
        // Finds the open job for the same tool and makes no second one, but still shows a
        // notification.
        awaitTask(state().tools().installTool(pod()));
        QCOMPARE(queue().tasks().size(), 1);
        // The shared pointer keeps the job readable even after it has left the queue, which a
        // successful job does once its notice is closed.
        const std::shared_ptr<ToolInstallTask> job = queue().tasks().first();
        QCOMPARE(job->label(), QStringLiteral("CocoaPods"));
        QTRY_VERIFY(f->card(QStringLiteral("pod")) && f->card(QStringLiteral("pod"))->queueBadge());

        // Both notifications open that one job.
        for (int round = 0; round < 2; ++round) {
            QTRY_VERIFY(visibleNotification());
            QCOMPARE(
                visibleNotification()->message(), texts().local_install_queue_enqueued(QStringLiteral("CocoaPods")));
            // The button opens the details. In the first round detailsOpened grows to 1, in the
            // second to 2, with the same job each time.
            visibleNotification()->actionButton()->click();
            QTRY_COMPARE(detailsOpened.size(), round + 1);
            QCOMPARE(detailsOpened.last(), job.get());
        }

        // The fake brew now leaves its loop with exit code 0, which lets the job succeed.
        release(brewRelease, 0);
        QTRY_COMPARE_WITH_TIMEOUT(job->status(), ToolInstallTaskStatus::success, 20000);
        QTRY_COMPARE(
            DevSetupFixture::noticeText(), texts().local_install_queue_finished_success(QStringLiteral("CocoaPods")));
        // The tool and the tools its install affects are looked at again.
        QTRY_VERIFY(f->window.services->calls.contains(QStringLiteral("related pod")));
        // The card and its bar are looked up on each try and checked for null, since the refresh
        // may rebuild them.
        QTRY_VERIFY(f->card(QStringLiteral("pod")) && f->card(QStringLiteral("pod"))->actionBar()
            && f->card(QStringLiteral("pod"))->actionBar()->state() == SetupToolActionBar::State::installed);
    }

    // The fixture's platform is Linux: Docker's engine is started there.
    void dockerIsStarted_data()
    {
        // Decides whether a docker command exists in the fake environment, and with it whether the
        // job can succeed.
        QTest::addColumn<bool>("engine");
        QTest::newRow("started") << true;
        QTest::newRow("not started: nothing there to start") << false;
    }
    void dockerIsStarted()
    {
        QFETCH(bool, engine);
        // The engine answers: Docker is ready. Without it, and without a
        // package manager, the step ends at once.
        if (engine)
            f->install.kit.addTool(QStringLiteral("docker"));
        // The fake tools must be in place before this point, so that everything after it finds the
        // same environment.
        QVERIFY(f->openDevSetup({ dockerToStart() }));
        // Although the tool needs attention, the bar offers a start: label and symbol follow the
        // request in the status.
        SetupToolActionBar* bar = f->card(QStringLiteral("docker"))->actionBar();
        QCOMPARE(bar->label(), texts().local_action_start());
        QCOMPARE(bar->glyph(), QStringLiteral("play_arrow"));
        bar->button()->click();
        // The first of two notices: it says that a start, not an install, has been queued. The
        // second follows the outcome.
        QTRY_COMPARE(
            DevSetupFixture::noticeText(), texts().local_install_queue_enqueued_start(QStringLiteral("Docker")));
        // Waits for a job to exist and for its end in one condition, since the press only sets the
        // task going.
        QTRY_VERIFY_WITH_TIMEOUT(!queue().tasks().isEmpty() && queue().tasks().first()->isFinished(), 20000);
        const std::shared_ptr<ToolInstallTask> job = queue().tasks().first();
        QCOMPARE(job->status(), engine ? ToolInstallTaskStatus::success : ToolInstallTaskStatus::failure);
        QTRY_COMPARE(DevSetupFixture::noticeText(),
            engine ? texts().local_install_queue_finished_success_start(QStringLiteral("Docker"))
                   : texts().local_install_queue_finished_failure_start(QStringLiteral("Docker")));
        // After a failure the tool alone is looked at again.
        QTRY_VERIFY(f->window.services->calls.contains(
            engine ? QStringLiteral("related docker") : QStringLiteral("single docker")));
    }

    // The Docker row on Linux (the fixture's platform) is the engine: its
    // notices say what its job did.
    void dockerJobNoticesSayWhatHappened_data()
    {
        // Three rows end in "succeed" and differ in the action alone, yet expect different
        // notices: the wording has to follow the label on the card.
        QTest::addColumn<QString>("action"); // the card's, as the workspace service writes it
        QTest::addColumn<QString>("end"); // succeed, fail, state changed
        QTest::addColumn<QString>("notice"); // the member of the table
        QTest::newRow("access") << "Docker-Zugriff einrichten"
                                << "succeed"
                                << "access";
        QTest::newRow("access failed") << "Docker-Zugriff einrichten"
                                       << "fail"
                                       << "access failed";
        QTest::newRow("service start") << "Docker starten"
                                       << "succeed"
                                       << "started";
        QTest::newRow("install") << "Docker installieren"
                                 << "succeed"
                                 << "installed";
        // Technically a failure, but reported with the runner's own message for a changed state,
        // which must lead to a notice of its own and not to the one for failures.
        QTest::newRow("state changed") << "Docker starten"
                                       << "state changed"
                                       << "state changed";
    }
    void dockerJobNoticesSayWhatHappened()
    {
        QFETCH(QString, action);
        QFETCH(QString, end);
        QFETCH(QString, notice);
        // An installed Docker in which only the label changes from row to row, so no other field
        // can explain a different notice.
        const DeveloperToolStatus docker = DevSetupFixture::withFields(
            tool(QStringLiteral("docker"), QStringLiteral("Docker"), DeveloperToolCategory::system, true),
            [&action](F& f) { f.installLabel = action; });
        QVERIFY(f->openDevSetup({ docker }));
        testing::HeldSessions held;
        // Put into the queue directly with a held runner: no command is run, and the test alone
        // decides how the job ends.
        const std::shared_ptr<ToolInstallTask> job
            = queue().enqueue(QStringLiteral("Docker"), held.runner(QStringLiteral("docker")), docker);
        // The reporter is there once the queue has started the runner; asking for it earlier would
        // find no entry.
        QTRY_VERIFY(held.reporters.count(QStringLiteral("docker")) == 1);
        workspace::ToolInstallReporter& reporter = held.reporters.at(QStringLiteral("docker"));
        if (end == QLatin1String("succeed"))
            reporter.succeed(QStringLiteral("Installation abgeschlossen."));
        else if (end == QLatin1String("fail"))
            reporter.fail(QStringLiteral("Fehlgeschlagen bei: Docker Engine einrichten (Exit-Code 1)"));
        else
            reporter.fail(workspace::InstallStepRunner::stateChangedMessage);
        // Set when the end of the job has been dealt with, so the notice can be compared right
        // after it.
        QTRY_VERIFY(job->finishHandled());
        const QString name = QStringLiteral("Docker");
        // Turns the table's key word into the text in the current language; what is left over at
        // the end is the changed state.
        const QString expected = notice == QLatin1String("access")
            ? texts().local_install_queue_finished_success_docker_access()
            : notice == QLatin1String("access failed") ? texts().local_install_queue_finished_failure_docker_access()
            : notice == QLatin1String("started")       ? texts().local_install_queue_finished_success_start(name)
            : notice == QLatin1String("installed")     ? texts().local_install_queue_finished_success(name)
                                                       : texts().local_install_queue_finished_state_changed(name);
        QCOMPARE(DevSetupFixture::noticeText(), expected);
        // The row stands for the engine here, so the name of the desktop app must not slip into
        // any of the notices.
        QVERIFY(!DevSetupFixture::noticeText().contains(QLatin1String("Docker Desktop")));
    }

    // Cancelling is the user's own act: no notice follows, no tool is looked at again, and the job
    // stays in the queue.
    void aCancelledJobGetsNothing()
    {
        QVERIFY(f->openDevSetup({ pod() }));
        testing::HeldSessions held;
        const std::shared_ptr<ToolInstallTask> job
            = queue().enqueue(QStringLiteral("CocoaPods"), held.runner(QStringLiteral("pod")), pod());
        queue().cancel(job);
        // The session has to end before the job counts as cancelled; the request in the line
        // before is not enough by itself.
        held.reporters.at(QStringLiteral("pod")).close();
        QTRY_COMPARE(job->status(), ToolInstallTaskStatus::cancelled);
        // Something that must not happen can't be waited for, so the event loop gets 50 ms in
        // which a wrong notice or refresh could turn up.
        QTest::qWait(50);
        QVERIFY(!job->finishHandled());
        QCOMPARE(DevSetupFixture::noticeText(), QString());
        QVERIFY(f->window.services->calls.isEmpty());
        QCOMPARE(queue().tasks().size(), 1);
    }

    // Success and failure share the way the notice is shown, but differ in what becomes of the job
    // afterwards.
    void theFinishedNotificationReplacesTheVisibleOne_data()
    {
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }
    void theFinishedNotificationReplacesTheVisibleOne()
    {
        QFETCH(bool, succeeded);
        QVERIFY(f->openDevSetup({ pod() }));
        testing::HeldSessions held;
        const std::shared_ptr<ToolInstallTask> job
            = queue().enqueue(QStringLiteral("CocoaPods"), held.runner(QStringLiteral("pod")), pod());
        // Occupies the notice area. The message about the finished job has to take its place and
        // not queue up behind it.
        showMainWindowNotice(QStringLiteral("visible before"));
        QCOMPARE(DevSetupFixture::noticeText(), QStringLiteral("visible before"));
        if (succeeded)
            held.reporters.at(QStringLiteral("pod")).succeed(QStringLiteral("ok"));
        else
            held.reporters.at(QStringLiteral("pod")).fail(QStringLiteral("kaputt"));
        // From here on the old notice must be gone; the comparison below therefore doesn't wait.
        QTRY_VERIFY(job->finishHandled());
        QCOMPARE(DevSetupFixture::noticeText(),
            succeeded ? texts().local_install_queue_finished_success(QStringLiteral("CocoaPods"))
                      : texts().local_install_queue_finished_failure(QStringLiteral("CocoaPods")));
        // Handled once: a second delivery changes nothing.
        state().tools().handleInstallTaskFinished(job);
        // A second message would stand in the queue behind the visible one, so a count of 0 shows
        // that the repeated call was ignored.
        QCOMPARE(NoticeArea::root()->queuedCount(), 0);

        // Closed: a finished job leaves the queue; a failed one stays with
        // its log until the user removes it.
        QTRY_COMPARE(DevSetupFixture::noticeText(), QString());
        // The job is removed after its notice has closed, so the event loop gets a moment to do
        // it.
        QTest::qWait(20);
        QCOMPARE(queue().tasks().size(), succeeded ? 0 : 1);
    }

    // Two jobs end close together and each wants to patch its tool in the snapshot. If both
    // started from the same old snapshot, the later patch would undo the earlier one, so the
    // refreshes must run one after the other.
    void overlappingRefreshesKeepBothPatches()
    {
        QVERIFY(f->openDevSetup({ pod(), claude() }));
        // A gate holds back the answer to a refresh; waiting() tells how many calls stand at it.
        // The services get the address, so both gates must live as long as the refreshes.
        testing::AnswerGate podGate;
        testing::AnswerGate claudeGate;
        f->window.services->refreshGates.insert(QStringLiteral("pod"), &podGate);
        f->window.services->refreshGates.insert(QStringLiteral("claude"), &claudeGate);
        f->window.services->refreshedTools.insert(QStringLiteral("pod"), installedAs(pod()));
        f->window.services->refreshedTools.insert(QStringLiteral("claude"), installedAs(claude()));
        testing::HeldSessions held;
        queue().enqueue(QStringLiteral("CocoaPods"), held.runner(QStringLiteral("pod")), pod());
        queue().enqueue(QStringLiteral("Claude Code CLI"), held.runner(QStringLiteral("claude")), claude());
        // Ends the first job, whose refresh then stops at podGate and stays there.
        held.reporters.at(QStringLiteral("pod")).succeed(QStringLiteral("ok"));
        QTRY_COMPARE(podGate.waiting(), 1);
        // The second session may start later than the first, so its reporter has to appear before
        // it can be used.
        QTRY_VERIFY(held.reporters.count(QStringLiteral("claude")));
        held.reporters.at(QStringLiteral("claude")).succeed(QStringLiteral("ok"));
        // Both jobs are over, so nothing but the first refresh can now hold back the second.
        QTRY_VERIFY(queue().activeCount() == 0);
        // Time in which a refresh that didn't wait its turn would reach claudeGate and be noticed.
        QTest::qWait(30);
        // The second refresh waits for the first.
        QCOMPARE(claudeGate.waiting(), 0);
        // Releases the first answer; only after that may the second refresh reach its own gate.
        podGate.open();
        QTRY_COMPARE(claudeGate.waiting(), 1);
        claudeGate.open();
        QTRY_VERIFY(state().workspace().snapshot()->toolByExecutable(QStringLiteral("claude"))->installed());
        // The decisive check: pod is still installed after claude's patch, so the second refresh
        // worked on the result of the first.
        QVERIFY(state().workspace().snapshot()->toolByExecutable(QStringLiteral("pod"))->installed());
        // Each tool was refreshed once, in the order in which the jobs ended.
        QCOMPARE(f->window.services->calls.filter(QStringLiteral("related")),
            QStringList({ QStringLiteral("related pod"), QStringLiteral("related claude") }));
    }

    void theSettingsOfferWhatTheToolHas_data()
    {
        QTest::addColumn<DeveloperToolStatus>("status");
        // Holds a key word and not the text itself: Qt Test calls data functions before init(),
        // when there is no fixture for texts() to read.
        QTest::addColumn<QString>("configureTitle");
        // Says whether the tool may be removed at all. The test combines it with what the service
        // supports, so true is not yet a promise that the button appears.
        QTest::addColumn<bool>("uninstall");
        const auto extension = tool(
            QStringLiteral("corvane-extension"), QStringLiteral("Corvane Extension"), DeveloperToolCategory::ide, true);
        QTest::newRow("git") << tool(QStringLiteral("git"), QStringLiteral("Git"), DeveloperToolCategory::system, true)
                             << "git" << true;
        QTest::newRow("brew never") << tool(
            QStringLiteral("brew"), QStringLiteral("Homebrew"), DeveloperToolCategory::system, true)
                                    << "" << false;
        QTest::newRow("token") << tool(
            QStringLiteral("gitlab-token"), QStringLiteral("GitLab Token"), DeveloperToolCategory::system, true)
                               << "token" << false;
        QTest::newRow("xcode clt never") << tool(
            QStringLiteral("xcode-clt"), QStringLiteral("Xcode CLT"), DeveloperToolCategory::mobile, true)
                                         << "" << false;
        QTest::newRow("extension") << extension << "" << true;
        // An extension with an update waiting is marked as not installed, but it is there and can
        // be removed; the update key has to make the difference.
        QTest::newRow("extension with update") << DevSetupFixture::withFields(extension, [](F& f) {
            f.installed = false;
            f.metadata.insert(DeveloperToolStatus::extensionUpdateKey, QStringLiteral("true"));
        }) << "" << true;
        // The counterpart to the row above: not installed and without the key, so there is nothing
        // to remove.
        QTest::newRow("missing, nothing to remove") << pod() << "" << false;
        // The plug-in's name in the metadata comes with the "versions" entry: its managed versions
        // can be listed.
        QTest::newRow("plug-in") << DevSetupFixture::withFields(
            tool(QStringLiteral("asdf-plugin-nodejs"), QStringLiteral("Node.js"), DeveloperToolCategory::asdfPlugin,
                true),
            [](F& f) { f.metadata.insert(QStringLiteral("pluginName"), QStringLiteral("nodejs")); })
                                 << "versions" << true;
        QTest::newRow("asdf itself has nothing to show")
            << tool(QStringLiteral("asdf"), QStringLiteral("asdf"), DeveloperToolCategory::system, true) << "" << true;
    }
    void theSettingsOfferWhatTheToolHas()
    {
        QFETCH(DeveloperToolStatus, status);
        QFETCH(QString, configureTitle);
        QFETCH(bool, uninstall);
        QVERIFY(f->openDevSetup({ status }));
        f->card(status.executable())->settingsButton()->click();
        // The request is stored by the fake dialog; its arrival means that the press has got
        // through to it.
        QTRY_VERIFY(settingsRequest);
        const QString expectedTitle = configureTitle == QLatin1String("git") ? texts().local_git_configure_title()
            : configureTitle == QLatin1String("token")                       ? texts().local_gitlab_token_title()
            : configureTitle == QLatin1String("versions") ? texts().local_tool_versions_title(status.name())
                                                          : QString();
        // No title and an empty title are treated alike here, so the rows without an entry can be
        // compared in the same way.
        QCOMPARE(settingsRequest->configureTitle.value_or(QString()), expectedTitle);
        // Title and callback belong together: a title without an action, or an action without a
        // title, fails here.
        QCOMPARE(static_cast<bool>(settingsRequest->onConfigure), !expectedTitle.isEmpty());
        // A tool that may be removed still gets no button if the service has no way to uninstall
        // it.
        QCOMPARE(static_cast<bool>(settingsRequest->onUninstall),
            uninstall && f->service->supportsToolUninstall(status.executable()));
        // What the dialog's close button would call; the window then has to close the dialog
        // itself.
        settingsRequest->onClose();
        QTRY_VERIFY(f->window.openDialogs().isEmpty());
    }

    void theSettingsLinesAreTrimmedAndNotRepeated()
    {
        const DeveloperToolStatus docker = DevSetupFixture::withFields(
            tool(QStringLiteral("docker"), QStringLiteral("Docker Desktop"), DeveloperToolCategory::system, true),
            [](F& f) {
                // Blanks in front and a line break behind, as command output often has; the
                // request must hold the bare path.
                f.executablePath = QStringLiteral("  /usr/local/bin/docker \n");
                f.installHint = QStringLiteral("brew install --cask docker");
                // Differs from the hint in its outer blanks alone, so the two count as equal after
                // trimming and the line is left out.
                f.infoText = QStringLiteral(" brew install --cask docker ");
            });
        QVERIFY(f->openDevSetup({ docker }));
        f->card(QStringLiteral("docker"))->settingsButton()->click();
        QTRY_VERIFY(settingsRequest);
        QCOMPARE(settingsRequest->installPath, QStringLiteral("/usr/local/bin/docker"));
        // With a path there is also the action that opens it; further down, both are missing
        // together.
        QVERIFY(settingsRequest->onOpenInstallPath);
        // The info text says what the hint says: shown once.
        QVERIFY(!settingsRequest->infoText);
        settingsRequest->onClose();
        QTRY_VERIFY(f->window.openDialogs().isEmpty());

        // Without this the next wait would be satisfied by the old request, and the checks would
        // read the wrong tool.
        settingsRequest.reset();
        // Built from the first status, so the hint stays the same. The path is now nothing but
        // blanks and the info text says something new.
        const DeveloperToolStatus other = DevSetupFixture::withFields(docker, [](F& f) {
            f.executablePath = QStringLiteral("   ");
            f.infoText = QStringLiteral("Docker Desktop läuft nicht.");
        });
        awaitTask(state().workspace().restart({ .quiet = true, .reuseTools = true }));
        // Replaces the tool and takes over the root and the projects, so nothing else in the
        // window changes.
        f->state().workspace().applySnapshot(workspace::DeveloperWorkspaceSnapshot(
            state().workspace().snapshot()->workspaceRoot(), { other }, state().workspace().snapshot()->projects()));
        QTRY_VERIFY(f->card(QStringLiteral("docker")));
        f->card(QStringLiteral("docker"))->settingsButton()->click();
        QTRY_VERIFY(settingsRequest);
        // A path of three blanks is no path, so there is nothing to show or to open.
        QVERIFY(!settingsRequest->installPath);
        QVERIFY(!settingsRequest->onOpenInstallPath);
        // This text doesn't repeat the hint, so it is passed on, in the user's language.
        QCOMPARE(settingsRequest->infoText, l10n::LocalClientMessages::localizedToolInfoText(texts(), other));
        settingsRequest->onClose();
    }

    // The two answers differ in two things: whether a job is made and whether the settings dialog
    // stays open.
    void removingAToolAsksFirst_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void removingAToolAsksFirst()
    {
        QFETCH(bool, confirmed);
        const DeveloperToolStatus extension = tool(
            QStringLiteral("corvane-extension"), QStringLiteral("Corvane Extension"), DeveloperToolCategory::ide, true);
        QVERIFY(f->openDevSetup({ extension }));
        f->card(QStringLiteral("corvane-extension"))->settingsButton()->click();
        // Waits for the callback as well, since a request without it would offer no removal and
        // the call below would fail.
        QTRY_VERIFY(settingsRequest && settingsRequest->onUninstall);
        // Stands for the press on the uninstall button; what opens is the question, not yet the
        // removal.
        settingsRequest->onUninstall();
        auto* confirm = f->window.openDialog<ToolUninstallConfirmDialog>();
        QVERIFY(confirm);
        if (confirmed) {
            f->window.saveScreenshot(QStringLiteral("tool_uninstall_confirm_light"));
            confirm->uninstallButton()->click();
            // The QPointer turns null when the settings dialog is deleted. After a yes it has to
            // go, because it describes a tool that is being removed.
            QTRY_VERIFY(!settingsDialog);
            QTRY_COMPARE(queue().tasks().size(), 1);
            const std::shared_ptr<ToolInstallTask> job = queue().tasks().first();
            // Removals go through the same queue as installs and are told apart by this value.
            QCOMPARE(job->operation(), ToolInstallTask::Operation::uninstall);
            QCOMPARE(job->label(), texts().local_tool_uninstall_corvane_extension());
        } else {
            confirm->cancelButton()->click();
            // Gives a wrong closing or a wrong job time to happen before the test states that
            // neither did.
            QTest::qWait(30);
            // After a no the user is back in the settings, so the dialog must still exist and must
            // not have ended.
            QVERIFY(settingsDialog && !settingsDialog->isFinished());
            QVERIFY(queue().tasks().isEmpty());
            // Nothing else closes the dialog in this branch, so the test does it.
            settingsDialog->dismissWithoutResult();
        }
    }

    void theVersionsDialogListsTheManagedVersions()
    {
        // Answers "asdf list nodejs" with exit code 0. asdf marks the version in use with a star,
        // so the output has both blanks and a star in front of the numbers.
        f->install.kit.addTool(QStringLiteral("asdf"))
            .answersTo({ QStringLiteral("list"), QStringLiteral("nodejs") }, 0, "  18.19.0\n *20.11.1\n  22.3.0\n");
        const DeveloperToolStatus node
            = DevSetupFixture::withFields(tool(QStringLiteral("asdf-plugin-nodejs"), QStringLiteral("Node.js"),
                                              DeveloperToolCategory::asdfPlugin, true),
                [](F& f) { f.metadata.insert(QStringLiteral("pluginName"), QStringLiteral("nodejs")); });
        QVERIFY(f->openDevSetup({ node }));
        // Not awaited: the test has to go on and work the dialog that this task opens.
        core::spawnDetached(state().tools().showAsdfPluginVersions(node));
        auto* dialog = f->window.openDialog<ToolVersionsDialog>();
        QVERIFY(dialog);
        // Blanks and star are stripped and the order is kept: " *20.11.1" becomes "20.11.1".
        QCOMPARE(dialog->shownVersions(), QStringList({ "18.19.0", "20.11.1", "22.3.0" }));
        f->window.saveScreenshot(QStringLiteral("tool_versions_light"));
        f->window.setDark(true);
        f->window.saveScreenshot(QStringLiteral("tool_versions_dark"));
        dialog->closeButton()->click();
        // The first dialog has to be gone, or the next look-up could find it in place of the new
        // one.
        QTRY_VERIFY(f->window.openDialogs().isEmpty());

        // A plug-in without versions: the empty box.
        const DeveloperToolStatus ruby = DevSetupFixture::withFields(node, [](F& f) {
            // Becomes another plug-in through three fields. pluginName is the one that changes the
            // question to asdf, and the fake has no versions prepared for ruby.
            f.executable = QStringLiteral("asdf-plugin-ruby");
            f.name = QStringLiteral("Ruby");
            f.metadata.insert(QStringLiteral("pluginName"), QStringLiteral("ruby"));
        });
        core::spawnDetached(state().tools().showAsdfPluginVersions(ruby));
        dialog = f->window.openDialog<ToolVersionsDialog>();
        QVERIFY(dialog);
        // An empty list alone could look like a dialog that hasn't loaded, so the box that says so
        // is checked too.
        QVERIFY(dialog->showsEmptyBox());
        QVERIFY(dialog->shownVersions().isEmpty());
        f->window.saveScreenshot(QStringLiteral("tool_versions_empty_dark"));
        dialog->dismissWithoutResult();
    }

    // The fake token dialog answers true at once; after that the workspace has to be loaded again
    // from scratch.
    void theTokenDialogsCloseButtonReloads()
    {
        QVERIFY(f->openDevSetup({ pod() }));
        // Opening the tab may have left calls of its own; without clearing them, the check at the
        // end could pass on an old entry.
        f->window.services->calls.clear();
        awaitTask(state().tools().showGitlabTokenInfo());
        QCOMPARE(dialogCalls, QStringList({ QStringLiteral("token") }));
        // The reload may still be going on after the awaited task has ended, hence the wait for
        // its entry.
        QTRY_VERIFY(f->window.services->calls.contains(QStringLiteral("load alpha fresh")));
    }
};

QTEST_MAIN(TestToolActions)
#include "tst_tool_actions.moc"
