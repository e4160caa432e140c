#include "fake_tool_kit.h"
#include "support/test_environment.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/process_identity.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace corvane::workspace;
using corvane::testing::FakeToolKit;

class TestProcessIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A process's start time and arguments, also for a program whose name
    // holds blanks and parentheses (they stand in /proc's stat line before
    // the fields): its start time lies between those of the processes
    // started before and after it. The start time stays through an exec. A
    // process that is gone has neither.
    void startTimeAndArguments()
    {
        FakeToolKit kit;
        const QString oddName = kit.binFolder() + QStringLiteral("/odd) 1 2 (x");
        QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), oddName));
        kit.addTool(QStringLiteral("then-sleep")).runs(QStringLiteral("exec /bin/sleep \"$@\""));
        const auto startSleep = [&kit](const QString& program) {
            return startDetachedProcess(kit.processContext(), program, { QStringLiteral("30") });
        };
        const qint64 before = startSleep(QStringLiteral("/bin/sleep"));
        const qint64 odd = startSleep(oddName);
        const qint64 execing = startSleep(kit.tool(QStringLiteral("then-sleep")).path());
        const qint64 after = startSleep(QStringLiteral("/bin/sleep"));
        const auto killAll = qScopeGuard([&] {
            for (const qint64 id : { before, odd, execing, after })
                ::kill(static_cast<pid_t>(id), SIGKILL);
        });

        const std::optional<qint64> oddStart = processStartTime(odd);
        QVERIFY(oddStart);
        QVERIFY(*processStartTime(before) <= *oddStart);
        QVERIFY(*oddStart <= *processStartTime(after));
        QTRY_COMPARE(processArguments(odd), std::optional(QStringList { oddName, QStringLiteral("30") }));

        const std::optional<qint64> execingStart = processStartTime(execing);
        QTRY_COMPARE(processArguments(execing), std::optional(QStringList { "/bin/sleep", "30" }));
        QCOMPARE(processStartTime(execing), execingStart);

        ::kill(static_cast<pid_t>(odd), SIGKILL);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(odd));
        QCOMPARE(processArguments(odd), std::nullopt);
        QCOMPARE(processStartTime(0), std::nullopt);
        QCOMPARE(processArguments(-1), std::nullopt);
    }
};

CORVANE_TEST_MAIN(TestProcessIdentity)
#include "tst_process_identity.moc"
