/*
 * Runs the macOS install steps that need elevated rights (a general dialog-then-Terminal run,
 * Docker Desktop and Homebrew) against fake command line programs. A test fills a FakeToolKit with
 * the programs it needs, builds a Steps on it and drives one of the coroutine helpers to its end
 * with QCoro::waitFor. The helper hands back a StepRun with the exit code and the printed lines,
 * and the kit's record of program calls shows which route was taken. For the general run, a marker
 * file stands for the installed tool: the step counts the install as done once that file exists.
 * The programs' answers must be set before the run starts, because the step reads them while it
 * runs.
 */
#include "core/shell_quote.h"
#include "fake_tool_kit.h"
#include "support/test_environment.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/mac_os_privileged_shell_service.h"
#include "workspace/process/privileged_install_steps.h"
#include "workspace/process/process_tree.h"
#include "workspace/process/shell_script_runner.h"

#include <QFileInfo>
#include <QtTest>

#include <csignal>

using namespace corvane::workspace;
using corvane::core::shellQuote;
using corvane::testing::FakeToolKit;

namespace {

// These texts are passed into the step and come back through its line callback. As each one
// differs, the order of the collected lines shows which stages ran: dialog, fallback, waiting,
// timeout.
const QString dialogNotice = QStringLiteral("dialog notice");
const QString waitingNotice = QStringLiteral("waiting notice");
const QString fallbackNotice = QStringLiteral("fallback notice");
const QString timeoutNotice = QStringLiteral("timeout notice");
// Unlike the notices above, this text is not handed in by the test: runDocker passes no notices,
// so it must equal the step's own wording letter for letter.
const QString dockerDialogNotice = QStringLiteral(
    "Docker Desktop wird installiert. Bitte bestätigen Sie das Administratorpasswort im macOS-Dialog.");

// The components of the steps, wired to a kit.
class Steps {
public:
    // The wait for an install in the Terminal ends at the deadline: long
    // unless the deadline is what a test looks at.
    explicit Steps(const FakeToolKit& kit, std::chrono::milliseconds terminalDeadline = std::chrono::minutes(10))
        : m_lookup(kit.processContext())
        , m_runner(kit.processContext(), HomebrewShell(kit.systemPaths()))
        , m_shell(kit.processContext(), HomebrewShell(kit.systemPaths()), std::chrono::milliseconds(20))
        , m_steps(
              kit.processContext(), HomebrewShell(kit.systemPaths()), m_runner, m_shell,
              [this] { return m_lookup.commandExists(QStringLiteral("brew")); }, timing(terminalDeadline))
    {
    }

    const PrivilegedInstallSteps& steps() const { return m_steps; }

    // Static, because the constructor calls it in the initializer list while m_steps is still
    // being built, so it may not depend on any member.
    static PrivilegedInstallSteps::Timing timing(std::chrono::milliseconds terminalDeadline)
    {
        PrivilegedInstallSteps::Timing timing;
        timing.terminalPollInterval = std::chrono::milliseconds(50);
        timing.terminalDeadline = terminalDeadline;
        // A limit as short as one interval keeps the tests in which Docker does not answer down to
        // about a second per wait.
        timing.docker.limit = std::chrono::seconds(1);
        timing.docker.interval = std::chrono::seconds(1);
        return timing;
    }

private:
    // Members are initialized in the order they are declared here, whatever the initializer list
    // says. m_steps is built from m_runner and m_shell, and its lambda reads m_lookup through
    // this, so it has to stay last and the object must stay where it was created.
    ExecutableLookup m_lookup;
    ShellScriptRunner m_runner;
    MacOsPrivilegedShellService m_shell;
    PrivilegedInstallSteps m_steps;
};

// The -1 marks a run whose result was never assigned; the tests expect 0, 1 or 128 plus a signal
// number, so it cannot pass for a real outcome.
struct StepRun {
    int result = -1;
    QStringList lines;
};

// Takes the path by value so that the coroutine frame owns it. With a reference, the task could
// outlive the string it reads.
QCoro::Task<bool> markerExists(QString path)
{
    co_return QFileInfo::exists(path);
}

// The callbacks are named values: GCC 12 destroys a capturing lambda twice
// when it is built inside a co_await call.
QCoro::Task<StepRun> runFallback(const PrivilegedInstallSteps& steps, QString script, QString marker)
{
    // run lives in the coroutine frame, so the reference that onLine captures stays valid across
    // the co_await below. Lines are trimmed before they are stored, so the expected texts carry no
    // line ends or indentation.
    StepRun run;
    const InstalledTest installed = [marker] { return markerExists(marker); };
    const LineCallback onLine = [&run](const QString& line) { run.lines << line.trimmed(); };
    const QString terminalCommand = QStringLiteral("terminal command");
    // The empty braces pass no process callback; cancelAtOnce is the variant that needs one. steps
    // is held by reference, so the caller has to keep its Steps alive until the task ends, which
    // waiting for it in the same scope ensures.
    run.result = co_await steps.runMacOsPrivilegedWithTerminalFallback(
        dialogNotice, script, installed, onLine, {}, waitingNotice, fallbackNotice, terminalCommand, timeoutNotice);
    co_return run;
}

// Stops the elevated run as soon as it started, as a cancelled session does.
QCoro::Task<StepRun> cancelAtOnce(const PrivilegedInstallSteps& steps, QString marker)
{
    StepRun run;
    const InstalledTest installed = [marker] { return markerExists(marker); };
    const LineCallback onLine = [&run](const QString& line) { run.lines << line.trimmed(); };
    // The step hands over the process it started, and killing its whole tree from inside the
    // callback ends the run before the dialog could be answered.
    const ProcessCallback onProcess = [](QProcess* process) { killProcessTree(process); };
    const QString script = QStringLiteral("echo never");
    const QString terminalCommand = QStringLiteral("terminal command");
    run.result = co_await steps.runMacOsPrivilegedWithTerminalFallback(dialogNotice, script, installed, onLine,
        onProcess, waitingNotice, fallbackNotice, terminalCommand, timeoutNotice);
    co_return run;
}

QCoro::Task<StepRun> runDocker(const PrivilegedInstallSteps& steps)
{
    StepRun run;
    const LineCallback onLine = [&run](const QString& line) { run.lines << line.trimmed(); };
    run.result = co_await steps.runMacOsDockerInstallStep(onLine, {});
    co_return run;
}

QCoro::Task<StepRun> runBrew(const PrivilegedInstallSteps& steps)
{
    StepRun run;
    const LineCallback onLine = [&run](const QString& line) { run.lines << line.trimmed(); };
    run.result = co_await steps.runMacOsBrewEnsureStep(onLine, {});
    co_return run;
}

// A fake curl that writes the given installer to its --output file and ends
// with the given exit code (a cut download leaves part of a script).
QString curlWriting(const QString& installer, int exitCode)
{
    // The loop looks at each argument in turn: for "--output /tmp/x" it sees --output in $1, takes
    // /tmp/x from $2 and shifts on. The file is written before the exit, so a failing code still
    // leaves it behind. The second arg() also scans the text that the first one inserted, so the
    // installer must not contain place markers such as %1; %s is none.
    return QStringLiteral("out=\"\"\nwhile [[ $# -gt 0 ]]; do [[ \"$1\" == --output ]] && out=\"$2\"; shift; done\n"
                          "printf '%s\\n' %1 > \"$out\"\nexit %2")
        .arg(shellQuote(installer))
        .arg(exitCode);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data fills the table
// for the slot of the same name. Every test makes its own kit, so no row sees the files or calls
// of another.
class TestPrivilegedInstallSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void terminalFallback_data()
    {
        // sudoExit, groups, dialogInstalls, terminalExit and terminalInstalls set up the fake
        // machine; result and lines are what the step must give back. A row lists the complete
        // output in order, so a notice too many fails as surely as one too few.
        QTest::addColumn<int>("sudoExit");
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<bool>("dialogInstalls");
        QTest::addColumn<int>("terminalExit");
        QTest::addColumn<bool>("terminalInstalls");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("lines");

        // This is the text that the fake dialog prints when it is cancelled. The step passes it on
        // as an ordinary line between the dialog notice and the fallback notice.
        const QString canceled = QStringLiteral("0:42: execution error: User canceled. (-128)");
        const QString detected = QStringLiteral("Installation im Terminal abgeschlossen erkannt.");
        QTest::newRow("cached sudo: the script runs as the user, no dialog")
            << 0 << QByteArray("admin") << false << 0 << false << 0 << QStringList { QStringLiteral("script ran") };
        QTest::newRow("dialog succeeds") << 1 << QByteArray("admin") << true << 0 << false << 0
                                         << QStringList { dialogNotice, QStringLiteral("script ran") };
        QTest::newRow("dialog cancelled, Terminal installs")
            << 1 << QByteArray("admin") << false << 0 << true << 0
            << QStringList { dialogNotice, canceled, fallbackNotice, waitingNotice, detected };
        QTest::newRow("no administrator: straight to the Terminal")
            << 1 << QByteArray("staff") << false << 0 << true << 0
            << QStringList { fallbackNotice, waitingNotice, detected };
        QTest::newRow("Terminal cannot be asked")
            << 1 << QByteArray("staff") << false << 1 << false << 1
            << QStringList { fallbackNotice, QStringLiteral("Terminal konnte nicht geöffnet werden.") };
        // The Terminal accepts the command (exit 0) but the marker never appears, so the wait runs
        // into the deadline and the step reports 1. The row above differs in that the Terminal
        // refuses, which ends the step before the waiting notice.
        QTest::newRow("Terminal install not done in time")
            << 1 << QByteArray("admin") << false << 0 << false << 1
            << QStringList { dialogNotice, canceled, fallbackNotice, waitingNotice, timeoutNotice };
    }
    void terminalFallback()
    {
        QFETCH(int, sudoExit);
        QFETCH(QByteArray, groups);
        QFETCH(bool, dialogInstalls);
        QFETCH(int, terminalExit);
        QFETCH(bool, terminalInstalls);
        QFETCH(int, result);
        QFETCH(QStringList, lines);

        FakeToolKit kit;
        const QString marker = kit.temporaryFolder() + QStringLiteral("/installed");
        kit.addSudo(sudoExit == 0);
        kit.addTool(QStringLiteral("/usr/bin/id")).answers(0, groups);
        // The dialog runs the script (which marks the tool present) or is
        // cancelled; the Terminal accepts the command and, after a while,
        // the tool appears.
        kit.addOsascript(dialogInstalls ? FakeToolKit::Dialog::runsWithoutElevation : FakeToolKit::Dialog::cancelled,
            QStringLiteral("if %1; then (/bin/sleep 0.1; : > %2) & fi\nexit %3")
                .arg(terminalInstalls ? QStringLiteral("true") : QStringLiteral("false"), shellQuote(marker))
                .arg(terminalExit));
        // Where the Terminal installs, the wait ends when the tool appears;
        // the deadline is the subject only where it never does.
        const bool timesOut = lines.contains(timeoutNotice);
        // The fake Terminal creates the marker from a background shell after 0.1 s, so osascript
        // returns first and the step has to poll for it. With a poll every 50 ms, the 800 ms
        // deadline leaves room for about 16 looks before it gives up.
        const Steps steps(kit, timesOut ? std::chrono::milliseconds(800) : std::chrono::minutes(10));

        // The script both prints a line and creates the marker, so "script ran" in the output
        // proves that it was executed, by sudo's cached route or by the dialog.
        const StepRun run = QCoro::waitFor(
            runFallback(steps.steps(), QStringLiteral("echo 'script ran'\n: > %1").arg(shellQuote(marker)), marker));
        QCOMPARE(run.lines, lines);
        QCOMPARE(run.result, result);
        // With cached credentials osascript must not be called at all. The Terminal statement is
        // checked only where the fallback was reached and the Terminal accepted it; last() skips
        // the call of the cancelled dialog that came before it.
        if (sudoExit == 0) {
            QVERIFY(kit.invocations(QStringLiteral("/usr/bin/osascript")).isEmpty());
        } else if (!lines.contains(QStringLiteral("Terminal konnte nicht geöffnet werden.")) && terminalExit == 0
            && run.lines.contains(fallbackNotice)) {
            QCOMPARE(kit.invocations(QStringLiteral("/usr/bin/osascript")).last().arguments.at(1),
                QStringLiteral("tell application \"Terminal\" to do script \"terminal command\""));
        }
    }

    void cancelledDialogOpensNoTerminal()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/bin/sudo")).answers(1);
        kit.addTool(QStringLiteral("/usr/bin/id")).answers(0, "admin\n");
        // The long delay keeps the dialog open, so the kill meets a running process. If the fake
        // ended by itself, its exit code would send the step on to the Terminal instead.
        kit.addTool(QStringLiteral("/usr/bin/osascript")).delayedBy(std::chrono::seconds(30));
        const Steps steps(kit);
        const QString marker = kit.temporaryFolder() + QStringLiteral("/installed");
        const StepRun run = QCoro::waitFor(cancelAtOnce(steps.steps(), marker));
        // A process ended by a signal is reported the way a shell does it: 128 + 15 = 143 for
        // SIGTERM. That sets a cancelled session apart from a dialog the user declined, which ends
        // with a plain failure and does fall back to the Terminal.
        QCOMPARE(run.result, 128 + SIGTERM);
        QCOMPARE(run.lines, QStringList { dialogNotice });
        for (const auto& call : kit.invocations(QStringLiteral("/usr/bin/osascript")))
            QVERIFY(!call.arguments.join(QLatin1Char(' ')).contains(QStringLiteral("application \"Terminal\"")));
    }

    void toolPresentAtStartRunsNothing()
    {
        FakeToolKit kit;
        // The marker exists before the run, so the installed test answers yes at the start. The
        // step then returns 0 without a single program call, not even the probes with sudo or id.
        const QString marker = kit.makeFile(kit.temporaryFolder() + QStringLiteral("/installed"));
        const Steps steps(kit);
        const StepRun run = QCoro::waitFor(runFallback(steps.steps(), QStringLiteral("echo never"), marker));
        QCOMPARE(run.result, 0);
        QVERIFY(run.lines.isEmpty());
        QVERIFY(kit.allInvocations().isEmpty());
    }

    void dockerReadyEndsAtOnce()
    {
        FakeToolKit kit;
        // Success of "docker info" means that the engine answers, and the step then needs just the
        // version line. No app folder is set up, so readiness does not depend on one.
        kit.addTool(QStringLiteral("docker"))
            .answersTo({ QStringLiteral("info") }, 0)
            .answersTo({ QStringLiteral("--version") }, 0, "Docker version 27.0.3\n");
        const Steps steps(kit);
        const StepRun run = QCoro::waitFor(runDocker(steps.steps()));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.lines,
            QStringList({ QStringLiteral("Docker Desktop ist bereit"), QStringLiteral("Docker version 27.0.3") }));
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/osascript")).isEmpty());
    }

    void dockerInstalledButNotAnsweringIsNoInstall()
    {
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("sleep") });
        // The app folder makes Docker count as installed while its command line tool keeps
        // failing. The step must then start the app and wait, and report 1 rather than install it
        // a second time.
        kit.makeFolder(QStringLiteral("/Applications/Docker.app"));
        kit.addTool(QStringLiteral("docker")).answers(1);
        kit.addTool(QStringLiteral("open"));
        // Added so that a call would succeed and be recorded; the check at the end expects none.
        kit.addTool(QStringLiteral("/usr/bin/osascript"));
        const Steps steps(kit);
        const StepRun run = QCoro::waitFor(runDocker(steps.steps()));
        QCOMPARE(run.result, 1);
        QCOMPARE(run.lines.first(), QStringLiteral("Starte Docker Desktop..."));
        // Only the first line and the last two are compared, so the number of progress lines
        // during the wait is left open.
        QCOMPARE(run.lines.mid(run.lines.size() - 2),
            QStringList({ QStringLiteral("Docker Desktop wurde gestartet, antwortet aber noch nicht."),
                QStringLiteral("Bitte Initialisierung im Docker-Desktop-Fenster abschließen und erneut versuchen.") }));
        QCOMPARE(kit.invocations(QStringLiteral("open")).first().arguments,
            QStringList({ QStringLiteral("-gja"), QStringLiteral("Docker") }));
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/osascript")).isEmpty());
    }

    // Root removes Docker's old links and completions below the two
    // Homebrew prefixes of macOS only, whatever the user's brew names as its
    // prefix: a brew that prints another folder has root delete nothing
    // there.
    void dockerMissingIsInstalledThroughTheDialog_data()
    {
        QTest::addColumn<QString>("printedPrefix");
        QTest::newRow("brew prints its own prefix") << "/opt/homebrew";
        QTest::newRow("brew prints another folder") << "/Library/Elsewhere";
    }
    void dockerMissingIsInstalledThroughTheDialog()
    {
        QFETCH(QString, printedPrefix);
        FakeToolKit kit;
        // As root the script finds its programs in the system's folders.
        kit.linkRealTools({ QStringLiteral("sleep"), QStringLiteral("/bin/mkdir"), QStringLiteral("/bin/rm"),
            QStringLiteral("/usr/bin/env") });
        const QString app = kit.path(QStringLiteral("/Applications/Docker.app"));
        kit.addOsascript();
        // The dialog runs the script as root: Homebrew then runs as the user
        // through sudo.
        kit.addSudo(false);
        // One fake serves two callers: -Gn reports an administrator, which lets the step choose
        // the dialog, and -u answers 0, which tells the script that it runs as root.
        kit.addTool(QStringLiteral("/usr/bin/id"))
            .answersTo({ QStringLiteral("-Gn") }, 0, "staff admin\n")
            .answersTo({ QStringLiteral("-u") }, 0, "0\n");
        kit.addTool(QStringLiteral("open"));
        // The engine answers once Docker Desktop exists.
        kit.addTool(QStringLiteral("docker"))
            .runs(QStringLiteral(
                "[[ -d %1 ]] || exit 1\n[[ \"$1\" == --version ]] && echo 'Docker version 27.0.3'\nexit 0")
                      .arg(shellQuote(app)));
        // The user's Homebrew.
        const QString brew = QStringLiteral("/opt/homebrew/bin/brew");
        // "install --cask docker" creates the app folder, and from then on the docker fake above
        // answers 0 instead of 1. Other calls, such as the uninstalls, end with 1, so the script
        // has to carry on when there is nothing to uninstall.
        kit.addTool(brew).runs(
            QStringLiteral("case \"$*\" in\n"
                           "  '--prefix') echo %1 ;;\n"
                           "  'install --cask docker') /bin/mkdir -p %2; echo 'docker was installed' ;;\n"
                           "  *) exit 1 ;;\n"
                           "esac")
                .arg(shellQuote(kit.path(printedPrefix)), shellQuote(app)));
        // Two files lie below /usr/local and two below /opt/homebrew, and all four must go in both
        // rows. The two below /Library/Elsewhere must stay, even when brew names that folder as
        // its prefix.
        const QStringList removed = { kit.makeFile(QStringLiteral("/usr/local/bin/docker-compose")),
            kit.makeFile(QStringLiteral("/opt/homebrew/bin/docker")),
            kit.makeFile(QStringLiteral("/usr/local/etc/bash_completion.d/docker")),
            kit.makeFile(QStringLiteral("/opt/homebrew/share/zsh/site-functions/_docker")) };
        const QStringList elsewhere = { kit.makeFile(QStringLiteral("/Library/Elsewhere/bin/docker")),
            kit.makeFile(QStringLiteral("/Library/Elsewhere/share/zsh/site-functions/_docker")) };
        const Steps steps(kit);

        const StepRun run = QCoro::waitFor(runDocker(steps.steps()));
        QVERIFY2(run.result == 0, qPrintable(run.lines.join(QLatin1Char('|'))));
        const QStringList expectedInOrder = { QStringLiteral("Docker Desktop muss installiert werden..."),
            dockerDialogNotice, QStringLiteral("Entferne konfliktierende Docker-CLI-Formeln..."),
            QStringLiteral("Installiere Docker Desktop..."), QStringLiteral("docker was installed"),
            QStringLiteral("Warte auf Docker Desktop nach der Installation..."),
            QStringLiteral("Starte Docker Desktop..."), QStringLiteral("Docker-Daemon läuft") };
        // Walks through the output once: a line found at index 2 makes the next search start at 3.
        // Other lines may stand in between, but a wrong order fails. For an absent line indexOf
        // gives -1, which is not greater than at even on the first round.
        qsizetype at = -1;
        for (const QString& line : expectedInOrder) {
            const qsizetype found = run.lines.indexOf(line, at + 1);
            QVERIFY2(found > at, qPrintable(line + QStringLiteral(" in ") + run.lines.join(QLatin1Char('|'))));
            at = found;
        }
        QVERIFY(QFileInfo(kit.path(QStringLiteral("/usr/local/cli-plugins"))).isDir());
        for (const QString& file : elsewhere)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        for (const QString& file : removed)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));

        QStringList brewCalls;
        // Besides the environment that the user's scripts load.
        for (const auto& call : kit.invocations(brew)) {
            if (call.arguments != QStringList { QStringLiteral("shellenv") })
                brewCalls << call.arguments.join(QLatin1Char(' '));
        }
        // Keeps the sudo calls that begin with -u, which are those that run Homebrew as the user;
        // probes begin with -n. Arguments 1 to 3 are the account, -H and the path of env, 4 and 5
        // are left out, and the command starts at 6.
        QStringList asUser;
        for (const auto& call : kit.invocations(QStringLiteral("/usr/bin/sudo"))) {
            if (call.arguments.first() == QLatin1String("-u"))
                asUser << call.arguments.mid(1, 3).join(QLatin1Char(' ')) + QLatin1Char(' ')
                        + call.arguments.mid(6).join(QLatin1Char(' '));
        }
        // One sudo call for each brew call: no brew command went past the switch to the user's
        // account.
        QCOMPARE(asUser.size(), brewCalls.size());
        // env, run as the user, finds brew on the user's search path.
        QCOMPARE(asUser.last(),
            QStringLiteral("corvane-test -H %1 brew install --cask docker")
                .arg(kit.path(QStringLiteral("/usr/bin/env"))));
        for (const auto& call : kit.invocations(brew))
            QVERIFY(!FakeToolKit::ranAsRoot(call));
        // The full list also shows that "--prefix" is not asked, so what brew prints there cannot
        // steer what root deletes. The install comes last, after the old formulas and casks are
        // removed.
        QCOMPARE(brewCalls,
            QStringList({ QStringLiteral("uninstall docker"), QStringLiteral("uninstall docker-compose"),
                QStringLiteral("uninstall docker-completion"), QStringLiteral("uninstall --cask docker --force"),
                QStringLiteral("cleanup"), QStringLiteral("autoremove"), QStringLiteral("install --cask docker") }));
    }

    void dockerInstallFailureEndsTheStep()
    {
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("mkdir"), QStringLiteral("rm") });
        kit.addOsascript();
        kit.addTool(QStringLiteral("/usr/bin/sudo")).answers(1);
        // Without the admin group the step skips the dialog and goes straight to the Terminal, so
        // the first osascript call below is already the Terminal's.
        kit.addTool(QStringLiteral("/usr/bin/id")).answers(0, "staff\n");
        kit.addTool(QStringLiteral("docker")).answers(1);
        const Steps steps(kit);
        // Changes the answer of the osascript added above: the Terminal now refuses the command.
        // The step must end with 1 there and not go on to wait for Docker.
        kit.tool(QStringLiteral("/usr/bin/osascript")).answers(1);

        const StepRun run = QCoro::waitFor(runDocker(steps.steps()));
        QCOMPARE(run.result, 1);
        QCOMPARE(run.lines.last(), QStringLiteral("Terminal konnte nicht geöffnet werden."));
        QVERIFY(!run.lines.contains(QStringLiteral("Warte auf Docker Desktop nach der Installation...")));
        const QString terminal = kit.invocations(QStringLiteral("/usr/bin/osascript")).first().arguments.at(1);
        // The command sits inside an AppleScript string, so the statement ends with the closing
        // quote right after it.
        QVERIFY(terminal.endsWith(QStringLiteral("; brew install --cask docker\"")));
    }

    void homebrewPresentOnlyPrintsItsVersion()
    {
        FakeToolKit kit;
        const QString brewFolder = kit.path(QStringLiteral("/opt/homebrew/bin"));
        // The shellenv answer puts the fake's own folder on PATH, which is how the script can then
        // call brew by name for its version.
        kit.addTool(QStringLiteral("/opt/homebrew/bin/brew"))
            .answersTo(
                { QStringLiteral("shellenv") }, 0, "export PATH=" + shellQuote(brewFolder).toUtf8() + ":\"$PATH\"\n")
            .answersTo({ QStringLiteral("--version") }, 0, "Homebrew 4.3.0\n");
        // A failing curl guards the test twice: a download would neither succeed nor go
        // unrecorded.
        kit.addTool(QStringLiteral("curl")).answers(1);
        const Steps steps(kit);
        const StepRun run = QCoro::waitFor(runBrew(steps.steps()));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.lines, QStringList { QStringLiteral("Homebrew 4.3.0") });
        QVERIFY(kit.invocations(QStringLiteral("curl")).isEmpty());
    }

    void homebrewInstallerRunsOnlyAfterACompleteDownload_data()
    {
        QTest::addColumn<int>("curlExit");
        QTest::addColumn<bool>("installerRuns");
        QTest::newRow("complete download") << 0 << true;
        // The fake curl writes the whole installer in this row too, and only the exit code
        // differs. A step that looked at the file instead of the code would run it and fail the
        // test.
        QTest::newRow("cut download") << 56 << false;
    }
    void homebrewInstallerRunsOnlyAfterACompleteDownload()
    {
        QFETCH(int, curlExit);
        QFETCH(bool, installerRuns);
        FakeToolKit kit;
        kit.linkRealTools(
            { QStringLiteral("mktemp"), QStringLiteral("rm"), QStringLiteral("cat"), QStringLiteral("env") });
        kit.addTool(QStringLiteral("/usr/bin/sudo")).answers(0); // cached: runs as the user
        // With osascript failing, neither the dialog nor the Terminal can help out, so a result of
        // 0 has to come from the run as the user.
        kit.addTool(QStringLiteral("/usr/bin/osascript")).answers(1);
        const QString brew = kit.path(QStringLiteral("/opt/homebrew/bin/brew"));
        // The installer puts a brew in place that knows its environment and
        // its version.
        const QString brewFolder = kit.path(QStringLiteral("/opt/homebrew/bin"));
        // $PATH stands in single quotes inside the script, so brew prints it literally and the
        // shell that evaluates the printed line expands it.
        const QString brewScript
            = QStringLiteral("#!/bin/bash\nif [[ $1 == shellenv ]]; then echo 'export PATH=%1:$PATH'; "
                             "else echo Homebrew 4.3.0; fi\n")
                  .arg(brewFolder);
        // The brew script is quoted once to fit into the installer, and curlWriting quotes the
        // installer again, so each shell removes exactly one layer. All values go into one arg()
        // call, which does not search inserted text for markers. Without the chmod the new brew
        // could not be executed.
        const QString installer = QStringLiteral("echo \"installer ran NONINTERACTIVE=$NONINTERACTIVE\"\n"
                                                 "mkdir -p %1\nprintf '%s' %2 > %3\nchmod +x %3")
                                      .arg(shellQuote(brewFolder), shellQuote(brewScript), shellQuote(brew));
        kit.linkRealTools({ QStringLiteral("mkdir"), QStringLiteral("chmod") });
        kit.addTool(QStringLiteral("curl")).runs(curlWriting(installer, curlExit));
        const Steps steps(kit);

        const StepRun run = QCoro::waitFor(runBrew(steps.steps()));
        const auto curl = kit.invocations(QStringLiteral("curl"));
        QCOMPARE(curl.size(), 1);
        for (const QString& flag :
            { QStringLiteral("--fail"), QStringLiteral("--tlsv1.2"), HomebrewShell::defaultInstallerUrl() })
            QVERIFY(curl.first().arguments.contains(flag));
        // Compared as one joined text, because each value must directly follow its option. The
        // leading = allows https alone, and --proto-redir holds redirects to the same rule.
        QVERIFY(curl.first()
                    .arguments.join(QLatin1Char(' '))
                    .contains(QStringLiteral("--proto =https --proto-redir =https")));
        if (installerRuns) {
            QCOMPARE(run.result, 0);
            QCOMPARE(run.lines,
                QStringList({ QStringLiteral("installer ran NONINTERACTIVE=1"), QStringLiteral("Homebrew 4.3.0") }));
        } else {
            // The installer's output must be absent and the download error present; other lines
            // may come along, so the list is not compared as a whole.
            QCOMPARE(run.result, 1);
            QVERIFY(!run.lines.join(QLatin1Char('\n')).contains(QStringLiteral("installer ran")));
            QVERIFY(run.lines.contains(QStringLiteral("Homebrew-Installer konnte nicht heruntergeladen werden.")));
        }
        // The downloaded file is gone either way.
        QVERIFY(QDir(kit.temporaryFolder()).entryList({ QStringLiteral("corvane-homebrew-install.*") }).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without it the meta-object code is undefined at link time.
CORVANE_TEST_MAIN(TestPrivilegedInstallSteps)
#include "tst_privileged_install_steps.moc"
