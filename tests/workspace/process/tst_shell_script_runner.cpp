/*
 * Runs small bash scripts through ShellScriptRunner inside a fake tool kit and checks the exit
 * code, the reported lines and the order of the callbacks. Most tests build a runner from the
 * kit's process context and Homebrew paths, then block in QCoro::waitFor on a helper coroutine
 * that gathers the results in a ScriptRun. One helper lets the script finish, the other kills its
 * process tree from the line callback, which needs the process callback to have come first.
 */
#include "core/system_paths.h"
#include "fake_tool_kit.h"
#include "raises_start_error.h"
#include "support/test_environment.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/process_start_error.h"
#include "workspace/process/process_tree.h"
#include "workspace/process/shell_script_runner.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace corvane::workspace;
using corvane::testing::FakeToolKit;
using corvane::testing::raisesStartError;

namespace {

struct ScriptRun {
    // Starts at a value that no test expects, so a result that was never filled in cannot pass for
    // success.
    int exitCode = -1;
    QStringList lines;
    // Filled by runScript alone; runAndCancel leaves it empty.
    QStringList events;
};

// Collects what the runner reports, in order. (The callbacks are named
// values: GCC 12 destroys a capturing lambda twice when it is built inside a
// co_await call.)
QCoro::Task<ScriptRun> runScript(const ShellScriptRunner& runner, QString script)
{
    // Lives in the coroutine frame, so the callbacks may hold references to it across the
    // co_await. The runner is taken by reference and must outlive the task, while the script is
    // taken by value and may be a temporary.
    ScriptRun run;
    const LineCallback onLine = [&run](const QString& line) {
        run.lines << line;
        run.events << QStringLiteral("line");
    };
    const ProcessCallback onProcess = [&run](QProcess*) { run.events << QStringLiteral("process"); };
    run.exitCode = co_await runner.runShellScript(script, onLine, onProcess);
    co_return run;
}

// Stops the script once it printed a line.
QCoro::Task<ScriptRun> runAndCancel(const ShellScriptRunner& runner, QString script)
{
    ScriptRun run;
    // Turns null by itself when the process object is destroyed, so a late line cannot reach a
    // dangling pointer.
    QPointer<QProcess> running;
    const LineCallback onLine = [&](const QString& line) {
        run.lines << line;
        // Called while runShellScript is still being awaited, so the run ends through its normal
        // path and still yields an exit code.
        killProcessTree(running, std::chrono::seconds(5));
    };
    const ProcessCallback onProcess = [&running](QProcess* process) { running = process; };
    run.exitCode = co_await runner.runShellScript(script, onLine, onProcess);
    co_return run;
}

} // namespace

// Q_OBJECT in a .cpp file needs the generated .moc included at the end, or the class will not
// link.
class TestShellScriptRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesOfStandardOutput()
    {
        FakeToolKit kit;
        const ShellScriptRunner runner(kit.processContext(), HomebrewShell(kit.systemPaths()));
        // The doubled backslashes reach printf as escapes, while the single \n before exit is a
        // real line break. "\r\n" counts as one line end and a lone "\r" as another; empty and
        // blank lines are kept. The byte e9 is not valid UTF-8 here, yet must arrive as "é", and
        // "four" must arrive without a line end.
        const ScriptRun run = QCoro::waitFor(
            runScript(runner, QStringLiteral("printf 'one\\r\\ntwo\\rthree\\n\\n  \\ncaf\\xe9\\nfour'\nexit 3")));
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.lines,
            QStringList({ QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QString(),
                QStringLiteral("  "), QString::fromUtf8("café"), QStringLiteral("four") }));
        // runAndCancel depends on this order: without the process it would have nothing to kill at
        // the first line.
        QCOMPARE(run.events.first(), QStringLiteral("process"));
    }

    void linesOfStandardError()
    {
        FakeToolKit kit;
        const ShellScriptRunner runner(kit.processContext(), HomebrewShell(kit.systemPaths()));
        const ScriptRun run = QCoro::waitFor(runScript(runner, QStringLiteral("echo first >&2\nprintf 'second' >&2")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, QStringList({ QStringLiteral("first"), QStringLiteral("second") }));
    }

    void everyLineArrivesWhenTheScriptEndsAtOnce()
    {
        FakeToolKit kit;
        const ShellScriptRunner runner(kit.processContext(), HomebrewShell(kit.systemPaths()));
        const ScriptRun run = QCoro::waitFor(runScript(runner,
            QStringLiteral("for ((i = 1; i <= 3000; i++)); do echo \"line $i\"; echo \"error $i\" >&2; done\n"
                           "printf 'last without line end'")));
        QCOMPARE(run.exitCode, 0);
        // 3000 lines on each of the two streams plus the unterminated last one. How the streams
        // interleave is not checked, as they carry no common order.
        QCOMPARE(run.lines.size(), 6001);
        QCOMPARE(run.lines.count(QStringLiteral("line 3000")), 1);
        QCOMPARE(run.lines.count(QStringLiteral("error 3000")), 1);
        QCOMPARE(run.lines.count(QStringLiteral("last without line end")), 1);
    }

    void scriptHasNoInputToWaitFor()
    {
        FakeToolKit kit;
        const ShellScriptRunner runner(kit.processContext(), HomebrewShell(kit.systemPaths()));
        QElapsedTimer clock;
        clock.start();
        // With input at its end, cat exits without output and read fails, which makes the ||
        // branch print.
        const ScriptRun run
            = QCoro::waitFor(runScript(runner, QStringLiteral("/bin/cat\nread -r answer || echo no-input")));
        QCOMPARE(run.lines, QStringList { QStringLiteral("no-input") });
        // Ended by the end of its input: with an open one it would wait for good.
        QVERIFY(clock.elapsed() < 30000);
    }

    // The first Homebrew whose shellenv answers gives the environment; one
    // whose shellenv fails is passed over, and without any the script runs
    // as it is.
    void homebrewEnvironmentIsLoadedFirst_data()
    {
        QTest::addColumn<bool>("macOsBrew");
        QTest::addColumn<int>("macOsShellenvExit");
        QTest::addColumn<bool>("userLinuxbrew");
        // The text expected in the echoed variable; "home" is a plain marker that the fake brew
        // exports, not a path.
        QTest::addColumn<QString>("prefix");
        QTest::newRow("the macOS Homebrew") << true << 0 << true << QStringLiteral("/opt/homebrew");
        QTest::newRow("one whose shellenv fails, then the user's Linuxbrew")
            << true << 1 << true << QStringLiteral("home");
        QTest::newRow("only the user's Linuxbrew") << false << 0 << true << QStringLiteral("home");
        QTest::newRow("none") << false << 0 << false << QString();
    }

    void homebrewEnvironmentIsLoadedFirst()
    {
        QFETCH(bool, macOsBrew);
        QFETCH(int, macOsShellenvExit);
        QFETCH(bool, userLinuxbrew);
        QFETCH(QString, prefix);
        FakeToolKit kit;
        // The export text is given for exit code 1 too, so the second row shows that a failing
        // shellenv is judged by its status and its output is not evaluated.
        if (macOsBrew)
            kit.addTool(QStringLiteral("/opt/homebrew/bin/brew"))
                .answersTo({ QStringLiteral("shellenv") }, macOsShellenvExit,
                    "export CORVANE_BREW_PREFIX=/opt/homebrew\n");
        if (userLinuxbrew) {
            kit.makeFile(kit.home() + QStringLiteral("/.linuxbrew/bin/brew"),
                "#!/bin/sh\n[ \"$1\" = shellenv ] && echo 'export CORVANE_BREW_PREFIX=home'\n", true);
        }
        const ShellScriptRunner runner(kit.processContext(), HomebrewShell(kit.systemPaths()));
        // "${_corvane_brew-unset}" without a colon gives "unset" for an unset variable but not for
        // an empty one, so it proves the loop variable was removed. With no Homebrew the line is
        // "brew::unset".
        const ScriptRun run = QCoro::waitFor(
            runScript(runner, QStringLiteral("echo \"brew:${CORVANE_BREW_PREFIX:-}:${_corvane_brew-unset}\"")));
        QCOMPARE(run.lines, QStringList { QStringLiteral("brew:") + prefix + QStringLiteral(":unset") });
    }

    void homebrewEnvironmentLineOfTheSystem()
    {
        // The variable first holds the path, then the output of shellenv. An assignment returns
        // the status of its command substitution, so a failure moves on to the next path. $HOME
        // stays unexpanded for the shell to resolve.
        QCOMPARE(HomebrewShell().environmentLine(),
            QStringLiteral("for _corvane_brew in /opt/homebrew/bin/brew /usr/local/bin/brew "
                           "/home/linuxbrew/.linuxbrew/bin/brew \"$HOME/.linuxbrew/bin/brew\"; do "
                           "if [ -x \"$_corvane_brew\" ] && _corvane_brew=\"$(\"$_corvane_brew\" shellenv 2>/dev/null)\"; "
                           "then eval \"$_corvane_brew\"; break; fi; done; unset _corvane_brew"));
    }

    void cancelEndsTheWholeProcessGroup()
    {
        FakeToolKit kit;
        const QString pids = kit.temporaryFolder() + QStringLiteral("/pids");
        const ShellScriptRunner runner(kit.processContext(), HomebrewShell(kit.systemPaths()));
        // A background grandchild and a foreground one; the script itself
        // would run for half a minute.
        const ScriptRun run = QCoro::waitFor(runAndCancel(runner,
            QStringLiteral("/bin/sleep 30 &\necho $! > '%1'\necho started\n/bin/sleep 30\necho not reached")
                .arg(pids)));
        QCOMPARE(run.lines, QStringList { QStringLiteral("started") });
        // The shell convention for death by a signal: 128 + 15 = 143.
        QCOMPARE(run.exitCode, 128 + SIGTERM);

        QFile file(pids);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 background = file.readAll().trimmed().toLongLong();
        // toLongLong gives 0 for unreadable text, which must not be taken for a process id.
        QVERIFY(background > 0);
        // Polled, because the grandchild is not the runner's own child and may vanish slightly
        // after the run has ended.
        QTRY_VERIFY(!FakeToolKit::processIsAlive(background));
    }

    void missingBashRaises()
    {
        QTemporaryDir empty;
        // The system paths are rooted in an empty folder, so no bash can be found there and the
        // start itself has to fail.
        const ShellScriptRunner runner(
            ProcessContext(corvane::core::SystemPaths::under(empty.path())), HomebrewShell());
        QVERIFY(QCoro::waitFor(raisesStartError(runner.runShellScript(QStringLiteral("true"), {}, {}))));
    }
};

CORVANE_TEST_MAIN(TestShellScriptRunner)
#include "tst_shell_script_runner.moc"
