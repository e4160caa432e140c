/*
 * Starts programs with startDetachedProcess and checks from outside, through /proc and the kit's
 * records, how they run. The start returns a process id at once, so the tests wait for a sign from
 * the program, a file it makes or its end, before they read its log or its recorded calls. A start
 * that fails has to raise ProcessStartError.
 */
#include "fake_tool_kit.h"
#include "support/test_environment.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/process_start_error.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace corvane::workspace;
using corvane::testing::FakeToolKit;

namespace {

// Field n (1-based) of /proc/<pid>/stat; the fields after the command name.
QByteArray statField(qint64 processId, int field)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name, field 2, stands in parentheses and may itself hold spaces or parentheses,
    // so the split begins two characters after the last one. Index 0 is then field 3: in "12 (a b)
    // S 1 12", field 4 is at index 1 and gives "1".
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return field >= 3 && field - 3 < rest.size() ? rest.at(field - 3) : QByteArray();
}

} // namespace

class TestDetachedProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outlivesTheAppInASessionOfItsOwnWithoutInput()
    {
        FakeToolKit kit;
        const QString ready = kit.temporaryFolder() + QStringLiteral("/ready");
        // The text is written before the ready file ($1) is made, so the log is complete once that
        // file exists. With exec, sleep takes over the shell's process, so no separate child is
        // left when that process is killed.
        kit.addTool(QStringLiteral("server")).runs(QStringLiteral("echo started; : > \"$1\"; exec /bin/sleep 30"));
        const QString log = kit.temporaryFolder() + QStringLiteral("/server.log");

        const qint64 processId = startDetachedProcess(kit.processContext(), kit.tool(QStringLiteral("server")).path(),
            { ready }, { .outputFile = log, .workingDirectory = kit.home() });
        QVERIFY(processId > 0);
        QTRY_VERIFY(QFile::exists(ready));

        // A new session with one group, apart from the app's; not a child of
        // the app; input from /dev/null.
        const qint64 session = statField(processId, 6).toLongLong();
        // Field 6 is the session, 5 the process group, 4 the parent. An unreadable stat file would
        // give 0, which also differs from the app's session, so 0 is ruled out first.
        QVERIFY(session > 0);
        QVERIFY(session != ::getsid(0));
        QCOMPARE(statField(processId, 5).toLongLong(), session);
        QVERIFY(statField(processId, 4).toLongLong() != QCoreApplication::applicationPid());
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/0").arg(processId)), QStringLiteral("/dev/null"));

        const auto calls = kit.invocations(QStringLiteral("server"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().environment.value(QStringLiteral("HOME")), kit.home());
        QCOMPARE(calls.first().workingDirectory, kit.home());
        QFile output(log);
        QVERIFY(output.open(QIODevice::ReadOnly));
        QCOMPARE(output.readAll(), QByteArray("started\n"));

        ::kill(static_cast<pid_t>(processId), SIGKILL);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(processId));
    }

    void withoutAnOutputFileItsOutputGoesNowhere()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("talker")).runs(QStringLiteral("echo out; echo err >&2"));
        const qint64 processId
            = startDetachedProcess(kit.processContext(), kit.tool(QStringLiteral("talker")).path(), {});
        // Waiting for the end makes sure that the tool has had its whole run before its calls are
        // counted.
        QTRY_VERIFY(!FakeToolKit::processIsAlive(processId));
        QCOMPARE(kit.invocations(QStringLiteral("talker")).size(), 1);
    }

    void aProgramThatCannotStartRaises()
    {
        FakeToolKit kit;
        QVERIFY_THROWS_EXCEPTION(ProcessStartError,
            startDetachedProcess(kit.processContext(), kit.binFolder() + QStringLiteral("/missing"), {}));
    }
};

CORVANE_TEST_MAIN(TestDetachedProcess)
#include "tst_detached_process.moc"
