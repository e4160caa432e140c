/*
 * Exercises MacOsPrivilegedShellService, which runs scripts through the administrator dialog,
 * hands commands to the Terminal and probes for sudo and admin rights, with fake programs in place
 * of the system's. The tests get a service from shellFor, and runElevated collects the lines, the
 * exit code and the process callbacks of one elevated run. The recorded osascript and sudo
 * arguments then show how names and commands were quoted, and leftoverElevatedFiles shows whether
 * the run removed its temporary folder. The last test compares two ways of finding Homebrew.
 */
#include "fake_tool_kit.h"
#include "support/test_environment.h"

#include "core/shell_quote.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/mac_os_privileged_shell_service.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace corvane::workspace;
using corvane::testing::FakeToolKit;

namespace {

struct ElevatedRun {
    int exitCode = -1;
    QStringList lines;
    // Whether osascript was still running when the first line came.
    bool firstLineWhileRunning = false;
    int processCallbacks = 0;
};

// The callbacks are named values: GCC 12 destroys a capturing lambda twice
// when it is built inside a co_await call.
QCoro::Task<ElevatedRun> runElevated(MacOsPrivilegedShellService& shell, QString script)
{
    // Both callbacks capture by reference, and run and osascript live in this coroutine's frame
    // until it returns. The QPointer turns null when the service deletes the process, so a late
    // line does not touch a dead object.
    ElevatedRun run;
    QPointer<QProcess> osascript;
    const LineCallback onLine = [&](const QString& line) {
        // Has to come before the append, as the list is empty only for the first line. It stays
        // false if the process callback has not come by then.
        if (run.lines.isEmpty())
            run.firstLineWhileRunning = osascript && osascript->state() == QProcess::Running;
        run.lines << line;
    };
    const ProcessCallback onProcess = [&](QProcess* process) {
        osascript = process;
        ++run.processCallbacks;
    };
    run.exitCode = co_await shell.runElevatedShellScript(script, onLine, onProcess);
    co_return run;
}

QStringList leftoverElevatedFiles()
{
    // Hidden entries are included, and files as well as folders, so nothing with this prefix is
    // overlooked.
    return QDir(QDir::tempPath())
        .entryList({ QStringLiteral("corvane-app-elevated-*") }, QDir::AllEntries | QDir::Hidden);
}

std::unique_ptr<MacOsPrivilegedShellService> shellFor(const FakeToolKit& kit, const ProcessContext& context)
{
    // Taking the context separately lets a test run the service for another account than the kit's
    // default one, which the overload below uses.
    return std::make_unique<MacOsPrivilegedShellService>(
        context, HomebrewShell(kit.systemPaths()), std::chrono::milliseconds(20));
}

std::unique_ptr<MacOsPrivilegedShellService> shellFor(const FakeToolKit& kit)
{
    return shellFor(kit, kit.processContext());
}

} // namespace

class TestPrivilegedShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void elevatedRunStreamsTheScriptsLines()
    {
        FakeToolKit kit;
        kit.addOsascript();
        const auto shell = shellFor(kit);
        // The sleep follows the first three lines and keeps osascript alive while they are
        // delivered. It is called by its full path because the script's PATH names only the kit's
        // folders. The rest tests line handling: the empty line is dropped, the padded one
        // trimmed, and the last one delivered although no line end follows.
        const ElevatedRun run = QCoro::waitFor(runElevated(*shell,
            QStringLiteral("echo \"home=$HOME\"\necho \"user=$USER\"\necho \"path=$PATH\"\n/bin/sleep 0.3\necho\n"
                           "echo '   padded   '\nprintf 'last without line end'")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines,
            QStringList(
                { QStringLiteral("home=") + kit.path(QStringLiteral("/var/root")), QStringLiteral("user=corvane-test"),
                    // The system's folders only: no Homebrew folder, nothing of
                    // the app's PATH.
                    QStringLiteral("path=%1:%2:%3:%4")
                        .arg(kit.path(QStringLiteral("/usr/sbin")), kit.path(QStringLiteral("/sbin")),
                            kit.path(QStringLiteral("/usr/bin")), kit.path(QStringLiteral("/bin"))),
                    QStringLiteral("padded"), QStringLiteral("last without line end") }));
        QVERIFY2(run.firstLineWhileRunning, "lines arrive while the script runs");
        QCOMPARE(run.processCallbacks, 1);

        const auto calls = kit.invocations(QStringLiteral("/usr/bin/osascript"));
        QCOMPARE(calls.size(), 1);
        // Exactly one -e with one statement: the script travels inside this argument and not as
        // the path of a file.
        QCOMPARE(calls.first().arguments.size(), 2);
        QCOMPARE(calls.first().arguments.first(), QStringLiteral("-e"));
        const QString statement = calls.first().arguments.last();
        QVERIFY(statement.startsWith(QStringLiteral("do shell script \"")));
        QVERIFY(statement.endsWith(QStringLiteral("\" user name \"corvane-test\" with administrator privileges")));
        QVERIFY(leftoverElevatedFiles().isEmpty());
    }

    // The script reaches root as an argument; only its log is a file, in a
    // private folder, and the user's own process writes it: root opens no
    // path in a folder the user's processes can change.
    void elevatedFilesArePrivate()
    {
        FakeToolKit kit;
        kit.addOsascript();
        const auto shell = shellFor(kit);
        const QString folders = corvane::core::shellQuote(QDir::tempPath()) + QStringLiteral("/corvane-app-elevated-*");
        // The script itself lists the temporary folder, because the folder exists only while the
        // run lasts.
        const ElevatedRun run = QCoro::waitFor(runElevated(*shell,
            QStringLiteral("for folder in %1; do\n"
                           "  /usr/bin/stat -c 'folder %a %n' \"$folder\"\n"
                           "  for file in \"$folder\"/*; do /usr/bin/stat -c 'file %a' \"$file\"; done\n"
                           "done")
                .arg(folders)));
        QCOMPARE(run.exitCode, 0);
        // One line for the folder and one for its file; a second folder or another file would add
        // a line. Mode 700 keeps other accounts out of the folder, and 600 out of the log.
        QCOMPARE(run.lines.size(), 2);
        const QRegularExpression folder(QStringLiteral("^folder 700 %1/corvane-app-elevated-[A-Za-z0-9]{6}$")
                                            .arg(QRegularExpression::escape(QDir::tempPath())));
        QVERIFY2(folder.match(run.lines.at(0)).hasMatch(), qPrintable(run.lines.at(0)));
        QCOMPARE(run.lines.at(1), QStringLiteral("file 600"));
        const QList<corvane::testing::ToolInvocation> sudo = kit.invocations(QStringLiteral("/usr/bin/sudo"));
        QCOMPARE(sudo.size(), 1);
        // The log's path is the last argument of a command that sudo runs as the user, so the file
        // is opened with the user's rights. -n makes sudo fail instead of asking for a password.
        QCOMPARE(sudo.first().arguments.mid(0, 3),
            (QStringList { QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("corvane-test") }));
        QVERIFY(sudo.first().arguments.last().startsWith(QDir::tempPath() + QStringLiteral("/corvane-app-elevated-")));
        QVERIFY(leftoverElevatedFiles().isEmpty());
    }

    void elevatedScriptStopsAtTheFirstError()
    {
        FakeToolKit kit;
        kit.addOsascript();
        const auto shell = shellFor(kit);
        // "false" ends with 1, and that becomes the result of the whole run; "after" must not be
        // printed.
        const ElevatedRun run = QCoro::waitFor(runElevated(*shell, QStringLiteral("echo before\nfalse\necho after")));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines, QStringList { QStringLiteral("before") });
    }

    void cancelledDialogReportsItsErrorAndCleansUp()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/bin/osascript"))
            .answers(1, {}, "\n0:171: execution error: User canceled. (-128)\n  \n");
        const auto shell = shellFor(kit);
        const ElevatedRun run = QCoro::waitFor(runElevated(*shell, QStringLiteral("echo never")));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines, QStringList { QStringLiteral("0:171: execution error: User canceled. (-128)") });
        QVERIFY(leftoverElevatedFiles().isEmpty());
    }

    // The dialog's script runs for the account of the app's own user id,
    // whatever the app's environment says USER is: unset (a start from
    // launchd, some launchers), sudo's "#0", another account's name or shell
    // characters.
    void theScriptNamesTheProcessAccount_data() { corvane::testing::addEnvironmentUserRows(); }
    void theScriptNamesTheProcessAccount()
    {
        QFETCH(std::optional<QString>, user);
        const QString account = corvane::testing::processAccountName();
        // Without an account entry there is no name to compare with, so the test is skipped rather
        // than failed.
        if (account.isEmpty())
            QSKIP("This process's user id has no account entry.");
        FakeToolKit kit;
        kit.addOsascript();
        kit.setUser(user);
        // Uses the context of the real process account; the kit's default one carries the fixed
        // name corvane-test and would not show where the name comes from.
        const auto shell = shellFor(kit, kit.processContextOfOwnAccount());
        const ElevatedRun run = QCoro::waitFor(runElevated(*shell, QStringLiteral("echo \"$USER\"")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, QStringList { account });
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/osascript"))
                    .first()
                    .arguments.at(1)
                    .contains(QStringLiteral(" user name \"%1\" ").arg(account)));
        // No text from USER may have been run as a command and left this file behind.
        QVERIFY(!QFileInfo::exists(kit.home() + QStringLiteral("/owned")));
    }

    void awkwardUserNameAndHome()
    {
        FakeToolKit kit;
        kit.addOsascript();
        // The name reads o'brien "x" \y $z, so it holds both kinds of quotes, a backslash, a
        // dollar sign and spaces. It passes through an AppleScript string and a shell, and each
        // must give it back unchanged, without expanding $z.
        const QString user = QStringLiteral("o'brien \"x\" \\y $z");
        const QString home = kit.makeFolder(kit.home() + QStringLiteral("/it's \"my\" \\home"));
        kit.setEnvironmentValue(QStringLiteral("HOME"), home);
        const auto shell = shellFor(kit, kit.processContext().withAccountName(user));
        const ElevatedRun run = QCoro::waitFor(runElevated(*shell, QStringLiteral("echo \"$USER\"\necho \"$HOME\"")));
        QCOMPARE(run.exitCode, 0);
        // HOME stays root's.
        QCOMPARE(run.lines, QStringList({ user, kit.path(QStringLiteral("/var/root")) }));
    }

    void terminalHandOff()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/bin/osascript")).answers(0);
        const auto shell = shellFor(kit);
        // In the AppleScript string a double quote becomes \" and a backslash becomes \\, so "a\b"
        // turns into \"a\\b\", while single quotes stay as they are. The first parameter, "the
        // script", does not show up in the call.
        const QString command = QStringLiteral("echo \"a\\b\" 'c'");
        QVERIFY(QCoro::waitFor(shell->openElevatedTerminalScript(QStringLiteral("the script"), command, {})));
        QCOMPARE(kit.invocations(QStringLiteral("/usr/bin/osascript")).first().arguments,
            QStringList({ QStringLiteral("-e"),
                QStringLiteral("tell application \"Terminal\" to do script \"echo \\\"a\\\\b\\\" 'c'\""),
                QStringLiteral("-e"), QStringLiteral("tell application \"Terminal\" to activate") }));

        // The same service must now return false, since osascript reports a failure.
        kit.tool(QStringLiteral("/usr/bin/osascript")).answers(1);
        QVERIFY(!QCoro::waitFor(shell->openElevatedTerminalScript(QString(), command, {})));
    }

    // A machine without osascript (or sudo, or id) answers no to every probe
    // and says what is missing; nothing raises.
    void missingProgramsAnswerNo()
    {
        // No tool is added, so each probe meets a path where no program exists.
        FakeToolKit kit;
        const auto shell = shellFor(kit);
        QVERIFY(!QCoro::waitFor(shell->hasCachedSudoCredentials()));
        QVERIFY(!QCoro::waitFor(shell->isAdministrator()));
        QVERIFY(!QCoro::waitFor(shell->canUsePrivilegedDialog()));
        QStringList lines;
        const LineCallback onLine = [&lines](const QString& line) { lines << line; };
        QVERIFY(!QCoro::waitFor(shell->openElevatedTerminalScript(QString(), QStringLiteral("true"), onLine)));
        QCOMPARE(lines,
            QStringList {
                QStringLiteral("osascript nicht gefunden (%1).").arg(kit.path(QStringLiteral("/usr/bin/osascript"))) });
    }

    void manualHomebrewInstallAsksTheTerminal()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/bin/osascript")).answers(0);
        const auto shell = shellFor(kit);
        QVERIFY(QCoro::waitFor(shell->openManualHomebrewInstallTerminal()));
        const QString statement = kit.invocations(QStringLiteral("/usr/bin/osascript")).first().arguments.at(1);
        QVERIFY(statement.contains(HomebrewShell::defaultInstallerUrl()));
        // The download command is itself a single-quoted shell word. A quote inside such a word is
        // written '\'' and the AppleScript string doubles the backslash, so '=https' appears as
        // '\\''=https'\\''.
        QVERIFY(statement.contains(QStringLiteral("--proto '\\\\''=https'\\\\''")));
    }

    void probes_data()
    {
        QTest::addColumn<int>("sudoExit");
        QTest::addColumn<int>("idExit");
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("dialog");
        // In these rows the dialog can be used when either of the two other probes says yes. Here
        // cached credentials suffice, although the user is not in the admin group.
        QTest::newRow("cached sudo") << 0 << 0 << QByteArray("staff") << true << false << true;
        // The double space and the line end show that the output is split into names; "admin" has
        // to match as a whole, as the next row confirms. In the last row the name is printed, but
        // the failing exit code makes it count for nothing.
        QTest::newRow("administrator") << 1 << 0 << QByteArray("staff everyone  admin\n") << false << true << true;
        QTest::newRow("group names that only begin with admin")
            << 1 << 0 << QByteArray("staff admins administrators\n") << false << false << false;
        QTest::newRow("id fails") << 1 << 1 << QByteArray("admin") << false << false << false;
    }
    void probes()
    {
        QFETCH(int, sudoExit);
        QFETCH(int, idExit);
        QFETCH(QByteArray, groups);
        QFETCH(bool, cached);
        QFETCH(bool, administrator);
        QFETCH(bool, dialog);
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/bin/sudo")).answers(sudoExit);
        kit.addTool(QStringLiteral("/usr/bin/id")).answers(idExit, groups);
        const auto shell = shellFor(kit);
        QCOMPARE(QCoro::waitFor(shell->hasCachedSudoCredentials()), cached);
        QCOMPARE(QCoro::waitFor(shell->isAdministrator()), administrator);
        QCOMPARE(QCoro::waitFor(shell->canUsePrivilegedDialog()), dialog);
        // -v checks the cached credentials without running a command, and -n keeps sudo from
        // prompting, so the probe cannot block.
        QCOMPARE(kit.invocations(QStringLiteral("/usr/bin/sudo")).first().arguments,
            QStringList({ QStringLiteral("-n"), QStringLiteral("-v") }));
        QCOMPARE(
            kit.invocations(QStringLiteral("/usr/bin/id")).first().arguments, QStringList { QStringLiteral("-Gn") });
    }

    // The Homebrew step's own test in its script and the app's lookup (the
    // install gate's) agree on every place Homebrew lives, Linuxbrew's
    // included.
    void homebrewPresence_data()
    {
        QTest::addColumn<QString>("brew"); // "-": none
        QTest::newRow("none") << "-";
        QTest::newRow("on PATH") << "brew";
        QTest::newRow("Linuxbrew, shared") << "/home/linuxbrew/.linuxbrew/bin/brew";
        QTest::newRow("Linuxbrew, per user") << "~/.linuxbrew/bin/brew";
        QTest::newRow("Apple silicon") << "/opt/homebrew/bin/brew";
        QTest::newRow("Intel") << "/usr/local/bin/brew";
    }
    void homebrewPresence()
    {
        QFETCH(QString, brew);
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("which") });
        // The per-user place lies below the kit's home: mid(1) drops the tilde, and
        // "~/.linuxbrew/bin/brew" becomes the home folder plus "/.linuxbrew/bin/brew". The file is
        // made executable.
        if (brew.startsWith(QLatin1Char('~')))
            kit.makeFile(kit.home() + brew.mid(1), "#!/bin/bash\n", true);
        else if (brew != QLatin1String("-"))
            kit.addTool(brew);
        const bool present = brew != QLatin1String("-");
        QProcess bash;
        bash.setProcessEnvironment(kit.environment());
        // The test is shell text, so a real bash evaluates it in the kit's environment; exit code
        // 0 means present. The lookup below has to come to the same answer.
        bash.start(QStringLiteral("/bin/bash"),
            { QStringLiteral("-c"), HomebrewShell(kit.systemPaths()).installedTest(kit.home()) });
        QVERIFY(bash.waitForFinished());
        QCOMPARE(bash.exitCode() == 0, present);
        // The temporary ExecutableLookup lives until the end of the full expression, and waitFor
        // finishes the task before that.
        QCOMPARE(QCoro::waitFor(ExecutableLookup(kit.processContext()).commandExists(QStringLiteral("brew"))), present);
    }
};

CORVANE_TEST_MAIN(TestPrivilegedShell)
#include "tst_privileged_shell.moc"
