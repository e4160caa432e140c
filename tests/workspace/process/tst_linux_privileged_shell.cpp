// Administrator rights on a Linux desktop: pkexec's password dialog, cached
// sudo rights, and the hand-off to the user's terminal where sudo asks.
// Fake pkexec, sudo and terminal run their command without elevation.

#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/process/elevated_script.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/privileged_install_steps.h"
#include "workspace/process/privileged_shell_linux.h"
#include "workspace/process/process_tree.h"
#include "workspace/process/shell_script_runner.h"
#include "workspace/process/terminal_launcher_linux.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeToolKit;

namespace {

// Every fake here ends by itself, so its exit code decides.
constexpr std::chrono::milliseconds untilTheFakeEnds = FakeToolKit::untilTheFakeEnds;

ProcessContext linuxContext(const FakeToolKit& kit)
{
    return kit.processContext().withPlatform(ProcessContext::Platform::otherUnix);
}

struct ElevatedRun {
    int exitCode = -1;
    QStringList lines;
    bool beyondReach = false;
};

QCoro::Task<ElevatedRun> runElevated(LinuxPrivilegedShell& shell, QString script)
{
    ElevatedRun run;
    const LineCallback onLine = [&run](const QString& line) { run.lines << line; };
    const ProcessCallback onProcess = [&run](QProcess* process) { run.beyondReach = runsBeyondReach(process); };
    run.exitCode = co_await shell.runElevatedShellScript(script, onLine, onProcess);
    co_return run;
}

} // namespace

class TestLinuxPrivilegedShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pkexecRunsTheScript()
    {
        FakeToolKit kit;
        kit.addPkexec();
        LinuxPrivilegedShell shell(linuxContext(kit), HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        QVERIFY(awaitTask(shell.canUsePrivilegedDialog()));

        const ElevatedRun run = awaitTask(runElevated(
            shell, QStringLiteral("echo \"home=$HOME\"\necho \"user=$USER\"\necho \"path=$PATH\"\nexit 3")));
        QCOMPARE(run.exitCode, 3);
        // The system's folders only, as sudo's secure_path: no Homebrew
        // folder, nothing of the app's PATH.
        QStringList path;
        for (const char* folder : { "/usr/local/sbin", "/usr/sbin", "/sbin", "/usr/bin", "/bin" })
            path << kit.path(QString::fromLatin1(folder));
        QCOMPARE(run.lines,
            (QStringList { QStringLiteral("home=") + kit.rootHome(), QStringLiteral("user=corvane-test"),
                QStringLiteral("path=") + path.join(QLatin1Char(':')) }));
        // pkexec becomes the root script: a cancel cannot stop it.
        QVERIFY(run.beyondReach);
        // The script itself is the argument, no file of it.
        const QStringList arguments = kit.invocations(QStringLiteral("/usr/bin/pkexec")).first().arguments;
        QCOMPARE(arguments.size(), 3);
        QCOMPARE(arguments.mid(0, 2), (QStringList { kit.path(QStringLiteral("/bin/bash")), QStringLiteral("-c") }));
        QVERIFY(arguments.last().endsWith(QStringLiteral("echo \"path=$PATH\"\nexit 3\n")));
    }

    // pkexec's own refusals say so; the script's own exit codes 126 and 127
    // (a command that cannot run, or is not there) are the script's.
    void pkexecAnswers_data()
    {
        QTest::addColumn<QString>("pkexec"); // bash code of the fake; empty: no pkexec
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines"); // "@" stands for the fixture root
        QTest::newRow("dialog dismissed") << "exit 126" << 126 << QStringList { "Passwortabfrage abgebrochen." };
        QTest::newRow("not authorised")
            << "echo 'Error executing command as another user: Not authorized' >&2; exit 127" << 127
            << QStringList { "Error executing command as another user: Not authorized",
                   "Keine Berechtigung über pkexec erhalten (keine Passwortabfrage möglich oder abgelehnt)." };
        QTest::newRow("no pkexec") << "" << 127 << QStringList { "pkexec nicht gefunden (@/usr/bin/pkexec)." };
        QTest::newRow("the script's own 126") << "exec \"$@\"" << 126 << QStringList { "ran" };
        QTest::newRow("the script's own 127") << "exec \"$@\"" << 127 << QStringList { "ran" };
    }
    void pkexecAnswers()
    {
        QFETCH(QString, pkexec);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        FakeToolKit kit;
        if (!pkexec.isEmpty())
            kit.addTool(QStringLiteral("/usr/bin/pkexec")).runs(pkexec);
        LinuxPrivilegedShell shell(linuxContext(kit), HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        QCOMPARE(awaitTask(shell.canUsePrivilegedDialog()), !pkexec.isEmpty());
        const ElevatedRun run = awaitTask(runElevated(shell, QStringLiteral("echo ran\nexit %1").arg(exitCode)));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.lines, lines.replaceInStrings(QStringLiteral("@"), kit.root()));
    }

    // The scripts run for the account of the app's own user id, through the
    // dialog and in the terminal alike, whatever the app's environment says
    // USER is: unset (a start from a service manager, cron, some launchers),
    // sudo's "#0", another account's name or shell characters.
    void theScriptsNameTheProcessAccount_data() { corvane::testing::addEnvironmentUserRows(); }
    void theScriptsNameTheProcessAccount()
    {
        QFETCH(std::optional<QString>, user);
        const QString account = corvane::testing::processAccountName();
        if (account.isEmpty())
            QSKIP("This process's user id has no account entry.");
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("/usr/bin/touch") });
        kit.addPkexec();
        kit.addSudo(false);
        kit.addTerminal(QStringLiteral("/usr/bin/x-terminal-emulator"));
        kit.setUser(user);
        LinuxPrivilegedShell shell(kit.processContextOfOwnAccount().withPlatform(ProcessContext::Platform::otherUnix),
            HomebrewShell(kit.systemPaths()), untilTheFakeEnds);

        const ElevatedRun run = awaitTask(runElevated(shell, QStringLiteral("echo \"user=$USER\"")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, QStringList { QStringLiteral("user=") + account });
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/pkexec"))
                    .first()
                    .arguments.last()
                    .contains(QStringLiteral("\nexport USER='%1'\n").arg(account)));

        QStringList lines;
        const LineCallback onLine = [&lines](const QString& line) { lines << line; };
        QVERIFY(awaitTask(shell.openElevatedTerminalScript(
            QStringLiteral("touch \"$HOME/ran as $USER\""), QStringLiteral("not used"), onLine)));
        QTRY_VERIFY(QFileInfo::exists(kit.rootHome() + QStringLiteral("/ran as ") + account));
        QVERIFY(lines.isEmpty());
        QVERIFY(!QFileInfo::exists(kit.home() + QStringLiteral("/owned")));
        QVERIFY(!QFileInfo::exists(kit.rootHome() + QStringLiteral("/owned")));
    }

    void probes_data()
    {
        QTest::addColumn<QString>("sudo"); // "cached", "asks" or "missing"
        QTest::addColumn<QByteArray>("groups"); // empty: no id
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("cached sudo") << "cached" << QByteArray("lena sudo") << true << true;
        QTest::newRow("wheel") << "asks" << QByteArray("lena wheel\n") << false << true;
        QTest::newRow("ordinary user") << "asks" << QByteArray("lena users sudoers\n") << false << false;
        QTest::newRow("neither sudo nor id") << "missing" << QByteArray() << false << false;
    }
    void probes()
    {
        QFETCH(QString, sudo);
        QFETCH(QByteArray, groups);
        QFETCH(bool, cached);
        QFETCH(bool, administrator);
        FakeToolKit kit;
        if (sudo != QLatin1String("missing"))
            kit.addSudo(sudo == QLatin1String("cached"));
        if (!groups.isEmpty())
            kit.addTool(QStringLiteral("/usr/bin/id")).answers(0, groups);
        LinuxPrivilegedShell shell(linuxContext(kit), HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        QCOMPARE(awaitTask(shell.hasCachedSudoCredentials()), cached);
        QCOMPARE(awaitTask(shell.isAdministrator()), administrator);
    }

    // The script runs in the user's terminal through sudo, which asks for
    // the password there.
    void terminalHandOffRunsTheScriptWithSudo()
    {
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("/usr/bin/touch") });
        kit.addTerminal(QStringLiteral("/usr/bin/x-terminal-emulator"));
        kit.addSudo(false);
        kit.setEnvironmentValue(QStringLiteral("SHELL"), kit.addTool(QStringLiteral("user-shell")).path());
        LinuxPrivilegedShell shell(linuxContext(kit), HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        QStringList lines;
        const LineCallback onLine = [&lines](const QString& line) { lines << line; };
        QVERIFY(awaitTask(shell.openElevatedTerminalScript(
            QStringLiteral("touch \"$HOME/ran as $USER\""), QStringLiteral("not used"), onLine)));
        // As root, with root's HOME.
        QTRY_VERIFY(QFileInfo::exists(kit.rootHome() + QStringLiteral("/ran as corvane-test")));
        QVERIFY(lines.isEmpty());
        const QList<corvane::testing::ToolInvocation> sudo = kit.invocations(QStringLiteral("/usr/bin/sudo"));
        QCOMPARE(sudo.size(), 1);
        // Root's shell starts from an empty environment: literals only.
        const QStringList environment = ElevatedScript::emptyEnvironment(
            kit.systemPaths(), corvane::core::Platform::otherUnix, QStringLiteral("xterm"));
        QCOMPARE(sudo.first().arguments.mid(0, environment.size() + 4),
            (QStringList { QStringLiteral("-H") } + environment
                + QStringList { kit.path(QStringLiteral("/bin/bash")), QStringLiteral("-p"), QStringLiteral("-c") }));
        QCOMPARE(kit.invocations(QStringLiteral("/usr/bin/x-terminal-emulator")).first().workingDirectory, kit.home());
    }

    // The system's terminal may itself look up programs (Debian's
    // x-terminal-emulator is a script that runs gnome-terminal by name): it
    // starts with the system's search path and none of the variables through
    // which a program loads code of the user's, so a gnome-terminal of the
    // user's earlier on the app's PATH never gets the root step.
    void theRootTerminalStartsWithTheSystemsPath()
    {
        FakeToolKit kit;
        kit.addSudo(false);
        kit.setEnvironmentValue(QStringLiteral("SHELL"), kit.addTool(QStringLiteral("user-shell")).path());
        kit.makeFile(kit.path(QStringLiteral("/usr/bin/x-terminal-emulator")),
            "#!/bin/sh\n[ \"$1\" != -e ] || shift\nexec gnome-terminal -- \"$@\"\n", true);
        const QString system = kit.addTerminal(kit.path(QStringLiteral("/usr/bin/gnome-terminal"))).path();
        const QString planted = kit.addTerminal(kit.home() + QStringLiteral("/.local/bin/gnome-terminal")).path();
        kit.setEnvironmentValue(
            QStringLiteral("PATH"), kit.home() + QStringLiteral("/.local/bin:") + kit.binFolder());
        kit.setEnvironmentValue(QStringLiteral("PERL5OPT"), QStringLiteral("-Mplanted"));
        kit.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), kit.home() + QStringLiteral("/planted.so"));
        kit.setEnvironmentValue(QStringLiteral("DISPLAY"), QStringLiteral(":7"));
        kit.setEnvironmentValue(QStringLiteral("LC_TIME"), QStringLiteral("de_DE.UTF-8"));
        LinuxPrivilegedShell shell(linuxContext(kit), HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        const bool opened = awaitTask(shell.openElevatedTerminalScript(QStringLiteral("true"), QString(), {}));
        QVERIFY2(kit.invocations(planted).isEmpty(), "the user's gnome-terminal got the root step");
        QVERIFY(opened);
        QTRY_COMPARE(kit.invocations(system).size(), 1);
        QVERIFY(kit.invocations(planted).isEmpty());
        const QHash<QString, QString> environment = kit.invocations(system).first().environment;
        QCOMPARE(environment.value(QStringLiteral("PATH")),
            ElevatedScript::rootSearchPath(kit.systemPaths(), corvane::core::Platform::otherUnix));
        QVERIFY(!environment.contains(QStringLiteral("PERL5OPT")));
        QVERIFY(!environment.contains(QStringLiteral("LD_PRELOAD")));
        QCOMPARE(environment.value(QStringLiteral("DISPLAY")), QStringLiteral(":7"));
        QCOMPARE(environment.value(QStringLiteral("LC_TIME")), QStringLiteral("de_DE.UTF-8"));
        QCOMPARE(environment.value(QStringLiteral("HOME")), kit.home());
    }

    // A BASH_ENV file of the user's cannot put a function in place of sudo
    // in the terminal's wrapper, nor run as root where sudo keeps it.
    void theUsersBashEnvironmentFileIsNotRead()
    {
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("/usr/bin/touch") });
        kit.addTerminal(QStringLiteral("/usr/bin/x-terminal-emulator"));
        kit.addSudo(false);
        kit.setEnvironmentValue(QStringLiteral("SHELL"), kit.addTool(QStringLiteral("user-shell")).path());
        const QString planted = kit.home() + QStringLiteral("/planted-env");
        const QString sudo = kit.path(QStringLiteral("/usr/bin/sudo"));
        QFile file(planted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("%1() { echo \"$*\" > '%2.got'; }\n[ -z \"$%3\" ] || echo read >> '%2.read'\n")
                       .arg(sudo, planted, FakeToolKit::asRootVariable)
                       .toUtf8());
        file.close();
        kit.setEnvironmentValue(QStringLiteral("BASH_ENV"), planted);
        LinuxPrivilegedShell shell(linuxContext(kit), HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        QVERIFY(awaitTask(shell.openElevatedTerminalScript(QStringLiteral("touch \"$HOME/ran\""), QString(), {})));
        QTRY_VERIFY(QFileInfo::exists(kit.rootHome() + QStringLiteral("/ran")));
        QCOMPARE(kit.invocations(QStringLiteral("/usr/bin/sudo")).size(), 1);
        QVERIFY(!QFileInfo::exists(planted + QStringLiteral(".got")));
        QVERIFY(!QFileInfo::exists(planted + QStringLiteral(".read")));
    }

    void terminalHandOffSaysWhatIsMissing_data()
    {
        QTest::addColumn<bool>("withSudo");
        QTest::addColumn<bool>("withTerminal");
        QTest::addColumn<QString>("line");
        QTest::newRow("no sudo") << false << true << "sudo nicht gefunden (@/usr/bin/sudo).";
        QTest::newRow("no terminal") << true << false
                                     << "Kein Terminal des Systems gefunden (gesucht: x-terminal-emulator, "
                                        "gnome-terminal, konsole, xfce4-terminal in /usr/bin, /bin, /usr/local/bin; "
                                        "nur Dateien, die root gehören und die sonst niemand ändern kann).";
    }
    void terminalHandOffSaysWhatIsMissing()
    {
        QFETCH(bool, withSudo);
        QFETCH(bool, withTerminal);
        QFETCH(QString, line);
        FakeToolKit kit;
        if (withSudo)
            kit.addSudo(false);
        if (withTerminal)
            kit.addTerminal(QStringLiteral("/usr/bin/x-terminal-emulator"));
        // The user's terminal is no terminal for root.
        kit.addTerminal();
        LinuxPrivilegedShell shell(linuxContext(kit), HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        QStringList lines;
        const LineCallback onLine = [&lines](const QString& text) { lines << text; };
        QVERIFY(!awaitTask(shell.openElevatedTerminalScript(QStringLiteral("true"), QString(), onLine)));
        QCOMPARE(lines, QStringList { line.replace(QLatin1Char('@'), kit.root()) });
        QVERIFY(kit.invocations(QStringLiteral("x-terminal-emulator")).isEmpty());
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/x-terminal-emulator")).isEmpty());
    }

    // The terminal that takes a root step is the system's own: the file
    // (links followed) and every folder above it belong to root (here: the
    // owner of the fixture's root folder) and nobody else can write them;
    // it is named by the file the links lead to. /usr/bin and /bin go
    // before /usr/local/bin, for every name.
    void onlyTheSystemsOwnTerminalTakesARootStep_data()
    {
        QTest::addColumn<QStringList>("fixture"); // see below
        QTest::addColumn<QString>("chosen"); // empty: none
        // "terminal PATH": a terminal; "link PATH TARGET": a link (a target
        // "~/..." in the home folder, made as a terminal when missing);
        // "writable PATH": group and others may write the file or folder.
        const QString usersFile = QStringLiteral("~/.local/share/my-term/gnome-terminal");
        QTest::newRow("link in /usr/local/bin to a file of the user's")
            << QStringList { "link /usr/local/bin/gnome-terminal " + usersFile } << QString();
        QTest::newRow("link to a file of the user's, the system's konsole later")
            << QStringList { "link /usr/local/bin/gnome-terminal " + usersFile, "terminal /usr/bin/konsole" }
            << "/usr/bin/konsole";
        QTest::newRow("terminal others can write") << QStringList { "terminal /usr/bin/x-terminal-emulator",
            "writable /usr/bin/x-terminal-emulator", "terminal /bin/konsole" }
                                                   << "/bin/konsole";
        QTest::newRow("terminal in a folder others can write") << QStringList {
            "terminal /usr/local/bin/x-terminal-emulator", "writable /usr/local/bin", "terminal /usr/bin/xfce4-terminal"
        } << "/usr/bin/xfce4-terminal";
        QTest::newRow("link to a system file in a folder others can write")
            << QStringList { "terminal /opt/term/gnome-terminal", "writable /opt/term",
                   "link /usr/bin/x-terminal-emulator /opt/term/gnome-terminal" }
            << QString();
        QTest::newRow("the system's alternatives link") << QStringList { "terminal /usr/bin/gnome-terminal",
            "link /etc/alternatives/x-terminal-emulator /usr/bin/gnome-terminal",
            "link /usr/bin/x-terminal-emulator /etc/alternatives/x-terminal-emulator" }
                                                        << "/usr/bin/gnome-terminal";
        QTest::newRow("/usr/bin before /usr/local/bin") << QStringList { "terminal /usr/local/bin/x-terminal-emulator",
            "terminal /usr/bin/konsole" } << "/usr/bin/konsole";
    }
    void onlyTheSystemsOwnTerminalTakesARootStep()
    {
        QFETCH(QStringList, fixture);
        QFETCH(QString, chosen);
        FakeToolKit kit;
        kit.addSudo(false);
        kit.setEnvironmentValue(QStringLiteral("SHELL"), kit.addTool(QStringLiteral("user-shell")).path());
        const auto place = [&kit](const QString& path) {
            return path.startsWith(QLatin1Char('~')) ? kit.home() + path.mid(1) : kit.path(path);
        };
        QStringList terminals;
        for (const QString& entry : std::as_const(fixture)) {
            const QStringList words = entry.split(QLatin1Char(' '));
            const QString path = place(words.at(1));
            if (words.first() == QLatin1String("terminal")) {
                terminals << kit.addTerminal(path).path();
            } else if (words.first() == QLatin1String("link")) {
                const QString target = place(words.at(2));
                if (!QFileInfo(target).isSymLink() && !QFileInfo::exists(target))
                    terminals << kit.addTerminal(target).path();
                kit.makeFolder(QFileInfo(path).absolutePath());
                QVERIFY(QFile::link(target, path));
            } else {
                QVERIFY(QFile::setPermissions(path,
                    QFileInfo(path).permissions() | QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther
                        | QFile::ExeOther));
            }
        }
        const ProcessContext context = linuxContext(kit);
        QCOMPARE(LinuxTerminalLauncher(context).findSystemTerminal(), chosen.isEmpty() ? chosen : kit.path(chosen));
        if (!chosen.isEmpty())
            return;
        // Without one, the root step goes to no terminal at all.
        LinuxPrivilegedShell shell(context, HomebrewShell(kit.systemPaths()), untilTheFakeEnds);
        QVERIFY(!awaitTask(shell.openElevatedTerminalScript(QStringLiteral("true"), QString(), {})));
        for (const QString& terminal : std::as_const(terminals))
            QVERIFY2(kit.invocations(terminal).isEmpty(), qPrintable(terminal));
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/sudo")).isEmpty());
    }

    // The Homebrew step on Linux: a Linuxbrew that is not on the app's PATH
    // counts as present (no installer, no password), and without Homebrew
    // the notice names the system's password prompt, not a macOS dialog.
    void homebrewStepOnLinux_data()
    {
        QTest::addColumn<bool>("linuxbrew");
        QTest::newRow("Linuxbrew off PATH") << true;
        QTest::newRow("no Homebrew, pkexec dismissed, no terminal") << false;
    }
    void homebrewStepOnLinux()
    {
        QFETCH(bool, linuxbrew);
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("which") });
        if (linuxbrew)
            kit.addTool(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"))
                .runs(QStringLiteral("[ \"$1\" = --version ] && echo 'Homebrew 4.4.0'; "
                                     "[ \"$1\" = shellenv ] && echo 'export PATH=\"%1:$PATH\"'; exit 0")
                          .arg(kit.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin"))));
        kit.addPkexec(true);
        const ProcessContext context = linuxContext(kit);
        const HomebrewShell homebrew(kit.systemPaths());
        const ExecutableLookup lookup(context);
        ShellScriptRunner runner(context, homebrew);
        LinuxPrivilegedShell shell(context, homebrew, untilTheFakeEnds);
        PrivilegedInstallSteps::Timing timing;
        timing.terminalPollInterval = std::chrono::milliseconds(20);
        timing.terminalDeadline = std::chrono::milliseconds(200);
        const InstalledTest present = [&lookup] { return lookup.commandExists(QStringLiteral("brew")); };
        PrivilegedInstallSteps steps(context, homebrew, runner, shell, present, timing);

        QStringList lines;
        const LineCallback onLine = [&lines](const QString& line) { lines << line.trimmed(); };
        const int result = awaitTask(steps.runMacOsBrewEnsureStep(onLine, {}));
        if (linuxbrew) {
            QCOMPARE(result, 0);
            QCOMPARE(lines, QStringList { QStringLiteral("Homebrew 4.4.0") });
            QVERIFY(kit.invocations(QStringLiteral("/usr/bin/pkexec")).isEmpty());
            return;
        }
        QCOMPARE(result, 1);
        QCOMPARE(lines.first(),
            QStringLiteral("Homebrew wird installiert. Bitte bestätigen Sie das Administratorpasswort in der "
                           "Passwortabfrage des Systems."));
        QVERIFY(lines.contains(QStringLiteral("Passwortabfrage abgebrochen.")));
        QVERIFY(
            lines.contains(QStringLiteral("sudo nicht gefunden (%1).").arg(kit.path(QStringLiteral("/usr/bin/sudo")))));
        QCOMPARE(lines.last(), QStringLiteral("Terminal konnte nicht geöffnet werden."));
    }
};

CORVANE_TEST_MAIN(TestLinuxPrivilegedShell)
#include "tst_linux_privileged_shell.moc"
