// Waiting for a child's end, and stopping a child and everything it
// started: the late kill signal goes only to what is provably still ours.

#include "daemon_on_reused_group_id.h"
#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/process/child_process.h"
#include "workspace/process/process_tree.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::DaemonOnReusedGroupId;
using corvane::testing::FakeToolKit;

Q_DECLARE_METATYPE(DaemonOnReusedGroupId::Leader)

namespace {

// A child of prepareChildProcess() (it leads a group of its own) running the
// bash code.
ChildProcessHandle startBash(const FakeToolKit& kit, const QString& code)
{
    ChildProcessHandle process = createChildProcess(kit.processContext());
    const QStringList arguments { QStringLiteral("-c"), code };
    if (!awaitTask(startChildProcess(*process, QStringLiteral("/bin/bash"), arguments)))
        qFatal("bash did not start");
    return process;
}

qint64 readPid(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

class TestProcessTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The child ends in the turn of the event loop in which the wait's limit
    // passes (the loop was busy while both happened). The wait tells that
    // the child ended, and leaves no call behind that would later run into
    // its finished coroutine while the process object lives on (as a
    // foreground program's does after its wait).
    void aWaitWhoseLimitPassesAsTheChildEndsLeavesNothingBehind()
    {
        FakeToolKit kit;
        ChildProcessHandle child = startBash(kit, QStringLiteral("exec /bin/sleep 30"));
        const auto id = static_cast<pid_t>(child->processId());
        constexpr std::chrono::milliseconds limit(1);
        QCoro::Task<bool> wait = awaitProcessEnd(*child, limit);

        QCOMPARE(::kill(id, SIGKILL), 0);
        siginfo_t info {};
        int waited = 0;
        do
            waited = ::waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOWAIT);
        while (waited != 0 && errno == EINTR);
        QVERIFY(waited == 0 || errno == ECHILD); // ECHILD: Qt reaped it already
        std::this_thread::sleep_for(limit * 20);

        QVERIFY(awaitTask(std::move(wait)));
        QCOMPARE(child->state(), QProcess::NotRunning);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // A child that ignores the termination signal is killed, with its group,
    // once the grace has passed.
    void lateKillStopsAChildThatStaysOn()
    {
        FakeToolKit kit;
        ChildProcessHandle child
            = startBash(kit, QStringLiteral("trap '' TERM\necho up\nwhile :; do /bin/sleep 0.05; done"));
        QTRY_VERIFY(child->canReadLine());
        killProcessTree(child.get(), std::chrono::milliseconds(100));
        QVERIFY(awaitTask(awaitProcessEnd(*child, std::chrono::seconds(5))));
        QCOMPARE(exitCodeOf(*child), 128 + SIGKILL);
    }

    // Our child has ended, but a grandchild of its group ignored the
    // termination signal: nobody else can hold that id, the group is still
    // ours, and the late kill reaches it.
    void lateKillReachesWhatIsLeftOfOurGroup()
    {
        FakeToolKit kit;
        const QString pidFile = kit.temporaryFolder() + QStringLiteral("/grandchild");
        ChildProcessHandle child = startBash(kit,
            QStringLiteral("( trap '' TERM; echo $BASHPID > '%1'; while :; do /bin/sleep 0.05; done ) &\nwait")
                .arg(pidFile));
        QTRY_VERIFY(readPid(pidFile) > 0);
        const qint64 grandchild = readPid(pidFile);
        std::optional<OwnedGroupMembers> members = terminateProcessTree(child.get());
        QVERIFY(members);
        QVERIFY(awaitTask(awaitProcessEnd(*child, std::chrono::seconds(5))));
        QVERIFY(FakeToolKit::processIsAlive(grandchild));

        QVERIFY(killWhatIsLeft(*members));
        QTRY_VERIFY(!FakeToolKit::processIsAlive(grandchild));
    }

    // Our child ends in its grace, with all of its group, and the group's id
    // is given to another program's group: to a process that leads it, or
    // to one that started a daemon in it and ended (a daemon's double fork:
    // no process has the id, but the group has members). The late kill
    // leaves the other program alone. The rows need a process-id namespace
    // of their own, to give the id out.
    void lateKillSparesAGroupIdGivenOutAgain_data()
    {
        QTest::addColumn<DaemonOnReusedGroupId::Leader>("leader");
        QTest::newRow("its id given to another program's group leader") << DaemonOnReusedGroupId::Leader::isTheDaemon;
        QTest::newRow("its group's id given to a daemon") << DaemonOnReusedGroupId::Leader::ends;
    }
    void lateKillSparesAGroupIdGivenOutAgain()
    {
        QFETCH(DaemonOnReusedGroupId::Leader, leader);
        if (!DaemonOnReusedGroupId::canGiveOutIds())
            QSKIP("needs a process-id namespace of its own (tst_process_tree_own_pid_namespace)");
        FakeToolKit kit;
        ChildProcessHandle child = startBash(kit, QStringLiteral("exec /bin/sleep 30"));
        const qint64 group = child->processId();
        std::optional<OwnedGroupMembers> members = terminateProcessTree(child.get());
        QVERIFY(members);
        QVERIFY(awaitTask(awaitProcessEnd(*child, std::chrono::seconds(5))));
        const DaemonOnReusedGroupId other(kit, group, leader);

        QVERIFY(!killWhatIsLeft(*members));
        QCOMPARE(other.signalsSoFar(), QStringList());
    }
};

CORVANE_TEST_MAIN(TestProcessTree)
#include "tst_process_tree.moc"
