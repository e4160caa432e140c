#include "fake_tool_kit.h"
#include "support/test_environment.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/process_identity.h"

#include <QFile>
#include <QTcpServer>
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

    // A signal reaches a process only under the start time it was recorded
    // with: another start time (the id given to a later process) is refused
    // and the process runs on; an ended process or no id gets none.
    void signalsOnlyTheProcessWithItsStartTime()
    {
        FakeToolKit kit;
        const qint64 sleeper
            = startDetachedProcess(kit.processContext(), QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
        const auto killSleeper = qScopeGuard([sleeper] { ::kill(static_cast<pid_t>(sleeper), SIGKILL); });
        const std::optional<qint64> start = processStartTime(sleeper);
        QVERIFY(start);

        QVERIFY(!signalProcess(sleeper, *start + 1, SIGKILL));
        QVERIFY(!signalProcess(sleeper, *start - 1, SIGKILL));
        QVERIFY(signalProcess(sleeper, *start, 0));
        QVERIFY(FakeToolKit::processIsAlive(sleeper));

        QVERIFY(signalProcess(sleeper, *start, SIGKILL));
        QTRY_VERIFY(!FakeToolKit::processIsAlive(sleeper));
        QVERIFY(!signalProcess(sleeper, *start, SIGKILL));
        QVERIFY(!signalProcess(0, *start, SIGKILL));
    }

    // Who takes connections to 127.0.0.1 at a port: a listener of this
    // process (of its group, or of another group's view of it), one on every
    // IPv4 address too; an IPv6-only listener takes none of them, and an
    // IPv6 listener on every address is not counted (its table does not say
    // whether it takes IPv4).
    void loopbackListeners_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ourGroup");
        QTest::addColumn<PortListeners>("expected");
        QTest::newRow("nobody") << QString() << true << PortListeners::none;
        QTest::newRow("127.0.0.1, the group's") << "127.0.0.1" << true << PortListeners::group;
        QTest::newRow("127.0.0.1, another group's") << "127.0.0.1" << false << PortListeners::other;
        QTest::newRow("every IPv4 address") << "0.0.0.0" << false << PortListeners::other;
        QTest::newRow("IPv6 only") << "::" << false << PortListeners::none;
    }
    void loopbackListeners()
    {
        QFETCH(QString, address);
        QFETCH(bool, ourGroup);
        QFETCH(PortListeners, expected);
        QTcpServer listener;
        const QHostAddress host
            = address == QStringLiteral("::") ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(address);
        QTcpServer portFinder;
        QVERIFY(portFinder.listen(QHostAddress::LocalHost));
        const quint16 port = portFinder.serverPort();
        portFinder.close();
        if (!address.isEmpty() && !listener.listen(host, port))
            QSKIP("cannot listen there (no IPv6?)");
        QCOMPARE(loopbackPortListeners(ourGroup ? ::getpgrp() : ::getpgrp() + 100000, port), expected);
    }
};

CORVANE_TEST_MAIN(TestProcessIdentity)
#include "tst_process_identity.moc"
