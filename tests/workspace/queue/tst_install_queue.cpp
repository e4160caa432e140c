/*
 * Checks the queue that runs install and uninstall jobs one after another. FakeSessions supplies
 * the runners: when the queue starts a job, its runner opens a session, and the test plays the
 * producer through the reporter stored under the job's id. Session events and finishedTasks
 * broadcasts arrive through the event loop, so a test acts on a reporter, calls settle() and then
 * looks at the tasks. A reporter exists only after its job has started. The clock is a field that
 * the tests move by hand, which makes the start and end times exact.
 */
#include "support/test_environment.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <stdexcept>

using namespace corvane::workspace;
using Status = ToolInstallTaskStatus;
using State = DeveloperToolInstallState;
using TaskPtr = ToolInstallQueueService::TaskPtr;

namespace {

// Name and executable get the same text, so a test can use one short id both to enqueue a tool and
// to ask for its active job.
DeveloperToolStatus tool(const QString& executable)
{
    return DeveloperToolStatus({ .name = executable, .executable = executable });
}

// Sessions the test drives by hand: each runner call opens one and keeps its
// reporter under the tool id.
class FakeSessions {
public:
    ToolInstallTask::Runner runner(const QString& id, bool cancellable = true)
    {
        // The runner keeps a pointer to this object, so a FakeSessions must outlive the queue. The
        // tests declare it before the queue, which destroys it after the queue.
        return [this, id, cancellable]() {
            // Without a cancel message the session cannot be cancelled; this is how a test gets a
            // job that offers no cancel.
            auto [session, reporter] = ToolInstallSession::create(
                cancellable ? std::optional(QStringLiteral("Installation abgebrochen.")) : std::nullopt);
            started.append(id);
            // Storing the reporter also keeps the session open, since dropping the last one would
            // close it. A second run under the same id replaces the entry, so the id then leads to
            // the newer session.
            reporters.insert_or_assign(id, reporter);
            return session;
        };
    }
    // at() throws if no job with this id has started yet, so using a reporter too early fails
    // loudly instead of creating an empty entry.
    ToolInstallReporter& operator[](const QString& id) { return reporters.at(id); }

    QStringList started;

private:
    std::map<QString, ToolInstallReporter> reporters;
};

// Lets queued deliveries (session events, broadcasts) run.
void settle()
{
    // One pass may not be enough: handling a session's end can start the next job and queue
    // further deliveries, which later passes pick up.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Reduces tasks to their labels in queue order, so one comparison checks both which jobs remain
// and how they are sorted.
QStringList labels(const QList<TaskPtr>& tasks)
{
    QStringList result;
    for (const TaskPtr& task : tasks)
        result.append(task->label());
    return result;
}

} // namespace

class TestInstallQueue : public QObject {
    Q_OBJECT
private:
    // Shared by the slots and not reset between them: after the first test it stands at 10:00:05.
    // Tests therefore compare with m_now and not with a fixed time.
    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    ToolInstallQueueService::Clock clock()
    {
        // Reads the field on each call, so changing m_now also moves the time for a queue that
        // already exists.
        return [this]() { return m_now; };
    }

private Q_SLOTS:
    void runsOneJobAtATimeInOrder()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        QList<TaskPtr> finished;
        // Collects the jobs in the order in which their end is broadcast, which is compared as a
        // whole at the end.
        connect(&queue, &ToolInstallQueueService::finishedTasks, this, [&](const TaskPtr& t) { finished.append(t); });

        const TaskPtr git = queue.enqueue("Git installieren", sessions.runner("git"), tool("git"));
        QCOMPARE(git->status(), Status::running); // started before enqueue returned
        QCOMPARE(git->startedAt(), m_now);
        const TaskPtr brew = queue.enqueue("Homebrew installieren", sessions.runner("brew"), tool("brew"));
        const TaskPtr cv = queue.enqueue("cv CLI installieren", sessions.runner("cv"), tool("cv"));
        // The other two runners have not been called. Active counts waiting jobs as well as the
        // running one, hence 3 in the next check.
        QCOMPARE(sessions.started, QStringList { "git" });
        QCOMPARE(queue.activeCount(), 3);

        sessions["git"].emitProgress("Starte: Git installieren");
        // Moved before the job ends, so finishedAt must be five seconds after startedAt; a queue
        // that reused the start time would fail.
        m_now = m_now.addSecs(5);
        sessions["git"].succeed("Installation abgeschlossen.");
        settle();
        QCOMPARE(git->status(), Status::success);
        QCOMPARE(git->finishedAt(), m_now);
        QCOMPARE(git->log().size(), 2);
        QCOMPARE(git->log().at(1).state(), State::success);
        QCOMPARE(git->log().at(1).time(), m_now);
        // A finished job can no longer be cancelled, although its session was created with a
        // cancel message.
        QVERIFY(!git->canCancel());
        QCOMPARE(sessions.started, (QStringList { "git", "brew" }));
        QCOMPARE(cv->status(), Status::queued);

        // A failed job does not stop the queue: cv is started afterwards just as brew was after a
        // success.
        sessions["brew"].fail("Fehlgeschlagen bei: Homebrew sicherstellen (Exit-Code 1)");
        settle();
        QCOMPARE(brew->status(), Status::failure);
        QVERIFY(queue.hasFailedTasks());
        QCOMPARE(sessions.started, (QStringList { "git", "brew", "cv" }));

        // A stream that closes after running lines only is a failure.
        sessions["cv"].emitProgress("Starte: cv CLI aktualisieren");
        sessions["cv"].emitProgress("downloading");
        sessions["cv"].close();
        settle();
        QCOMPARE(cv->status(), Status::failure);
        // The failure that follows from the early close brings no text of its own, so the last
        // line that was sent remains the message.
        QCOMPARE(cv->lastMessage(), QStringLiteral("downloading"));
        QCOMPARE(finished, (QList<TaskPtr> { git, brew, cv }));
        QVERIFY(!queue.isDraining());
        QCOMPARE(queue.activeCount(), 0);
    }

    void sameToolAndOperationGivesTheActiveJob()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        const TaskPtr first = queue.enqueue("Git installieren", sessions.runner("git"), tool("git"));
        const TaskPtr queued = queue.enqueue("Docker installieren", sessions.runner("docker"), tool("docker"));
        QSignalSpy changed(&queue, &ToolInstallQueueService::changed);
        // The job is found by tool and operation and not by label: "again" is ignored, the new
        // runner is dropped and the existing task comes back. This holds for a running job as well
        // as for a waiting one.
        QCOMPARE(queue.enqueue("again", sessions.runner("git"), tool("git")), first);
        QCOMPARE(queue.enqueue("again", sessions.runner("docker"), tool("docker")), queued);
        // Returning an existing job changes nothing in the queue, so views are not told to
        // refresh.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(queue.tasks().size(), 2);

        sessions["git"].succeed("ok");
        settle();
        // The first job has ended and no longer blocks a new one for the same tool. The new job
        // waits behind docker.
        const TaskPtr second = queue.enqueue("Git installieren", sessions.runner("git"), tool("git"));
        QVERIFY(second != first);
        QCOMPARE(queue.tasks().size(), 3);
        QCOMPARE(queue.activeTaskFor("git"), second);
        // Docker has to end first. Until then the id "git" still leads to the reporter of the
        // finished job, because the second runner has not been called.
        sessions["docker"].succeed("ok");
        settle();
        sessions["git"].succeed("ok");
        settle();
    }

    void removalOfAToolWhoseInstallIsQueuedIsItsOwnJob()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        // Keeps the queue busy so that both git jobs below are waiting at the same time.
        queue.enqueue("Docker installieren", sessions.runner("docker"), tool("docker"));
        const TaskPtr install = queue.enqueue("Git installieren", sessions.runner("git-install"), tool("git"));
        const TaskPtr removal = queue.enqueue(
            "Git deinstallieren", sessions.runner("git-remove"), tool("git"), ToolInstallTask::Operation::uninstall);
        QVERIFY(removal != install);
        QCOMPARE(removal->operation(), ToolInstallTask::Operation::uninstall);
        QCOMPARE(queue.activeTaskFor("git"), install); // the tool's first active job
        // A repeated uninstall finds the waiting uninstall and not the install before it, so the
        // operation is part of the match.
        QCOMPARE(queue.enqueue("Git deinstallieren", sessions.runner("git-remove"), tool("git"),
                     ToolInstallTask::Operation::uninstall),
            removal);

        sessions["docker"].succeed("ok");
        settle();
        sessions["git-install"].succeed("Installation abgeschlossen.");
        settle();
        // With the install finished, the lookup moves on to the tool's next active job.
        QCOMPARE(queue.activeTaskFor("git"), removal);
        sessions["git-remove"].succeed("Deinstallation abgeschlossen.");
        settle();
        QCOMPARE(sessions.started, (QStringList { "docker", "git-install", "git-remove" }));
    }

    void runnerThatRaisesFailsItsJobOnly()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        // The queue is idle, so the runner is called inside enqueue. Its exception must not leave
        // that call; the job comes back already failed, without a pass of the event loop.
        const TaskPtr broken = queue.enqueue(
            "Xcode installieren", []() -> ToolInstallSession { throw std::runtime_error("no steps resolved"); },
            tool("xcode"));
        QCOMPARE(broken->status(), Status::failure);
        QCOMPARE(broken->lastMessage(), QStringLiteral("Installation fehlgeschlagen: no steps resolved"));
        // There is no session that could have sent an event, so the queue itself adds the failure
        // entry, with the exception text behind a fixed prefix.
        QCOMPARE(broken->log().last().state(), State::failure);
        const TaskPtr next = queue.enqueue("Git installieren", sessions.runner("git"), tool("git"));
        // The failed start has not left the queue busy: the next job runs at once.
        QCOMPARE(next->status(), Status::running);
        sessions["git"].succeed("ok");
        settle();
        QCOMPARE(next->status(), Status::success);
    }

    void cancellingAQueuedJob()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        QList<TaskPtr> finished;
        connect(&queue, &ToolInstallQueueService::finishedTasks, this, [&](const TaskPtr& t) { finished.append(t); });
        const TaskPtr first = queue.enqueue("a", sessions.runner("a"), tool("a"));
        const TaskPtr second = queue.enqueue("b", sessions.runner("b"), tool("b"));
        const TaskPtr third = queue.enqueue("c", sessions.runner("c"), tool("c"));
        QSignalSpy changed(&queue, &ToolInstallQueueService::changed);

        // A waiting job has no session yet, so the cancel takes effect at once and sets the end
        // time too.
        queue.cancel(second);
        QCOMPARE(second->status(), Status::cancelled);
        QCOMPARE(second->finishedAt(), m_now);
        // The queue's changed signal comes directly from the call, unlike the finishedTasks
        // broadcast checked next.
        QCOMPARE(changed.count(), 1);
        QVERIFY(finished.isEmpty()); // broadcasts come from the event loop
        settle();
        QCOMPARE(finished, QList<TaskPtr> { second });

        sessions["a"].succeed("ok");
        settle();
        // The runner of b was never called: the queue went from a straight to c.
        QCOMPARE(sessions.started, (QStringList { "a", "c" }));
        QCOMPARE(third->status(), Status::running);
        sessions["c"].succeed("ok");
        settle();
        // The order is that of ending and not of enqueueing: b was cancelled before a had
        // finished.
        QCOMPARE(finished, (QList<TaskPtr> { second, first, third }));
    }

    void cancellingARunningJobGoesThroughItsSession()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        const TaskPtr task = queue.enqueue("Docker installieren", sessions.runner("docker"), tool("docker"));
        bool processStopped = false;
        // Stands for stopping the real process. The flag is checked right after cancel(), before
        // the event loop runs, so the handler has to be called directly.
        sessions["docker"].setCancelHandler([&processStopped]() { processStopped = true; });
        sessions["docker"].emitProgress("Starte: Docker Desktop installieren");
        settle();
        QVERIFY(task->canCancel());
        queue.cancel(task);
        QVERIFY(processStopped);
        settle();
        QCOMPARE(task->status(), Status::running); // until the session has stopped
        // The session's cancel message reaches the job as an ordinary log entry while the job
        // still counts as running.
        QCOMPARE(task->lastMessage(), QStringLiteral("Installation abgebrochen."));
        sessions["docker"].fail("exit 143"); // dropped after the cancel
        // This close is what ends the job. It carries no final event, but because the session was
        // cancelled the status becomes cancelled and not failure.
        sessions["docker"].close();
        settle();
        QCOMPARE(task->status(), Status::cancelled);
        // The start line and the cancel message. The failure sent afterwards must not appear in
        // the log either.
        QCOMPARE(task->log().size(), 2);

        queue.cancel(task); // finished: nothing happens
        QCOMPARE(task->status(), Status::cancelled);
    }

    void aStartedJobTellsThatItCanBeCancelled()
    {
        // A view that offers cancel only for sessions that have one hears of
        // the cancel when the job starts, before the session says anything.
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        queue.enqueue("Git installieren", sessions.runner("git"), tool("git"));
        const TaskPtr next = queue.enqueue("Docker installieren", sessions.runner("docker"), tool("docker"));
        bool cancelOffered = false;
        // The lambda overwrites the flag on each notification, so it holds what a view would have
        // seen at the latest one. The log is still empty below, which shows that the start itself
        // sent the signal.
        connect(next.get(), &ToolInstallTask::changed, this,
            [&cancelOffered, &next] { cancelOffered = next->status() == Status::running && next->canCancel(); });
        sessions["git"].succeed("ok");
        settle();
        QCOMPARE(next->status(), Status::running);
        QVERIFY(next->log().isEmpty());
        QVERIFY(cancelOffered);
    }

    void runningJobWithoutCancelIsLeftRunning()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        const TaskPtr task
            = queue.enqueue("Extension installieren", sessions.runner("corvane-extension", false), tool("x"));
        QVERIFY(!task->canCancel());
        // Without a cancel in its session the request is ignored; the queue does not mark the job
        // as cancelled while its work goes on.
        queue.cancel(task);
        QCOMPARE(task->status(), Status::running);
        sessions["corvane-extension"].succeed("Extension-Installation abgeschlossen.");
        settle();
        QCOMPARE(task->status(), Status::success);
    }

    void removeAndClearFinished()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        const TaskPtr done = queue.enqueue("a", sessions.runner("a"), tool("a"));
        sessions["a"].succeed("ok");
        settle();
        const TaskPtr running = queue.enqueue("b", sessions.runner("b"), tool("b"));
        const TaskPtr failedLater = queue.enqueue("c", sessions.runner("c"), tool("c"));
        const TaskPtr queued = queue.enqueue("d", sessions.runner("d"), tool("d"));
        // Ends as cancelled and not as failed. It serves below as a finished job that never ran.
        queue.cancel(failedLater);
        QSignalSpy changed(&queue, &ToolInstallQueueService::changed);

        // Only finished jobs can be removed. For the running and the waiting one the call does
        // nothing and sends no signal.
        queue.remove(running);
        queue.remove(queued);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(labels(queue.tasks()), (QStringList { "a", "b", "c", "d" }));

        queue.clearFinished();
        QCOMPARE(changed.count(), 1);
        // The successful a and the cancelled c are gone, while the running b and the waiting d
        // keep their order.
        QCOMPARE(labels(queue.tasks()), (QStringList { "b", "d" }));
        queue.clearFinished();
        QCOMPARE(changed.count(), 2); // also when nothing was removed

        sessions["b"].succeed("ok");
        settle();
        // Works now because b has ended; the same call was ignored above while it was running.
        queue.remove(running);
        QCOMPARE(changed.count(), 5); // b ended, d started, b removed
        QCOMPARE(labels(queue.tasks()), QStringList { "d" });
        // A dialog that still holds a removed job can show it.
        QCOMPARE(done->lastMessage(), QStringLiteral("ok"));
        sessions["d"].succeed("ok");
        settle();
    }

    void userActionMarkers()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        QList<TaskPtr> needsUser;
        connect(
            &queue, &ToolInstallQueueService::userActionRequired, this, [&](const TaskPtr& t) { needsUser.append(t); });
        const TaskPtr task = queue.enqueue("Docker installieren", sessions.runner("docker"), tool("docker"));

        sessions["docker"].emitProgress("Bitte Docker Desktop öffnen", ToolInstallProgress::dockerDesktopConfirmAction);
        settle();
        QCOMPARE(task->pendingAction(), ToolInstallProgress::dockerDesktopConfirmAction);
        QCOMPARE(needsUser, QList<TaskPtr> { task });

        // A later line without an action does not clear the pending one and does not ask the user
        // a second time, so the request stays visible while the job waits.
        sessions["docker"].emitProgress("warte auf Docker");
        settle();
        QCOMPARE(task->pendingAction(), ToolInstallProgress::dockerDesktopConfirmAction);
        QCOMPARE(needsUser.size(), 1);

        sessions["docker"].succeed("Installation abgeschlossen.");
        settle();
        // The end of the job clears the action, so a finished job no longer asks for anything.
        QCOMPARE(task->pendingAction(), std::nullopt);
        QCOMPARE(task->status(), Status::success);
    }

    void jobNotifiesOnEveryEntryAndStatusChange()
    {
        FakeSessions sessions;
        ToolInstallQueueService queue(clock());
        const TaskPtr first = queue.enqueue("a", sessions.runner("a"), tool("a"));
        const TaskPtr second = queue.enqueue("b", sessions.runner("b"), tool("b"));
        // Attached while b is still waiting, so the count starts with the change to running and
        // leaves out whatever enqueue sent.
        QSignalSpy secondChanged(second.get(), &ToolInstallTask::changed);
        QSignalSpy queueChanged(&queue, &ToolInstallQueueService::changed);
        sessions["a"].succeed("ok");
        settle();
        QCOMPARE(queueChanged.count(), 2); // a ended, b started
        QCOMPARE(secondChanged.count(), 1); // running
        sessions["b"].emitProgress("line");
        sessions["b"].succeed("ok");
        settle();
        // Counted from the 1 above: the line and the final event add one entry each and the status
        // change adds one more, 1 + 2 + 1 = 4.
        QCOMPARE(secondChanged.count(), 4); // two entries, then success
        // Log entries alone do not count as a change of the queue. Of b's events only its end is
        // added here, 2 + 1 = 3.
        QCOMPARE(queueChanged.count(), 3);
        QCOMPARE(first->status(), Status::success);
    }
};

// Supplies the program's entry point for this test class.
CORVANE_TEST_MAIN(TestInstallQueue)
#include "tst_install_queue.moc"
