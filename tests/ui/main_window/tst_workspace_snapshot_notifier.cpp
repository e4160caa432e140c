// The main window's snapshot notifier: its start, the tool-check gate, the
// three kinds of reload, snapshots handed in and its silence after dispose.

#include "fakes/http/answer_gate.h"

#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "ui/main_window_roles/snapshot_source.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"

#include <QSignalSpy>

using namespace corvane;
using corvane::testing::AnswerGate;
using corvane::testing::awaitTask;
using ui::SnapshotReloadOptions;
using ui::WorkspaceSnapshotNotifier;
using Snapshot = workspace::DeveloperWorkspaceSnapshot;

namespace {

// Name and executable are the same text, so a test can recognise a tool by its executable alone.
workspace::DeveloperToolStatus tool(const QString& executable)
{
    workspace::DeveloperToolStatus::Fields fields;
    fields.name = executable;
    fields.executable = executable;
    return workspace::DeveloperToolStatus(fields);
}

// The id also serves as the name. The folder and other fields keep their defaults, as these tests
// tell projects apart by id.
workspace::WorkspaceProject project(const QString& id)
{
    workspace::WorkspaceProject::Fields fields;
    fields.id = id;
    fields.name = id;
    return workspace::WorkspaceProject(fields);
}

// The source: each call is recorded ("persisted", "fresh", "reuse
// <root>", "tools <root>", "check", "agent <root>") and, while the gate is
// closed, waits for it. Loads answer a snapshot whose root names the call.
struct Script {
    // The answer to hasPersistedToolStatuses(). True leads straight to the first load, false
    // raises the tool-check gate.
    bool persisted = true;
    // While set, each load and tool refresh throws this text. It is read only after the gate, so a
    // test can still set it while a call is waiting.
    std::optional<QString> failure;
    // None: calls answer at once.
    std::shared_ptr<AnswerGate> gate;
    // In the order the calls begin, with the notifier's "check" entries in between, so a
    // comparison also fixes the order of signals and loads.
    QStringList calls;
    // Shared by the three kinds of answer and raised only on success: a first load gives "fresh-1"
    // and a following reuse gives "reuse-2".
    int serial = 0;
    // What the session holds.
    ui::SnapshotContext context { QStringLiteral("org-a"), { QStringLiteral("p1") } };
    // The workspace agent raises at each hand-over.
    bool agentRefuses = false;

    // Puts a new closed gate in place. Calls already waiting keep the gate they met.
    void hold() { gate = std::make_shared<AnswerGate>(); }
    // Needs an earlier hold(), since there is no gate before that. The opened gate stays in place,
    // and later calls pass straight through it.
    void release() { gate->open(); }
    // Lets the waiting calls go on and holds the next ones.
    void releaseAndHold()
    {
        // The new gate must be in place before the old one opens. Opening can resume a waiting
        // call, and the next call it leads to has to find a closed gate.
        const std::shared_ptr<AnswerGate> waiting = gate;
        hold();
        waiting->open();
    }

    QCoro::Task<> passGate()
    {
        // The local copy keeps the gate alive for as long as this call waits on it, even if hold()
        // replaces the member meanwhile.
        if (const std::shared_ptr<AnswerGate> held = gate)
            co_await held->wait();
    }

    // Both parameters are taken by value because the coroutine can outlive the statement that
    // called it.
    QCoro::Task<Snapshot> answer(QString kind, std::optional<Snapshot> from)
    {
        // Recorded before the gate, so a test can see which call was made while its answer is
        // still held back.
        calls.append(from ? kind + QLatin1Char(' ') + from->workspaceRoot() : kind);
        co_await passGate();
        if (failure)
            throw core::AppException(*failure);
        // Numbered after the failure check, so a failed call uses up no number.
        const QString root = QStringLiteral("%1-%2").arg(kind).arg(++serial);
        // Tools and projects come from the given snapshot if there is one. A tool refresh thus
        // returns its starting projects as well, which lets a test notice if a notifier takes the
        // whole answer and not just the tools.
        co_return Snapshot(root, from ? from->tools() : QList { tool(QStringLiteral("git")) },
            from ? from->projects() : QList { project(QStringLiteral("p1")) });
    }

    QCoro::Task<bool> hasPersisted()
    {
        // The answer is read after the gate, like the failure of a load. This question itself does
        // not fail.
        calls.append(QStringLiteral("persisted"));
        co_await passGate();
        co_return persisted;
    }
};

// Passes the notifier's requests on to a Script, where the test controls and records them. It has
// no state of its own. The Script is held by reference and must outlive both the notifier and any
// reload still running.
class ScriptSource final : public ui::SnapshotSource {
public:
    explicit ScriptSource(Script& script)
        : m_script(script)
    {
    }

    QCoro::Task<bool> hasPersistedToolStatuses() override { return m_script.hasPersisted(); }
    QCoro::Task<Snapshot> loadForSession(std::optional<Snapshot> reuseToolsFrom) override
    {
        // The order in which the two arguments are evaluated does not matter: an optional that has
        // been moved from still has a value, so the kind is "reuse" either way.
        return m_script.answer(
            reuseToolsFrom ? QStringLiteral("reuse") : QStringLiteral("fresh"), std::move(reuseToolsFrom));
    }
    QCoro::Task<Snapshot> refreshTools(Snapshot snapshot) override
    {
        return m_script.answer(QStringLiteral("tools"), std::move(snapshot));
    }
    // Reads the script's context at each call, so a test can imitate a switch of organization by
    // assigning to it between two steps.
    ui::SnapshotContext context() const override { return m_script.context; }
    void handToWorkspaceAgent(const Snapshot& snapshot) override
    {
        // Thrown before the call is recorded, so a refused hand-over leaves no entry.
        if (m_script.agentRefuses)
            throw std::runtime_error("agent gone");
        m_script.calls.append(QStringLiteral("agent ") + snapshot.workspaceRoot());
    }

private:
    Script& m_script;
};

// A notifier on the script; a change of the tool-check gate is recorded
// ("check").
std::shared_ptr<WorkspaceSnapshotNotifier> notifierOn(Script& script)
{
    auto notifier = WorkspaceSnapshotNotifier::create(std::make_shared<ScriptSource>(script));
    // The handler refers to the script, so each test declares its Script before the notifier. The
    // signal comes when the gate rises and again when it falls, so one completed check leaves two
    // entries.
    QObject::connect(notifier.get(), &WorkspaceSnapshotNotifier::toolCheckRequiredChanged,
        [&script] { script.calls.append(QStringLiteral("check")); });
    return notifier;
}

// Waits until the notifier has nothing running.
bool settles(const WorkspaceSnapshotNotifier& notifier)
{
    // The three flags are not enough: between the start and the first load all of them are still
    // off. The last condition therefore also asks for an outcome, which is a snapshot, an error or
    // the raised gate.
    return corvane::testing::waitFor([&notifier] {
        return notifier.hasStarted() && !notifier.isInitialLoading() && !notifier.isRefreshing()
            && !notifier.isQuietRefresh()
            && (notifier.snapshot() || notifier.loadError() || notifier.toolCheckRequired());
    });
}

// A notifier that has loaded its first snapshot ("fresh-1").
std::shared_ptr<WorkspaceSnapshotNotifier> loaded(Script& script)
{
    auto notifier = notifierOn(script);
    notifier->ensureStarted();
    // With a failure set in the script, this ends with a load error and no snapshot. The restart
    // test uses that to get a notifier that has started but holds nothing.
    settles(*notifier);
    // Tests then compare only their own calls. The serial is not reset, so the next answer after
    // "fresh-1" has number 2.
    script.calls.clear();
    return notifier;
}

} // namespace

// The tests that look at a moment in between hold the script's gate, start a load, check the flags
// or change the context, and then release the gate. Those that need only the outcome let the
// script answer at once.
class TestWorkspaceSnapshotNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withStoredStatusesTheFirstLoadRunsOnce()
    {
        Script script;
        script.hold();
        auto notifier = notifierOn(script);
        QSignalSpy changed(notifier.get(), &WorkspaceSnapshotNotifier::changed);
        notifier->ensureStarted();
        // The second call comes while the first still waits for its answer and must not ask again,
        // as the single "persisted" entry shows.
        notifier->ensureStarted();
        QVERIFY(notifier->hasStarted());
        QCOMPARE(script.calls, QStringList { "persisted" });
        // Lets the question about stored statuses through but catches the load that follows, so
        // its loading state can be observed.
        script.releaseAndHold();
        QTRY_VERIFY(notifier->isInitialLoading());
        QVERIFY(!notifier->isRefreshing());
        script.release();
        QTRY_VERIFY(notifier->snapshot());
        QVERIFY(!notifier->isInitialLoading());
        QCOMPARE(notifier->snapshot()->workspaceRoot(), QStringLiteral("fresh-1"));
        QCOMPARE(script.calls, (QStringList { "persisted", "fresh" }));
        QVERIFY(!notifier->toolCheckRequired());
        // One notice for the beginning of the load and one for its end. The second ensureStarted()
        // adds none.
        QCOMPARE(changed.count(), 2);
    }

    void withoutStoredStatusesTheGateRisesAndItsCompletionLoads()
    {
        Script script;
        script.persisted = false;
        auto notifier = notifierOn(script);
        QSignalSpy changed(notifier.get(), &WorkspaceSnapshotNotifier::changed);
        notifier->ensureStarted();
        QTRY_VERIFY(notifier->toolCheckRequired());
        // No load was begun: the start stops here until the check is completed.
        QCOMPARE(script.calls, (QStringList { "persisted", "check" }));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!notifier->snapshot());

        // Asked again while it is up: nothing.
        notifier->requestToolCheck();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(script.calls.count(QStringLiteral("check")), 1);

        // There is no snapshot to put the tools into, so completing the check starts a full load.
        notifier->completeToolCheck({ tool(QStringLiteral("cv")) });
        QVERIFY(!notifier->toolCheckRequired());
        QTRY_VERIFY(notifier->snapshot());
        // The second "check" is the gate falling, and it comes before "fresh": the gate is lowered
        // before the load begins.
        QCOMPARE(script.calls, (QStringList { "persisted", "check", "check", "fresh" }));
    }

    void aCompletedCheckReplacesOnlyTheTools()
    {
        Script script;
        auto notifier = loaded(script);
        // The gate can also be raised while a snapshot is there, and the snapshot stays.
        notifier->requestToolCheck();
        QVERIFY(notifier->toolCheckRequired());
        notifier->completeToolCheck({ tool(QStringLiteral("cv")), tool(QStringLiteral("brew")) });
        QVERIFY(!notifier->toolCheckRequired());
        const Snapshot& snapshot = *notifier->snapshot();
        QCOMPARE(snapshot.workspaceRoot(), QStringLiteral("fresh-1"));
        QCOMPARE(snapshot.projects().size(), 1);
        // The loaded snapshot had only "git". The two checked tools replace that list and are not
        // added to it, as that would make three.
        QCOMPARE(snapshot.tools().size(), 2);
        QCOMPARE(snapshot.tools().first().executable(), QStringLiteral("cv"));
        // Neither a loader nor the workspace agent hears of it.
        QCOMPARE(script.calls, (QStringList { "check", "check" }));
    }

    // Without a snapshot each combination becomes a full, visible load, because there is nothing
    // to reuse or to refresh. With one, refreshToolsOnly comes before reuseTools.
    void restartPicksItsKind_data()
    {
        QTest::addColumn<bool>("withSnapshot");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("refreshToolsOnly");
        QTest::addColumn<bool>("reuseTools");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("quietFlag");

        QTest::newRow("full, visible") << true << false << false << false << "fresh" << true << false;
        QTest::newRow("full, quiet") << true << true << false << false << "fresh" << true << true;
        QTest::newRow("projects, visible") << true << false << false << true << "reuse fresh-1" << true << false;
        // The only combination that leaves isRefreshing() off: quiet, reusing tools, with a
        // snapshot to take them from. A quiet full load still reports that it is refreshing.
        QTest::newRow("projects, silent") << true << true << false << true << "reuse fresh-1" << false << true;
        QTest::newRow("tools only, visible") << true << false << true << false << "tools fresh-1" << true << false;
        // Both options are set, and the tool refresh wins over the reload of projects.
        QTest::newRow("tools only, quiet") << true << true << true << true << "tools fresh-1" << true << true;
        QTest::newRow("tools only without snapshot") << false << true << true << false << "fresh" << true << true;
        QTest::newRow("silent without snapshot") << false << true << false << true << "fresh" << true << true;
    }
    void restartPicksItsKind()
    {
        QFETCH(bool, withSnapshot);
        QFETCH(bool, quiet);
        QFETCH(bool, refreshToolsOnly);
        QFETCH(bool, reuseTools);
        QFETCH(QString, call);
        QFETCH(bool, refreshing);
        QFETCH(bool, quietFlag);

        Script script;
        std::shared_ptr<WorkspaceSnapshotNotifier> notifier;
        if (withSnapshot) {
            notifier = loaded(script);
        } else {
            // A failed start is the way to a started notifier without a snapshot. The failure is
            // taken away again below so that the restart itself succeeds.
            script.failure = QStringLiteral("offline");
            notifier = loaded(script);
            QVERIFY(notifier->loadError());
            script.failure.reset();
        }
        script.hold();
        // Set by position, so the order must stay that of the struct: quiet, refreshToolsOnly,
        // reuseTools. The task is kept because the flags can be checked only while the reload is
        // held.
        QCoro::Task<> reload = notifier->restart({ quiet, refreshToolsOnly, reuseTools });
        // Not polled: restart() has to reach the source and set its flags before it first waits.
        QCOMPARE(script.calls, QStringList { call });
        QCOMPARE(notifier->isRefreshing(), refreshing);
        QCOMPARE(notifier->isQuietRefresh(), quietFlag);
        script.release();
        awaitTask(std::move(reload));
        QVERIFY(!notifier->isRefreshing());
        QVERIFY(!notifier->isQuietRefresh());
        QVERIFY(!notifier->loadError());
        // The first word of the call is also the beginning of the new root: "reuse fresh-1" gives
        // "reuse", which fits "reuse-2".
        QVERIFY(notifier->snapshot()->workspaceRoot().startsWith(call.section(QLatin1Char(' '), 0, 0)));
    }

    void aFailedReloadKeepsTheSnapshotUntilTheNextSuccess()
    {
        Script script;
        auto notifier = loaded(script);
        script.failure = QStringLiteral("Backend nicht erreichbar.");
        // The failure does not come out of the awaited task. The notifier catches it and keeps it
        // as its load error.
        awaitTask(notifier->restart({}));
        QCOMPARE(notifier->snapshot()->workspaceRoot(), QStringLiteral("fresh-1"));
        QVERIFY(notifier->loadError());
        QCOMPARE(core::describeException(notifier->loadError()), QStringLiteral("Backend nicht erreichbar."));

        // A snapshot handed in leaves the error; the next load clears it.
        notifier->applySnapshot(Snapshot(QStringLiteral("applied"), {}, {}));
        QVERIFY(notifier->loadError());
        script.failure.reset();
        // A quiet reload clears the error just as a visible one would.
        awaitTask(notifier->restart({ .quiet = true }));
        QVERIFY(!notifier->loadError());
    }

    void onlyAppliedSnapshotsReachTheWorkspaceAgent()
    {
        Script script;
        auto notifier = loaded(script);
        awaitTask(notifier->restart({ .quiet = true, .reuseTools = true }));
        notifier->applySnapshot(Snapshot(QStringLiteral("applied"), {}, {}));
        QCOMPARE(notifier->snapshot()->workspaceRoot(), QStringLiteral("applied"));
        // The reload comes first and has no "agent" entry after it. Only applySnapshot() hands its
        // snapshot over.
        QCOMPARE(script.calls, (QStringList { "reuse fresh-1", "agent applied" }));

        // An agent that refuses changes nothing.
        Script refusing;
        refusing.agentRefuses = true;
        auto other = notifierOn(refusing);
        QSignalSpy changed(other.get(), &WorkspaceSnapshotNotifier::changed);
        // This notifier was never started, yet it takes the snapshot. The exception from the
        // hand-over must not escape, and it must not cost the stored snapshot or its notice.
        other->applySnapshot(Snapshot(QStringLiteral("kept"), {}, {}));
        QCOMPARE(other->snapshot()->workspaceRoot(), QStringLiteral("kept"));
        QCOMPARE(changed.count(), 1);
    }

    void afterDisposeAReloadStillStoresButNobodyHears()
    {
        Script script;
        auto notifier = loaded(script);
        QSignalSpy changed(notifier.get(), &WorkspaceSnapshotNotifier::changed);
        script.hold();
        QCoro::Task<> reload = notifier->restart({});
        // Counted after the reload has begun, so the notice of its beginning is included and only
        // later ones would show.
        const int before = changed.count();
        std::weak_ptr<WorkspaceSnapshotNotifier> weak = notifier;
        WorkspaceSnapshotNotifier* raw = notifier.get();
        raw->dispose();
        // Drops the last reference outside the running reload.
        notifier.reset();
        // The running reload keeps it alive and stores its result.
        QVERIFY(!weak.expired());
        script.release();
        awaitTask(std::move(reload));
        QCOMPARE(changed.count(), before);
        // Once the reload has ended, its own reference must be gone too, or the notifier would
        // stay alive for good.
        QVERIFY(weak.expired());

        // A disposed notifier's first load drops its result.
        Script other;
        other.hold();
        other.persisted = true;
        auto starting = notifierOn(other);
        starting->ensureStarted();
        // Answers the question about stored statuses and holds the load, so that dispose() falls
        // in the middle of the load.
        other.releaseAndHold();
        QTRY_VERIFY(starting->isInitialLoading());
        starting->dispose();
        other.release();
        // The loading flag is still lowered after dispose, although the result is not stored.
        QTRY_VERIFY(!starting->isInitialLoading());
        QVERIFY(!starting->snapshot());
    }

    void loadsBegunBeforeAnOrganizationChangeStoreNothing()
    {
        Script script;
        auto notifier = loaded(script);
        script.hold();
        QCoro::Task<> stale = notifier->restart({ .quiet = true, .reuseTools = true });
        // The session moves on while the reload is held. The reload began for org-a and p1, and
        // its answer no longer belongs to what the session holds.
        script.context = { QStringLiteral("org-b"), { QStringLiteral("p2") } };
        notifier->applySnapshot(Snapshot(QStringLiteral("new organization"), {}, {}));
        script.release();
        awaitTask(std::move(stale));
        // The held reload did answer, with "reuse-2", but that must not replace the snapshot
        // applied in the meantime.
        QCOMPARE(notifier->snapshot()->workspaceRoot(), QStringLiteral("new organization"));
        // The flag has to fall even when the result is dropped, or the notifier would seem to be
        // loading for ever.
        QVERIFY(!notifier->isQuietRefresh());
        // Loads begun afterwards store as usual.
        awaitTask(notifier->restart({}));
        QVERIFY(notifier->snapshot()->workspaceRoot().startsWith(QStringLiteral("fresh")));
        // The context is stored along with the snapshot and is the one the session held for this
        // load.
        QCOMPARE(notifier->snapshotContext(), std::optional(script.context));

        // A snapshot built for a context the session no longer holds is
        // not taken.
        const ui::SnapshotContext old { QStringLiteral("org-a"), { QStringLiteral("p1") } };
        // The caller learns of the refusal from the return value, and the current snapshot stays
        // as it is.
        QVERIFY(!notifier->applySnapshot(Snapshot(QStringLiteral("late"), {}, {}), old));
        QVERIFY(notifier->snapshot()->workspaceRoot().startsWith(QStringLiteral("fresh")));
    }

    // The first load stores its snapshot only while the session still holds
    // the organization it began for; the switch that ended meanwhile brings
    // its own, and the load's failure is not shown either.
    void theInitialLoadDropsWhatAnOrganizationChangeOvertook_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("its snapshot") << false;
        QTest::newRow("its failure") << true;
    }
    void theInitialLoadDropsWhatAnOrganizationChangeOvertook()
    {
        QFETCH(bool, fails);
        Script script;
        script.hold();
        auto notifier = notifierOn(script);
        notifier->ensureStarted();
        // The answer about stored statuses goes through. The load then waits at a new gate, so the
        // change of context below falls within it.
        script.releaseAndHold();
        QTRY_VERIFY(notifier->isInitialLoading());
        script.context = { QStringLiteral("org-b"), { QStringLiteral("p2") } };
        // Still in time although the load has begun, because the script looks at the failure only
        // after the gate.
        if (fails)
            script.failure = QStringLiteral("offline");
        script.release();
        QTRY_VERIFY(!notifier->isInitialLoading());
        QVERIFY(!notifier->snapshot());
        // Both rows end alike: not loading, no snapshot and no error, which leaves the place free
        // for what the switch brings.
        QVERIFY(!notifier->loadError());
    }

    // Tool refreshes put only what they changed into the snapshot of the
    // moment, whatever happened to it meanwhile.
    void toolChangesGoIntoTheCurrentSnapshot()
    {
        Script script;
        auto notifier = loaded(script);
        // The list from before the switch, as a tool refresh that began back then would know it.
        const QList<workspace::DeveloperToolStatus> before = notifier->snapshot()->tools();
        notifier->applySnapshot(
            Snapshot(QStringLiteral("new organization"), before, { project(QStringLiteral("p9")) }));
        QList<workspace::DeveloperToolStatus> after = before;
        after.append(tool(QStringLiteral("docker")));
        // Only the difference between the two lists is applied, here the added "docker". The
        // snapshot of the moment goes from one tool to two and keeps its root and projects.
        notifier->applyToolChanges(before, after);
        QCOMPARE(notifier->snapshot()->workspaceRoot(), QStringLiteral("new organization"));
        QCOMPARE(notifier->snapshot()->projects().first().id(), QStringLiteral("p9"));
        QCOMPARE(notifier->snapshot()->tools().size(), before.size() + 1);
        QVERIFY(script.calls.contains(QStringLiteral("agent new organization")));

        // A tools-only reload that ends after a switch keeps the new
        // projects too.
        script.hold();
        // Begins from the snapshot with p9, which the script will hand back together with the
        // tools.
        QCoro::Task<> tools = notifier->restart({ .quiet = true, .refreshToolsOnly = true });
        script.context = { QStringLiteral("org-b"), { QStringLiteral("p2") } };
        notifier->applySnapshot(Snapshot(QStringLiteral("switched"), before, { project(QStringLiteral("p2")) }));
        script.release();
        awaitTask(std::move(tools));
        // The answer itself has the root "tools-2" and the project p9. Storing it whole would undo
        // the switch, so only tool changes may be taken from it.
        QCOMPARE(notifier->snapshot()->workspaceRoot(), QStringLiteral("switched"));
        QCOMPARE(notifier->snapshot()->projects().first().id(), QStringLiteral("p2"));
    }
};

CORVANE_TEST_MAIN(TestWorkspaceSnapshotNotifier)
#include "tst_workspace_snapshot_notifier.moc"
