/*
 * Runs commands through CommandRunner against planted fake tools and checks both the text it
 * returns and what was really started. Each test first builds a FakeToolKit, then a lookup and a
 * runner from the kit's process context, and waits for the coroutine with QCoro::waitFor. The
 * kit's recorded invocations then show arguments, environment, input and process ids. The kit is
 * declared first so that it outlives the objects built from its context.
 */
#include "core/shell_quote.h"
#include "fake_tool_kit.h"
#include "support/test_environment.h"
#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::FakeToolKit;

class TestCommandRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void output_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("standardOutput");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("trimmed, carriage returns removed")
            << 0 << QByteArray("  tool 1.2.3\r\nsecond line\r\n") << std::optional<QString>("tool 1.2.3\nsecond line");
        // Empty text and no text are different results: exit code 0 without output gives an
        // optional holding an empty string, while the non-zero exit code in the last row gives an
        // empty optional.
        QTest::newRow("no output is the empty text") << 0 << QByteArray() << std::optional<QString>(QString());
        QTest::newRow("only blanks and carriage returns")
            << 0 << QByteArray(" \r\n\r \n") << std::optional<QString>(QString());
        // The byte e9 before a line feed is not valid UTF-8, so the expected text is reached only
        // by reading the bytes as Latin-1.
        QTest::newRow("Latin-1 output") << 0 << QByteArray("caf\xe9\n")
                                        << std::optional<QString>(QString::fromUtf8("café"));
        QTest::newRow("non-zero exit code gives none") << 3 << QByteArray("1.0\n") << std::optional<QString>();
    }
    void output()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, standardOutput);
        QFETCH(std::optional<QString>, expected);
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/opt/homebrew/bin/tool"))
            .answers(exitCode, standardOutput, "errors are not read\n");
        const ExecutableLookup lookup(kit.processContext());
        const CommandRunner runner(lookup, kit.processContext());

        QCOMPARE(QCoro::waitFor(runner.runCommand(QStringLiteral("tool"), { QStringLiteral("--version") })), expected);
        const auto calls = kit.invocations(QStringLiteral("/opt/homebrew/bin/tool"));
        // One call exactly: a retry after the non-zero exit code would show here. A failed check
        // also leaves the test before first() could touch an empty list.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().arguments, QStringList { QStringLiteral("--version") });
    }

    void childRunsWithTheContextsEnvironmentAndNoInput()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/bin/tool")).answers(0, "ok");
        const ExecutableLookup lookup(kit.processContext());
        const CommandRunner runner(lookup, kit.processContext());

        // The fake reads its input to the end: an open input would hold it
        // until the limit.
        QCOMPARE(QCoro::waitFor(runner.runCommand(QStringLiteral("tool"), {})), std::optional<QString>("ok"));
        const auto call = kit.invocations(QStringLiteral("/usr/bin/tool")).first();
        QVERIFY(call.standardInput.isEmpty());
        QCOMPARE(call.environment.value(QStringLiteral("HOME")), kit.home());
        QCOMPARE(call.environment.value(QStringLiteral("PATH")), kit.binFolder());
    }

    void missingToolStartsNothing()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("which")).answers(1);
        const ExecutableLookup lookup(kit.processContext());
        const CommandRunner runner(lookup, kit.processContext());
        QCOMPARE(QCoro::waitFor(runner.runCommand(QStringLiteral("missing"), { QStringLiteral("--version") })),
            std::nullopt);
        // Asking which is allowed, as that is how the lookup searches; a record of any other tool
        // would mean that something was started for a name that was not found.
        for (const auto& call : kit.allInvocations())
            QCOMPARE(call.tool, QStringLiteral("which"));
    }

    void toolThatHangsIsEndedWithWhatItStarted()
    {
        FakeToolKit kit;
        // The tool starts a child of its own and waits for it.
        const QString childFile = kit.temporaryFolder() + QStringLiteral("/child");
        // The shell puts sleep in the background, writes its process id ($!) to the file and then
        // waits, so two processes are alive when the limit strikes.
        kit.addTool(QStringLiteral("/usr/local/bin/hangs"))
            .runs(QStringLiteral("/bin/sleep 30 & echo $! > %1\nwait").arg(corvane::core::shellQuote(childFile)));
        const ExecutableLookup lookup(kit.processContext(std::chrono::milliseconds(500)));
        const CommandRunner runner(lookup, kit.processContext(std::chrono::milliseconds(500)));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QCoro::waitFor(runner.runCommand(QStringLiteral("hangs"), {})), std::nullopt);
        QVERIFY2(clock.elapsed() < 30000, "the limit ends the wait, not the 30 s sleep");

        const auto calls = kit.invocations(QStringLiteral("/usr/local/bin/hangs"));
        QCOMPARE(calls.size(), 1);
        QFile file(childFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 child = file.readAll().trimmed().toLongLong();
        // toLongLong gives 0 for an empty or unreadable number, so this check keeps the last one
        // from asking about process 0.
        QVERIFY(child > 0);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(calls.first().processId));
        QTRY_VERIFY(!FakeToolKit::processIsAlive(child));
    }
};

CORVANE_TEST_MAIN(TestCommandRunner)
#include "tst_command_runner.moc"
