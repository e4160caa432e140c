/*
 * Checks how progress events travel from a producer to a consumer through install sessions and
 * progress streams. A reporter adds events on one side; the other side pulls them with
 * awaitTask(session.next()) or lets a watcher turn them into Qt signals. The small producers in
 * the anonymous namespace stand for work that finishes at once, waits between lines, throws, or
 * checks a list of tools. The cases then cover order, cancelling, the outcome of a stream without
 * a final event, and watcher lifetime. Reading up to the end needs a closed stream, so tests that
 * drive a reporter by hand end or close it first.
 */
#include "core/app_exception.h"
#include "core/async.h"
#include "core/signal_wait.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "workspace/progress/tool_check_progress_watcher.h"
#include "workspace/progress/tool_install_session.h"
#include "workspace/progress/tool_install_session_watcher.h"

#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <stdexcept>

using corvane::testing::awaitTask;
using namespace corvane::workspace;
using namespace std::chrono_literals;
using State = DeveloperToolInstallState;

namespace {

// The two lists run in parallel: messages[i] and states[i] come from the same event, so a test can
// compare texts and states separately.
struct Seen {
    QStringList messages;
    QList<State> states;
};

// Reads until next() yields no value, which happens at the end of the stream. On a session that is
// still open this keeps waiting, so the producer must end, or the test must close the reporter,
// for the loop to stop. The events are consumed: a second call does not see them again.
Seen readAll(const ToolInstallSession& session)
{
    Seen seen;
    while (const std::optional<ToolInstallProgress> event = awaitTask(session.next())) {
        seen.messages.append(event->message());
        seen.states.append(event->state());
    }
    return seen;
}

// A producer with a wait between its lines, as a script runner has.
QCoro::Task<> slowInstall(ToolInstallReporter reporter, QStringList lines, bool succeed)
{
    // The parameters are taken by value because the coroutine goes on after its caller has
    // returned; references could dangle after the first wait.
    for (const QString& line : lines) {
        co_await corvane::core::sleepFor(2ms);
        // Checked after the wait and before the line is sent, so a cancel that arrives during the
        // wait suppresses the next line as well as the final success.
        if (reporter.isCancelled())
            co_return;
        reporter.emitProgress(line);
    }
    // With succeed false the coroutine simply returns, which gives a stream that ends after
    // running lines without success or failure.
    if (succeed)
        reporter.succeed(QStringLiteral("Installation abgeschlossen."));
}

// Has no co_await, so it runs to its end inside the call that starts it. The line sent after
// succeed() must not reach a reader, because the success has already ended the stream.
QCoro::Task<> immediateInstall(ToolInstallReporter reporter)
{
    reporter.emitProgress(QStringLiteral("Starte: Homebrew sicherstellen"));
    reporter.emitProgress(QStringLiteral("==> Downloading"));
    reporter.succeed(QStringLiteral("Installation abgeschlossen."));
    reporter.emitProgress(QStringLiteral("after the end"));
    co_return;
}

QCoro::Task<> throwingWork(ToolInstallReporter reporter)
{
    reporter.emitProgress(QStringLiteral("Starte: Git installieren"));
    // The wait moves the throw out of the starting call: the exception is raised later, from the
    // event loop, where no caller is left to catch it.
    co_await corvane::core::sleepFor(1ms);
    throw std::runtime_error("disk full");
}

// Sends one snapshot with each tool pending, two per tool (checking, then its result), and one
// marked done. For n tools that is 2n + 2 events, a number the watcher test counts on.
QCoro::Task<> toolCheck(ProgressStream<ToolCheckProgress> stream, QList<DeveloperToolStatus> tools)
{
    QList<ToolCheckItem> items;
    for (const DeveloperToolStatus& tool : tools)
        items.append(ToolCheckItem(tool.name(), tool.executable(), ToolCheckItemStatus::pending));
    stream.add(ToolCheckProgress(items, false));
    for (qsizetype i = 0; i < tools.size(); ++i) {
        // withStatus returns a new item, so the result has to be assigned back. Snapshots sent
        // earlier keep the status they were built with.
        items[i] = items[i].withStatus(ToolCheckItemStatus::checking);
        stream.add(ToolCheckProgress(items, false));
        co_await corvane::core::sleepFor(1ms);
        items[i] = items[i].withResult(tools[i]);
        stream.add(ToolCheckProgress(items, false));
    }
    stream.add(ToolCheckProgress(items, true));
}

} // namespace

// Qt Test runs each private slot as one test. The slots share no fields; each builds its own
// session or stream, so their order does not matter.
class TestProgressSessions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAfterTheWorkFinishedGetsEveryEventInOrder()
    {
        // No wait at all: everything is sent before anyone reads.
        const ToolInstallSession session
            = ToolInstallSession::start(QStringLiteral("Installation abgebrochen."), &immediateInstall);
        // Closed means that nothing more can be added; the three events are still waiting to be
        // read at this point.
        QVERIFY(session.progress().isClosed());
        const Seen seen = readAll(session);
        QCOMPARE(seen.messages,
            (QStringList { "Starte: Homebrew sicherstellen", "==> Downloading", "Installation abgeschlossen." }));
        QCOMPARE(seen.states, (QList<State> { State::running, State::running, State::success }));
    }

    void consumerWaitingAcrossWaitsGetsEventsInOrder()
    {
        const QStringList lines { "Starte: Git installieren", "a", "b", "c" };
        const ToolInstallSession session = ToolInstallSession::start(QStringLiteral("Installation abgebrochen."),
            [lines](ToolInstallReporter reporter) { return slowInstall(reporter, lines, true); });
        // Waiting for the outcome also uses up the events, which is why the stream must be at its
        // end afterwards with no separate read.
        QCOMPARE(awaitTask(session.outcome()), State::success);
        QVERIFY(session.progress().atEnd());
    }

    void watcherDeliversFromTheEventLoopOnly()
    {
        // The reporter stays in scope for the whole test. If it were dropped early, the session
        // would close and the outcome would be a failure.
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Installation abgebrochen."));
        reporter.emitProgress(QStringLiteral("before the watcher"));
        ToolInstallSessionWatcher watcher(session);
        QSignalSpy progressed(&watcher, &ToolInstallSessionWatcher::progressed);
        QSignalSpy finished(&watcher, &ToolInstallSessionWatcher::finished);
        reporter.emitProgress(QStringLiteral("after the watcher"));
        QCOMPARE(progressed.count(), 0); // never inside the call that added it
        // QTRY_COMPARE runs the event loop until the count fits. Both lines arrive, so an event
        // added before the watcher existed is not lost.
        QTRY_COMPARE(progressed.count(), 2);
        reporter.fail(QStringLiteral("Fehlgeschlagen bei: Git installieren (Exit-Code 3)"));
        // The failure is queued like an ordinary line: right after fail() the count is still 2.
        QCOMPARE(progressed.count(), 2);
        QTRY_COMPARE(finished.count(), 1);
        // The final event is delivered through progressed as well, so 2 lines plus 1 failure give
        // 3. The finished signal comes in addition and repeats the state.
        QCOMPARE(progressed.count(), 3);
        QCOMPARE(progressed.at(0).at(0).value<ToolInstallProgress>().message(), QStringLiteral("before the watcher"));
        QCOMPARE(progressed.at(2).at(0).value<ToolInstallProgress>().state(), State::failure);
        QCOMPARE(finished.at(0).at(0).value<State>(), State::failure);
        QVERIFY(watcher.isFinished());
    }

    void cancelActsOnceAndNoFinalEventFollows()
    {
        int handlerCalls = 0;
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Installation abgebrochen."));
        // The handler is where a producer would stop its work. Counting the calls shows whether a
        // repeated cancel reaches it again.
        reporter.setCancelHandler([&handlerCalls]() { ++handlerCalls; });
        reporter.emitProgress(QStringLiteral("Starte: Docker installieren"));
        QVERIFY(session.canCancel());
        session.cancel();
        // cancelAction() returns a callable that does the same as cancel(). Both ways are used in
        // turn, and the handler may still run only once.
        session.cancelAction()();
        QCOMPARE(handlerCalls, 1);
        QVERIFY(reporter.isCancelled());
        // A producer that lets its current step finish may still report
        // lines, but its success or failure is dropped.
        reporter.emitProgress(QStringLiteral("still writing configuration"));
        reporter.succeed(QStringLiteral("Installation abgeschlossen."));
        reporter.fail(QStringLiteral("killed"));
        // A cancel leaves the stream open for further lines, and the dropped success and failure
        // do not end it. Without this close, readAll would wait for a next event.
        reporter.close();
        const Seen seen = readAll(session);
        QCOMPARE(seen.messages,
            (QStringList {
                "Starte: Docker installieren", "Installation abgebrochen.", "still writing configuration" }));
        QCOMPARE(seen.states, (QList<State> { State::running, State::cancelled, State::running }));
    }

    void cancelAfterTheEndDoesNothing()
    {
        int handlerCalls = 0;
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Deinstallation abgebrochen."));
        reporter.setCancelHandler([&handlerCalls]() { ++handlerCalls; });
        reporter.succeed(QStringLiteral("Deinstallation abgeschlossen."));
        // The success came first and stays the outcome: the late cancel neither calls the handler
        // nor marks the session as cancelled.
        session.cancel();
        QCOMPARE(handlerCalls, 0);
        QVERIFY(!session.isCancelled());
        QCOMPARE(awaitTask(session.outcome()), State::success);
    }

    void sessionWithoutCancel()
    {
        // The argument is the message for the cancel event; passing none creates a session that
        // cannot be cancelled.
        auto [session, reporter] = ToolInstallSession::create(std::nullopt);
        QVERIFY(!session.canCancel());
        QVERIFY(!session.cancelAction());
        // Must have no effect. If it added a cancelled event or blocked the success, the list of
        // states below would differ.
        session.cancel();
        reporter.succeed(QStringLiteral("Extension-Installation abgeschlossen."));
        QCOMPARE(readAll(session).states, (QList<State> { State::success }));
    }

    void cancelDuringARunningProducer()
    {
        const ToolInstallSession session
            = ToolInstallSession::start(QStringLiteral("Installation abgebrochen."), [](ToolInstallReporter reporter) {
                  return slowInstall(reporter, { "Starte: Git installieren", "line 1", "line 2", "line 3" }, true);
              });
        // Reading one event first makes sure that the producer is under way and the cancel does
        // not hit a session that has sent nothing.
        const std::optional<ToolInstallProgress> first = awaitTask(session.next());
        QCOMPARE(first->message(), QStringLiteral("Starte: Git installieren"));
        session.cancel();
        const Seen rest = readAll(session);
        QCOMPARE(rest.messages, QStringList { "Installation abgebrochen." });
        QCOMPARE(rest.states, QList<State> { State::cancelled });
    }

    void streamEndingWithoutFinalEventCountsAsFailed()
    {
        const ToolInstallSession session
            = ToolInstallSession::start(QStringLiteral("Installation abgebrochen."), [](ToolInstallReporter reporter) {
                  return slowInstall(reporter, { "a", "b" }, false);
              });
        ToolInstallSessionWatcher watcher(session);
        QSignalSpy finished(&watcher, &ToolInstallSessionWatcher::finished);
        // wait() runs the event loop until the signal arrives and returns false on a timeout, so a
        // stream that never ends fails the test instead of hanging it.
        QVERIFY(finished.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(finished.at(0).at(0).value<State>(), State::failure);
    }

    void producerErrorClosesTheStreamAndIsReported()
    {
        QStringList reported;
        // Installed before the work starts so the error cannot miss it. The handler refers to the
        // local list, so it must not stay installed beyond this test.
        const auto previous
            = corvane::core::setUncaughtErrorHandler([&reported](std::exception_ptr error, const QString&) {
                  reported.append(corvane::core::describeException(error));
              });
        const ToolInstallSession session
            = ToolInstallSession::start(QStringLiteral("Installation abgebrochen."), &throwingWork);
        const Seen seen = readAll(session);
        // Restored before the comparisons because a failing QCOMPARE returns from the function at
        // once and would leave the handler pointing at a dead list.
        corvane::core::setUncaughtErrorHandler(previous);
        // The exception adds no failure event of its own: the reader gets the one running line and
        // then the end, while the error text goes to the handler.
        QCOMPARE(seen.states, QList<State> { State::running });
        QCOMPARE(reported, QStringList { "disk full" });
    }

    void droppedReporterClosesTheSession()
    {
        // The lambda returns the session but not the reporter, which goes out of scope here
        // without succeed(), fail() or close().
        ToolInstallSession session = [] {
            auto [created, reporter] = ToolInstallSession::create(QStringLiteral("Installation abgebrochen."));
            reporter.emitProgress(QStringLiteral("only line"));
            return created;
        }();
        QVERIFY(session.progress().isClosed());
        // The one line sent before is a running event, so the session ends without a final state
        // and counts as failed.
        QCOMPARE(awaitTask(session.outcome()), State::failure);
    }

    void eventsCarryTheStepsOfTheirMoment()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Klonen abgebrochen."));
        reporter.setSteps(
            { InstallProgressStep("load-repos", "Repositories laden", InstallProgressStepStatus::running) });
        reporter.emitProgress(QStringLiteral("Lade Repositories"));
        // Works on a copy of the current plan and hands it back through setSteps. The first event
        // was sent before that and must keep its single running step.
        QList<InstallProgressStep> plan = reporter.steps();
        plan[0] = plan[0].withStatus(InstallProgressStepStatus::done);
        plan.append(InstallProgressStep("repo:app", "app", InstallProgressStepStatus::running));
        reporter.setSteps(plan);
        reporter.emitProgress(QStringLiteral("Klone app"));
        // The cancel event is created by the session, not by the producer, yet it must carry the
        // two steps that are set at this moment.
        session.cancel();
        reporter.close();

        const auto first = awaitTask(session.next());
        const auto second = awaitTask(session.next());
        const auto cancelled = awaitTask(session.next());
        QCOMPARE(first->steps().size(), 1);
        QCOMPARE(first->steps().at(0).status(), InstallProgressStepStatus::running);
        QCOMPARE(second->steps().size(), 2);
        QCOMPARE(second->steps().at(0).status(), InstallProgressStepStatus::done);
        QCOMPARE(cancelled->state(), State::cancelled);
        QCOMPARE(cancelled->steps().at(1).id(), QStringLiteral("repo:app"));
        // The close after the cancel makes the fourth read return no value; on an open session it
        // would wait.
        QVERIFY(!awaitTask(session.next()));
    }

    void userActionMarker()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Installation abgebrochen."));
        // The action belongs to this one event. The success sent next has none, so it must not ask
        // for the confirmation.
        reporter.emitProgress(
            QStringLiteral("Bitte Docker Desktop öffnen"), ToolInstallProgress::dockerDesktopConfirmAction);
        reporter.succeed(QStringLiteral("ok"));
        QVERIFY(awaitTask(session.next())->needsDockerDesktopConfirmation());
        const auto last = awaitTask(session.next());
        QVERIFY(!last->needsDockerDesktopConfirmation());
        // An action with another text does not count as the Docker Desktop confirmation, even
        // though an action is present.
        QVERIFY(
            !ToolInstallProgress("x", State::running, {}, QStringLiteral("other")).needsDockerDesktopConfirmation());
    }

    void watcherDestroyedByItsReceiverStops()
    {
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Installation abgebrochen."));
        reporter.emitProgress(QStringLiteral("one"));
        reporter.emitProgress(QStringLiteral("two"));
        reporter.succeed(QStringLiteral("done"));
        auto* watcher = new ToolInstallSessionWatcher(session);
        int received = 0;
        // The receiver deletes the sender while its signal is being delivered. Two more events are
        // waiting then, so the watcher must not go on delivering or touch its own members after
        // the signal returns.
        connect(watcher, &ToolInstallSessionWatcher::progressed, this, [&received, watcher]() {
            ++received;
            delete watcher;
        });
        // A signal that must not come cannot be waited for, so the loop runs for a fixed time in
        // which a second delivery would show up.
        QTest::qWait(20);
        QCOMPARE(received, 1);
    }

    // Qt Test pairs this slot with toolCheckVerdicts by the _data suffix and runs that test once
    // per row.
    void toolCheckVerdicts_data()
    {
        QTest::addColumn<DeveloperToolStatus>("tool");
        QTest::addColumn<ToolCheckItemStatus>("expected");
        QTest::newRow("installed") << DeveloperToolStatus({ .installed = true }) << ToolCheckItemStatus::installed;
        QTest::newRow("installed, needs attention")
            << DeveloperToolStatus({ .installed = true, .needsAttention = true }) << ToolCheckItemStatus::installed;
        // The tool is installed too, so this row fixes the precedence: the update marker in the
        // metadata wins over plain installed.
        QTest::newRow("update") << DeveloperToolStatus({ .installed = true, .metadata = { { "cv_update", "true" } } })
                                << ToolCheckItemStatus::updateAvailable;
        QTest::newRow("missing") << DeveloperToolStatus() << ToolCheckItemStatus::missing;
    }
    void toolCheckVerdicts()
    {
        QFETCH(DeveloperToolStatus, tool);
        QFETCH(ToolCheckItemStatus, expected);
        const ToolCheckItem row = ToolCheckItem("Git", "git", ToolCheckItemStatus::checking).withResult(tool);
        QCOMPARE(row.status(), expected);
        // The result is kept for each verdict, including missing, so an empty tool() means that no
        // result has arrived yet.
        QVERIFY(row.tool().has_value());
    }

    void toolCheckStreamThroughTheWatcher()
    {
        const QList<DeveloperToolStatus> tools {
            DeveloperToolStatus({ .name = "Git", .executable = "git", .installed = true }),
            DeveloperToolStatus({ .name = "Homebrew", .executable = "brew" }),
            DeveloperToolStatus({ .name = "asdf", .executable = "asdf", .installed = true }),
        };
        // The lambda holds its own copy of the tools and receives the stream it has to fill. The
        // stream is closed for it when the work ends.
        const auto stream = ProgressStream<ToolCheckProgress>::start(
            [tools](ProgressStream<ToolCheckProgress> s) { return toolCheck(s, tools); });
        ToolCheckProgressWatcher watcher(stream);
        QSignalSpy progressed(&watcher, &ToolCheckProgressWatcher::progressed);
        QSignalSpy finished(&watcher, &ToolCheckProgressWatcher::finished);
        QVERIFY(finished.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // One pending snapshot, two for each of the three tools and the done one make 8. Those
        // added before the watcher was created are included.
        QCOMPARE(progressed.count(), 1 + 2 * 3 + 1);
        const auto first = progressed.first().at(0).value<ToolCheckProgress>();
        const auto last = progressed.last().at(0).value<ToolCheckProgress>();
        QCOMPARE(first.items().size(), 3);
        QCOMPARE(first.items().at(2).status(), ToolCheckItemStatus::pending);
        QVERIFY(first.completedTools().isEmpty());
        QVERIFY(last.done());
        // Completed means checked, not installed: Homebrew counts among the 3 although its status
        // is missing.
        QCOMPARE(last.completedTools().size(), 3);
        QCOMPARE(last.items().at(1).status(), ToolCheckItemStatus::missing);
    }

    void toolCheckStreamEndingEarlyIsNotCompleted()
    {
        ProgressStream<ToolCheckProgress> stream;
        stream.add(ToolCheckProgress({}, false));
        stream.close();
        // After the close add() refuses the event and returns false, so the snapshot marked done
        // never gets into the stream.
        QVERIFY(!stream.add(ToolCheckProgress({}, true)));
        ToolCheckProgressWatcher watcher(stream);
        QSignalSpy finished(&watcher, &ToolCheckProgressWatcher::finished);
        QVERIFY(finished.wait(corvane::testing::conditionWaitMs));
        // finished is still sent when a stream ends early; its argument tells the two cases apart,
        // and here the last snapshot was not marked done.
        QCOMPARE(finished.at(0).at(0).toBool(), false);
    }
};

// The moc include after this line is needed because the class with Q_OBJECT is defined in a source
// file and not in a header.
CORVANE_TEST_MAIN(TestProgressSessions)
#include "tst_progress_sessions.moc"
