// Waiting for a child's end, and stopping a child and everything it
// started: the late kill signal goes only to a group that is still ours.

#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/process/child_process.h"
#include "workspace/process/process_tree.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeToolKit;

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
        const qint64 leader = child->processId();
        const QPointer<QProcess> ours(child.get());
        killProcessGroup(*child, SIGTERM);
        QVERIFY(awaitTask(awaitProcessEnd(*child, std::chrono::seconds(5))));
        QVERIFY(FakeToolKit::processIsAlive(grandchild));

        QVERIFY(killGroupIfStillOurs(leader, ours));
        QTRY_VERIFY(!FakeToolKit::processIsAlive(grandchild));
    }

    // Our child has ended and its id now belongs to another process (here: a
    // process that leads a group of its own stands in for the reused id):
    // the late kill leaves it alone.
    void lateKillSparesAReusedId()
    {
        FakeToolKit kit;
        ChildProcessHandle ended = startBash(kit, QStringLiteral("exit 0"));
        QVERIFY(awaitTask(awaitProcessEnd(*ended, std::chrono::seconds(5))));
        const QPointer<QProcess> ours(ended.get());
        ChildProcessHandle other = startBash(kit, QStringLiteral("while :; do /bin/sleep 0.05; done"));

        QVERIFY(!killGroupIfStillOurs(other->processId(), ours));
        QVERIFY(!awaitTask(awaitProcessEnd(*other, std::chrono::milliseconds(300))));
        killProcessGroup(*other, SIGKILL);
        QVERIFY(awaitTask(awaitProcessEnd(*other, std::chrono::seconds(5))));
    }
};

CORVANE_TEST_MAIN(TestProcessTree)
#include "tst_process_tree.moc"
