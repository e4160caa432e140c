// Every script that the app runs with administrator rights takes nothing
// that the user's other processes can change: it finds its commands in the
// system's folders only (a program that the user, or any of the user's
// processes, put into a folder the user can write never runs as root), it
// keeps root's own HOME (no configuration file of the user's is read as
// root), it reaches root as an argument (never as a file the user can
// rewrite), and the terminal that takes it is the system's. Each privileged
// job runs here on fakes, through each way the app gets the rights (the
// password dialog, cached sudo rights, sudo in the user's terminal), with a
// stand-in of every command the scripts call planted in the Homebrew folders
// and on the app's PATH. The fake elevation marks what it runs as root and
// gives it root's environment, as pkexec and sudo do; the planted programs
// record their calls.

#include "core/shell_quote.h"
#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/install/install_step_table.h"
#include "workspace/process/elevated_script.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/mac_os_privileged_shell_service.h"
#include "workspace/process/privileged_install_steps.h"
#include "workspace/process/privileged_shell_linux.h"
#include "workspace/process/shell_script_runner.h"

#include <QDir>
#include <QtTest>

#include <memory>

using namespace corvane::workspace;
using corvane::core::shellQuote;
using corvane::testing::awaitTask;
using corvane::testing::FakeToolKit;
using corvane::testing::ToolInvocation;

Q_DECLARE_METATYPE(corvane::testing::FakeToolKit::SudoEnvironment)

namespace {

// The folders of the system, where the real commands lie.
const QStringList systemFolders
    = { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin") };

// Every command name the privileged scripts call (brew, whose presence
// decides whether Homebrew is installed, is the user's own below).
const QStringList plantedNames = { "bash", "sh", "env", "id", "sudo", "getent", "groupadd", "usermod", "gpasswd",
    "systemctl", "apt-get", "dnf", "zypper", "pacman", "mkdir", "rm", "cp", "curl", "mktemp", "cat", "chmod", "timeout",
    "sleep", "open", "xcode-select", "xcodebuild", "tail" };

// The user's processes can write these: the Homebrew folders (Linuxbrew's,
// per user and shared, and macOS's), and the app's own PATH.
QStringList writableFolders(const FakeToolKit& kit, bool macOs)
{
    QStringList folders = { kit.home() + QStringLiteral("/.linuxbrew/bin"),
        kit.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin")), kit.path(QStringLiteral("/opt/homebrew/bin")),
        kit.path(QStringLiteral("/usr/local/bin")), kit.binFolder() };
    // Homebrew on an Intel Mac owns /usr/local/sbin too.
    if (macOs)
        folders << kit.path(QStringLiteral("/usr/local/sbin"));
    return folders;
}

// A planted program: as the user it stands aside (the system's program of
// its name runs instead, so the user's own steps go on as they would); as
// root it only records that it ran.
void plant(FakeToolKit& kit, const QStringList& folders)
{
    QStringList legit;
    for (const QString& folder : systemFolders)
        legit << shellQuote(kit.path(folder));
    for (const QString& folder : folders) {
        for (const QString& name : plantedNames) {
            kit.addTool(folder + QLatin1Char('/') + name)
                .runs(QStringLiteral("[ -n \"${%1:-}\" ] && exit 0\n"
                                     "for fake_dir in %2; do\n"
                                     "  [ -x \"$fake_dir/%3\" ] && exec \"$fake_dir/%3\" \"$@\"\n"
                                     "done\n"
                                     "exit 127")
                          .arg(FakeToolKit::asRootVariable, legit.join(QLatin1Char(' ')), name));
        }
    }
}

// The system's own programs that the jobs need, at their system places.
void addSystemPrograms(FakeToolKit& kit)
{
    kit.linkRealTools({ QStringLiteral("/usr/bin/env"), QStringLiteral("/bin/mkdir"), QStringLiteral("/bin/rm"),
        QStringLiteral("/bin/cp"), QStringLiteral("/bin/cat"), QStringLiteral("/bin/chmod"),
        QStringLiteral("/bin/sleep"), QStringLiteral("/usr/bin/mktemp"), QStringLiteral("/usr/bin/timeout") });
    const QString inGroup = shellQuote(kit.temporaryFolder() + QStringLiteral("/in-group-docker"));
    kit.addTool(QStringLiteral("/usr/bin/id"))
        .runs(QStringLiteral("case \"$1\" in\n"
                             "  -u) if [ -n \"${%1:-}\" ]; then echo 0; else echo 1000; fi ;;\n"
                             "  -un) echo corvane-test ;;\n"
                             "  *) if [ -f %2 ]; then echo 'corvane-test admin docker'; else echo 'corvane-test "
                             "admin'; fi ;;\n"
                             "esac")
                  .arg(FakeToolKit::asRootVariable, inGroup));
    kit.addTool(QStringLiteral("/usr/bin/getent")).answers(2);
    kit.addTool(QStringLiteral("/usr/sbin/groupadd"));
    kit.addTool(QStringLiteral("/usr/sbin/usermod")).runs(QStringLiteral(": > %1").arg(inGroup));
    kit.addTool(QStringLiteral("/usr/bin/gpasswd"));
    const QString active = shellQuote(kit.temporaryFolder() + QStringLiteral("/docker-active"));
    kit.addTool(QStringLiteral("/usr/bin/systemctl"))
        .runs(QStringLiteral("case \"$1\" in\n"
                             "  start) : > %1 ;;\n"
                             "  is-active) [ -f %1 ] ;;\n"
                             "esac")
                  .arg(active));
    kit.addTool(QStringLiteral("/usr/bin/open"));
    kit.addTool(QStringLiteral("/usr/bin/xcode-select")).answers(0, "/Library/Developer/CommandLineTools\n");
    kit.addTool(QStringLiteral("/usr/bin/xcodebuild")).answers(0, "Xcode 26.5\n");
    // Homebrew's installer: it puts brew in place, as the user.
    const QString brew = kit.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"));
    const QString brewFolder = QFileInfo(brew).absolutePath();
    const QString brewScript = QStringLiteral("#!/bin/bash\n"
                                              "if [ \"$1\" = shellenv ]; then echo 'export PATH=%1:\"$PATH\"'; "
                                              "else echo 'Homebrew 4.4.0'; fi\n")
                                   .arg(shellQuote(brewFolder));
    const QString installer = QStringLiteral("/bin/mkdir -p %1\nprintf '%s' %2 > %3\n/bin/chmod +x %3")
                                  .arg(shellQuote(brewFolder), shellQuote(brewScript), shellQuote(brew));
    kit.addTool(QStringLiteral("/usr/bin/curl"))
        .runs(QStringLiteral("out=\"\"\nwhile [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=\"$2\"; shift; done\n"
                             "printf '%s\\n' %1 > \"$out\"")
                  .arg(shellQuote(installer)));
}

// Docker's engine in the state the job wants: it refuses the user, it does
// not run until the service starts, or the package manager installs it.
void addDockerEngine(FakeToolKit& kit, const QString& job, const QString& manager)
{
    const QString active = shellQuote(kit.temporaryFolder() + QStringLiteral("/docker-active"));
    const QString engine = job == QLatin1String("docker access")
        ? QStringLiteral("echo 'permission denied while trying to connect to the Docker daemon socket' >&2; exit 1")
        : QStringLiteral("[ -f %1 ] && exit 0\necho 'Cannot connect to the Docker daemon' >&2; exit 1").arg(active);
    const QString docker = job == QLatin1String("docker install")
        ? kit.temporaryFolder() + QStringLiteral("/package/docker")
        : kit.path(QStringLiteral("/usr/bin/docker"));
    kit.addTool(docker).runs(
        QStringLiteral("if [ \"$1\" = info ]; then %1; fi\necho 'Docker version 26.1.5'").arg(engine));
    if (!manager.isEmpty()) {
        kit.addTool(QStringLiteral("/usr/bin/") + manager)
            .runs(QStringLiteral("case \"$*\" in\n"
                                 "  *install*|-S*) /bin/cp %1 %2 ;;\n"
                                 "esac")
                      .arg(shellQuote(docker), shellQuote(kit.path(QStringLiteral("/usr/bin/docker")))));
    }
}

// The user's Homebrew on macOS (in its own folder, run as the user): Docker
// Desktop's cask and the Xcode tools come through it.
void addUsersHomebrew(FakeToolKit& kit)
{
    const QString folder = kit.path(QStringLiteral("/opt/homebrew/bin"));
    const QString app = shellQuote(kit.path(QStringLiteral("/Applications/Docker.app")));
    kit.addTool(folder + QStringLiteral("/brew"))
        .runs(QStringLiteral("case \"$*\" in\n"
                             "  shellenv) echo 'export PATH=%1:\"$PATH\"' ;;\n"
                             "  --prefix) echo %2 ;;\n"
                             "  'install --cask docker') /bin/mkdir -p %3 ;;\n"
                             "esac\n"
                             "exit 0")
                  .arg(shellQuote(folder), shellQuote(kit.path(QStringLiteral("/opt/homebrew"))), app));
    kit.addTool(folder + QStringLiteral("/xcodes"));
    kit.makeFolder(QStringLiteral("/Applications/Xcode.app/Contents/Developer"));
    // Docker Desktop's CLI answers once the app is there.
    kit.addTool(QStringLiteral("/usr/bin/docker"))
        .runs(QStringLiteral("[ -d %1 ] || exit 1\necho 'Docker version 27.0.3'").arg(app));
}

QCoro::Task<int> runLinuxDocker(const PrivilegedInstallSteps& steps)
{
    co_return co_await steps.runLinuxDockerEngineStep({}, {});
}

QCoro::Task<int> runHomebrew(const PrivilegedInstallSteps& steps)
{
    co_return co_await steps.runMacOsBrewEnsureStep({}, {});
}

QCoro::Task<int> runDockerDesktop(const PrivilegedInstallSteps& steps)
{
    co_return co_await steps.runMacOsDockerInstallStep({}, {});
}

// A script step as the install runner runs it.
QCoro::Task<int> runScriptStep(const ShellScriptRunner& runner, InstallStep step)
{
    if (step.elevates)
        co_return co_await runner.runElevatingScript(step.script, {}, {});
    co_return co_await runner.runShellScript(step.script, {}, {});
}

QCoro::Task<int> runElevated(PrivilegedShell& shell, QString script)
{
    co_return co_await shell.runElevatedShellScript(script, {}, {});
}

QCoro::Task<bool> runInTerminal(PrivilegedShell& shell, QString script)
{
    co_return co_await shell.openElevatedTerminalScript(script, QString(), {});
}

// Root's home folder as the elevation gives it: pkexec's and sudo's, or the
// one the macOS dialog's script names.
bool isRootsHome(const FakeToolKit& kit, const QString& home)
{
    return home == kit.rootHome() || home == kit.path(QStringLiteral("/var/root"));
}

// The variables of the user's environment that point root's programs at
// configuration of the user's: the app's environment holds them, a sudo
// that keeps the caller's environment passes them on.
void addUsersConfigurationVariables(FakeToolKit& kit)
{
    kit.setEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), kit.home() + QStringLiteral("/.config"));
    kit.setEnvironmentValue(QStringLiteral("CURL_HOME"), kit.home());
    kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_GLOBAL"), kit.home() + QStringLiteral("/.gitconfig"));
    kit.setEnvironmentValue(QStringLiteral("PYTHONUSERBASE"), kit.home() + QStringLiteral("/.local"));
    // Libraries, key logs, proxies, locale and message catalogues, host
    // aliases and the start-up code of perl, ruby and node.
    const QString home = kit.home();
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QString>> {
             { "OPENSSL_CONF", home + QStringLiteral("/.config/openssl.cnf") },
             { "OPENSSL_MODULES", home + QStringLiteral("/.local/lib/ossl-modules") },
             { "SSLKEYLOGFILE", home + QStringLiteral("/keylog") },
             { "http_proxy", QStringLiteral("http://127.0.0.1:9") },
             { "https_proxy", QStringLiteral("http://127.0.0.1:9") },
             { "ALL_PROXY", QStringLiteral("socks5://127.0.0.1:9") },
             { "GCONV_PATH", home + QStringLiteral("/.local/lib/gconv") },
             { "HOSTALIASES", home + QStringLiteral("/.hosts") },
             { "LOCPATH", home + QStringLiteral("/.local/share/locale") },
             { "NLSPATH", home + QStringLiteral("/.local/share/nls/%N") },
             { "PERL5LIB", home + QStringLiteral("/perl5") },
             { "RUBYOPT", QStringLiteral("-r") + home + QStringLiteral("/planted.rb") },
             { "NODE_OPTIONS", QStringLiteral("--require ") + home + QStringLiteral("/planted.js") } })
        kit.setEnvironmentValue(QString::fromLatin1(name), value);
}

// The variables a command run as root may have: the literals that start it
// (root's HOME, the root search path, USER, LOGNAME, LANG, TERM), those its
// script sets itself, what bash keeps for every command, and the fakes' mark.
bool isRootLiteral(const QString& name)
{
    static const QStringList literals = { "HOME", "PATH", "USER", "LOGNAME", "LANG", "TERM", "DEBIAN_FRONTEND", "PWD",
        "OLDPWD", "SHLVL", "_", FakeToolKit::asRootVariable, "FAKE_TOOL_STATE" };
    return literals.contains(name);
}

// Why a call as root took something of the user's environment: a HOME that
// is not root's, a variable beyond root's literals, or any variable that
// names a place of the user's (the home or temporary folder; the working
// folders a shell keeps aside). Empty when it took nothing.
QString takenFromTheUser(const FakeToolKit& kit, const ToolInvocation& call)
{
    QStringList taken;
    if (!isRootsHome(kit, call.environment.value(QStringLiteral("HOME"))))
        taken << QStringLiteral("HOME=") + call.environment.value(QStringLiteral("HOME"));
    for (auto entry = call.environment.cbegin(); entry != call.environment.cend(); ++entry) {
        if (entry.key() == QLatin1String("HOME") || entry.key() == QLatin1String("PWD")
            || entry.key() == QLatin1String("OLDPWD"))
            continue;
        if (!isRootLiteral(entry.key()) || entry.value().contains(kit.home())
            || entry.value().contains(kit.temporaryFolder()))
            taken << entry.key() + QLatin1Char('=') + entry.value();
    }
    return taken.join(QLatin1Char(' '));
}

// Arguments of a recorded call that name a file or folder outside the
// system programs given: in the fixture every such path is the user's to
// write.
QStringList namedPaths(const ToolInvocation& call, const QStringList& systemPrograms)
{
    QStringList named;
    for (const QString& argument : call.arguments) {
        if (argument.startsWith(QLatin1Char('/')) && !argument.contains(QLatin1Char('\n'))
            && !systemPrograms.contains(argument))
            named << argument;
    }
    return named;
}

} // namespace

class TestRootScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plantedProgramsNeverRunAsRoot_data()
    {
        QTest::addColumn<bool>("macOs");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("manager"); // the package manager there
        QTest::addColumn<QString>("rights"); // dialog, cached sudo, terminal
        QTest::addColumn<QString>("rootWork"); // a system program that must run as root; empty: none does

        for (const char* rights : { "dialog", "cached sudo", "terminal" }) {
            const QString how = QString::fromLatin1(rights);
            QTest::addRow("Linux, docker group, %s", rights) << false << "docker access"
                                                             << "" << how << "/usr/sbin/usermod";
            QTest::addRow("Linux, docker service, %s", rights) << false << "docker start"
                                                               << "" << how << "/usr/bin/systemctl";
            for (const char* manager : { "apt-get", "dnf", "zypper", "pacman" }) {
                QTest::addRow("Linux, docker engine with %s, %s", manager, rights)
                    << false << "docker install" << QString::fromLatin1(manager) << how
                    << QStringLiteral("/usr/bin/") + QString::fromLatin1(manager);
            }
            // With cached rights Homebrew's installer runs as the user only.
            QTest::addRow("Linux, Homebrew, %s", rights)
                << false << "homebrew"
                << "" << how << (how == QLatin1String("cached sudo") ? QString() : QStringLiteral("/usr/bin/curl"));
        }
        QTest::newRow("macOS, Homebrew, dialog") << true << "homebrew"
                                                 << ""
                                                 << "dialog"
                                                 << "/usr/bin/curl";
        // As root it runs only the links' clean-up and sudo, which runs Homebrew
        // as the user.
        QTest::newRow("macOS, Docker Desktop, dialog") << true << "docker desktop"
                                                       << ""
                                                       << "dialog"
                                                       << "/usr/bin/sudo";
        QTest::newRow("macOS, Xcode, sudo in the user's script") << true << "xcode"
                                                                 << ""
                                                                 << "cached sudo"
                                                                 << "/usr/bin/xcode-select";
    }
    void plantedProgramsNeverRunAsRoot()
    {
        QFETCH(bool, macOs);
        QFETCH(QString, job);
        QFETCH(QString, manager);
        QFETCH(QString, rights);
        QFETCH(QString, rootWork);

        FakeToolKit kit;
        addSystemPrograms(kit);
        const QStringList writable = writableFolders(kit, macOs);
        // The user's PATH: a folder of the user's first, then the system's.
        QStringList path = { kit.binFolder(), kit.home() + QStringLiteral("/.linuxbrew/bin") };
        for (const QString& folder :
            { QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/sbin"),
                QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin") })
            path << kit.path(folder);
        kit.setEnvironmentValue(QStringLiteral("PATH"), path.join(QLatin1Char(':')));
        if (job.startsWith(QLatin1String("docker ")) && !macOs)
            addDockerEngine(kit, job, manager);
        if (macOs && job != QLatin1String("homebrew"))
            addUsersHomebrew(kit);
        // Planted after the system's programs: a planted folder may hold the
        // user's Homebrew, never one of its planted names.
        plant(kit, writable);
        // The user's own Linuxbrew, whose shellenv defines a function under
        // the name of the system's sudo (bash takes a path as a function
        // name): it must not stand in for the root calls of the Docker jobs.
        const QString redefined = kit.temporaryFolder() + QStringLiteral("/redefined-sudo-ran");
        const QString definition = QStringLiteral("%1() { echo \"$*\" >> %2; }")
                                       .arg(kit.path(QStringLiteral("/usr/bin/sudo")), shellQuote(redefined));
        if (!macOs && job.startsWith(QLatin1String("docker "))) {
            kit.addTool(kit.home() + QStringLiteral("/.linuxbrew/bin/brew"))
                .runs(QStringLiteral("[ \"$1\" = shellenv ] && printf '%s\\n' %1\nexit 0").arg(shellQuote(definition)));
        }
        // The same from the user's Homebrew on macOS, where the Xcode step
        // runs brew and then its root calls in one script.
        if (macOs && job == QLatin1String("xcode")) {
            const QString brew = kit.path(QStringLiteral("/opt/homebrew/bin/brew"));
            kit.tool(brew).runs(
                QStringLiteral(
                    "[ \"$1\" = shellenv ] && { printf '%s\\n' %1; echo 'export PATH=%2:\"$PATH\"'; }\nexit 0")
                    .arg(shellQuote(definition), shellQuote(kit.path(QStringLiteral("/opt/homebrew/bin")))));
        }

        // The user's own configuration: nothing run as root sees it, also
        // where sudo keeps the caller's environment.
        addUsersConfigurationVariables(kit);
        kit.addSudo(rights == QLatin1String("cached sudo"));
        if (rights == QLatin1String("dialog"))
            macOs ? kit.addOsascript() : kit.addPkexec();
        if (rights == QLatin1String("terminal")) {
            // The system's terminal, and terminals of the user's ahead of
            // it: one on PATH under the system's name, one named by
            // TERMINAL. They only record.
            kit.addTerminal(QStringLiteral("/usr/bin/x-terminal-emulator"));
            kit.addTool(QStringLiteral("x-terminal-emulator"));
            kit.setEnvironmentValue(
                QStringLiteral("TERMINAL"), kit.addTool(kit.home() + QStringLiteral("/.local/bin/my-terminal")).path());
            kit.setEnvironmentValue(QStringLiteral("SHELL"), kit.addTool(QStringLiteral("user-shell")).path());
        }

        // The app runs in a folder of the user's (its current folder is
        // whatever started it).
        const QString appFolder = QDir::currentPath();
        const auto backToAppFolder = qScopeGuard([&appFolder] { QDir::setCurrent(appFolder); });
        QVERIFY(QDir::setCurrent(kit.home()));

        const ProcessContext context = kit.processContext().withPlatform(
            macOs ? ProcessContext::Platform::macOs : ProcessContext::Platform::otherUnix);
        const HomebrewShell homebrew(kit.systemPaths());
        const ExecutableLookup lookup(context);
        const ShellScriptRunner runner(context, homebrew);
        std::unique_ptr<PrivilegedShell> shell;
        if (macOs)
            shell = std::make_unique<MacOsPrivilegedShellService>(context, homebrew, std::chrono::milliseconds(20));
        else
            shell = std::make_unique<LinuxPrivilegedShell>(context, homebrew, FakeToolKit::untilTheFakeEnds);
        PrivilegedInstallSteps::Timing timing;
        timing.terminalPollInterval = std::chrono::milliseconds(20);
        timing.terminalDeadline = std::chrono::seconds(30);
        const InstalledTest homebrewPresent = [&lookup] { return lookup.commandExists(QStringLiteral("brew")); };
        const PrivilegedInstallSteps steps(context, homebrew, runner, *shell, homebrewPresent, timing);

        int result = -1;
        if (job == QLatin1String("homebrew"))
            result = awaitTask(runHomebrew(steps), std::chrono::seconds(90));
        else if (job == QLatin1String("docker desktop"))
            result = awaitTask(runDockerDesktop(steps), std::chrono::seconds(90));
        else if (job == QLatin1String("xcode"))
            result = awaitTask(runScriptStep(runner,
                                   InstallStepTable(homebrew, kit.systemPaths(), corvane::core::Platform::macOs, {})
                                       .xcodeInstallationSteps()
                                       .last()),
                std::chrono::seconds(90));
        else
            result = awaitTask(runLinuxDocker(steps), std::chrono::seconds(90));

        QStringList rootRuns;
        for (const ToolInvocation& call : kit.allInvocations()) {
            const bool planted = std::any_of(writable.cbegin(), writable.cend(),
                [&call](const QString& folder) { return call.tool.startsWith(folder + QLatin1Char('/')); });
            if (planted && FakeToolKit::ranAsRoot(call))
                rootRuns << call.tool + QLatin1Char(' ') + call.arguments.join(QLatin1Char(' '));
        }
        QVERIFY2(rootRuns.isEmpty(), qPrintable(rootRuns.join(QLatin1Char('\n'))));
        QVERIFY2(!QFileInfo::exists(redefined), "a function of the user's Homebrew took a root call");
        // The password dialog gets the script itself, never the name of a
        // file that the user's processes could rewrite while it waits.
        if (rights == QLatin1String("dialog") && !macOs) {
            const QList<ToolInvocation> pkexec = kit.invocations(QStringLiteral("/usr/bin/pkexec"));
            QVERIFY(!pkexec.isEmpty());
            for (const ToolInvocation& call : pkexec) {
                const QStringList named = namedPaths(call, { kit.path(QStringLiteral("/bin/bash")) });
                QVERIFY2(named.isEmpty(), qPrintable(named.join(QLatin1Char(' '))));
                QVERIFY(std::any_of(call.arguments.cbegin(), call.arguments.cend(), [&kit](const QString& argument) {
                    return argument.contains(
                        ElevatedScript::rootSearchPathLine(kit.systemPaths(), corvane::core::Platform::otherUnix));
                }));
            }
        }
        // Only the system's terminal took the root script.
        if (rights == QLatin1String("terminal")) {
            QVERIFY(!kit.invocations(QStringLiteral("/usr/bin/x-terminal-emulator")).isEmpty());
            QVERIFY(kit.invocations(QStringLiteral("x-terminal-emulator")).isEmpty());
            QVERIFY(kit.invocations(kit.home() + QStringLiteral("/.local/bin/my-terminal")).isEmpty());
        }
        // Root keeps its own HOME and takes no place of the user's: it
        // starts in the root folder, never in the app's current folder.
        QStringList taken;
        for (const ToolInvocation& call : kit.allInvocations()) {
            QString fromUser = FakeToolKit::ranAsRoot(call) ? takenFromTheUser(kit, call) : QString();
            if (FakeToolKit::ranAsRoot(call) && call.workingDirectory != QLatin1String("/"))
                fromUser += QStringLiteral(" working folder ") + call.workingDirectory;
            if (!fromUser.isEmpty())
                taken << call.tool + QStringLiteral(": ") + fromUser;
        }
        QVERIFY2(taken.isEmpty(), qPrintable(taken.join(QLatin1Char('\n'))));
        // The job did its work, with the system's programs.
        QCOMPARE(result, 0);
        if (!rootWork.isEmpty()) {
            const QList<ToolInvocation> work = kit.invocations(rootWork);
            QVERIFY2(std::any_of(work.cbegin(), work.cend(), &FakeToolKit::ranAsRoot), qPrintable(rootWork));
        }
    }

    // Real curl, git, Python and iconv run as root through each way the app
    // gets the rights, with configuration of the user's planted in the
    // user's home and named by the app's environment: a ~/.curlrc that makes
    // curl create a file, a ~/.gitconfig value, a .pth file in the user's
    // site-packages that Python runs at its start, an OpenSSL configuration
    // (OPENSSL_CONF) that loads a library of the user's into curl and
    // Python, a TLS key log (SSLKEYLOGFILE) that curl creates, a proxy that
    // curl takes, and a character set whose converter (GCONV_PATH) is a
    // library of the user's. As the user they take effect; as root none
    // does, root's environment holds nothing but its literals, whether sudo
    // keeps the caller's environment or resets it, and root works in the
    // root folder.
    void rootReadsNoneOfTheUsersConfiguration_data()
    {
        QTest::addColumn<bool>("macOs");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<FakeToolKit::SudoEnvironment>("sudo");
        QTest::newRow("Linux, dialog") << false << "dialog" << FakeToolKit::SudoEnvironment::kept;
        QTest::newRow("Linux, terminal, sudo keeps the environment")
            << false << "terminal" << FakeToolKit::SudoEnvironment::kept;
        QTest::newRow("Linux, terminal, sudo resets the environment")
            << false << "terminal" << FakeToolKit::SudoEnvironment::reset;
        QTest::newRow("Linux, cached sudo keeps the environment")
            << false << "cached sudo" << FakeToolKit::SudoEnvironment::kept;
        QTest::newRow("macOS, dialog") << true << "dialog" << FakeToolKit::SudoEnvironment::kept;
        QTest::newRow("macOS, cached sudo keeps the environment")
            << true << "cached sudo" << FakeToolKit::SudoEnvironment::kept;
    }
    void rootReadsNoneOfTheUsersConfiguration()
    {
        QFETCH(bool, macOs);
        QFETCH(QString, rights);
        QFETCH(FakeToolKit::SudoEnvironment, sudo);
        FakeToolKit kit;
        addUsersConfigurationVariables(kit);
        kit.linkRealTools(
            { QStringLiteral("/usr/bin/env"), QStringLiteral("/usr/bin/curl"), QStringLiteral("/usr/bin/git"),
                QStringLiteral("/usr/bin/python3"), QStringLiteral("/usr/bin/iconv"), QStringLiteral("/bin/mkdir") });
        const QString results = kit.makeFolder(kit.temporaryFolder() + QStringLiteral("/results"));
        const auto result = [&results](const QString& name) { return results + QLatin1Char('/') + name; };
        kit.makeFile(kit.home() + QStringLiteral("/.curlrc"),
            QStringLiteral("stderr = \"%1\"\n").arg(result(QStringLiteral("curlrc"))).toUtf8());
        kit.makeFile(kit.home() + QStringLiteral("/.gitconfig"), "[corvane]\n\tplanted = read\n");
        QProcess python;
        python.setProcessEnvironment(kit.environment());
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"), QStringLiteral("import site; print(site.getusersitepackages())") });
        QVERIFY(python.waitForFinished());
        const QString sitePackages = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        QVERIFY(sitePackages.startsWith(kit.home() + QLatin1Char('/')));
        kit.makeFile(sitePackages + QStringLiteral("/corvane-planted.pth"),
            QStringLiteral("import os; open(%1, 'w').close()\n")
                .arg(shellQuote(result(QStringLiteral("pth"))))
                .toUtf8());
        // The library notes each load in "<its path>.ran".
        const auto plantLibrary = [&kit](const QString& path) {
            QFile library(QStringLiteral(CORVANE_PLANTED_LIBRARY));
            QVERIFY(library.open(QIODevice::ReadOnly));
            kit.makeFile(path, library.readAll(), true);
        };
        const QString provider = kit.home() + QStringLiteral("/.local/lib/ossl-modules/corvane.so");
        plantLibrary(provider);
        kit.makeFile(kit.environment().value(QStringLiteral("OPENSSL_CONF")),
            QStringLiteral("openssl_conf = corvane_init\n"
                           "[corvane_init]\nproviders = corvane_providers\n"
                           "[corvane_providers]\ncorvane = corvane_provider\n"
                           "[corvane_provider]\nmodule = %1\nactivate = 1\n")
                .arg(provider)
                .toUtf8());
        const QString gconv = kit.environment().value(QStringLiteral("GCONV_PATH"));
        plantLibrary(gconv + QStringLiteral("/corvane-planted.so"));
        kit.makeFile(gconv + QStringLiteral("/gconv-modules"),
            QStringLiteral("module CORVANE-PLANTED// INTERNAL %1/corvane-planted 1\n"
                           "module INTERNAL CORVANE-PLANTED// %1/corvane-planted 1\n")
                .arg(gconv)
                .toUtf8());
        const QString keyLog = kit.environment().value(QStringLiteral("SSLKEYLOGFILE"));
        const QString probe
            = QStringLiteral("curl --silent --output /dev/null file:///dev/null || true\n"
                             "curl -q --silent --verbose --max-time 10 --output /dev/null http://127.0.0.1:9/ 2> %1 "
                             "|| true\n"
                             "git config --global --get corvane.planted > %2 || true\n"
                             "python3 -c 'import ssl' || true\n"
                             "(ulimit -c 0; iconv -f CORVANE-PLANTED -t UTF-8 < /dev/null > /dev/null 2>&1) "
                             "2> /dev/null || true\n"
                             "env > %3\n"
                             "pwd > %5\n"
                             "command -v curl git python3 iconv > /dev/null && : > %4\n")
                  .arg(shellQuote(result(QStringLiteral("proxy"))), shellQuote(result(QStringLiteral("git"))),
                      shellQuote(result(QStringLiteral("environment"))), shellQuote(result(QStringLiteral("ran"))),
                      shellQuote(result(QStringLiteral("folder"))));
        const auto readByRoot = [&] {
            QStringList read;
            for (const QString& file : { result(QStringLiteral("curlrc")), result(QStringLiteral("pth")),
                     provider + QStringLiteral(".ran"), gconv + QStringLiteral("/corvane-planted.so.ran"), keyLog }) {
                if (QFileInfo::exists(file))
                    read << file;
            }
            QFile git(result(QStringLiteral("git")));
            if (git.open(QIODevice::ReadOnly) && !git.readAll().trimmed().isEmpty())
                read << git.fileName();
            QFile proxy(result(QStringLiteral("proxy")));
            if (proxy.open(QIODevice::ReadOnly) && proxy.readAll().contains("proxy env variable"))
                read << proxy.fileName();
            return read;
        };
        const auto clearResults = [&] {
            for (const QString& file : QDir(results).entryList(QDir::Files))
                QFile::remove(results + QLatin1Char('/') + file);
            QFile::remove(provider + QStringLiteral(".ran"));
            QFile::remove(gconv + QStringLiteral("/corvane-planted.so.ran"));
            QFile::remove(keyLog);
        };

        // As the user, with the system's programs: every planted file takes
        // effect.
        QProcess asUser;
        QProcessEnvironment userEnvironment = kit.environment();
        userEnvironment.insert(QStringLiteral("PATH"), kit.path(QStringLiteral("/usr/bin")));
        asUser.setProcessEnvironment(userEnvironment);
        asUser.start(kit.path(QStringLiteral("/bin/bash")), { QStringLiteral("-c"), probe });
        QVERIFY(asUser.waitForFinished(60000));
        QCOMPARE(readByRoot(),
            QStringList({ result(QStringLiteral("curlrc")), result(QStringLiteral("pth")),
                provider + QStringLiteral(".ran"), gconv + QStringLiteral("/corvane-planted.so.ran"), keyLog,
                result(QStringLiteral("git")), result(QStringLiteral("proxy")) }));
        clearResults();

        kit.addSudo(rights == QLatin1String("cached sudo"), sudo);
        const ProcessContext context = kit.processContext().withPlatform(
            macOs ? ProcessContext::Platform::macOs : ProcessContext::Platform::otherUnix);
        const HomebrewShell homebrew(kit.systemPaths());
        std::unique_ptr<PrivilegedShell> shell;
        if (macOs) {
            kit.addOsascript();
            shell = std::make_unique<MacOsPrivilegedShellService>(context, homebrew, std::chrono::milliseconds(20));
        } else {
            kit.addPkexec();
            kit.addTerminal(QStringLiteral("/usr/bin/x-terminal-emulator"));
            kit.setEnvironmentValue(QStringLiteral("SHELL"), kit.addTool(QStringLiteral("user-shell")).path());
            shell = std::make_unique<LinuxPrivilegedShell>(context, homebrew, FakeToolKit::untilTheFakeEnds);
        }
        if (rights == QLatin1String("terminal")) {
            QVERIFY(awaitTask(runInTerminal(*shell, probe), std::chrono::seconds(60)));
        } else if (rights == QLatin1String("cached sudo")) {
            // A script of the user's makes its root call, as the Docker
            // engine's and the Xcode set-up's do.
            kit.addTool(QStringLiteral("/usr/bin/id"))
                .runs(QStringLiteral("if [ -n \"${%1:-}\" ]; then echo 0; else echo 1000; fi")
                          .arg(FakeToolKit::asRootVariable));
            const ShellScriptRunner runner(context, homebrew);
            const QString script = ElevatedScript::rootCallFunction(kit.systemPaths(),
                                       macOs ? corvane::core::Platform::macOs : corvane::core::Platform::otherUnix,
                                       ElevatedScript::Password::cachedOnly)
                + QStringLiteral("corvane_root %1 -c %2\n")
                      .arg(shellQuote(kit.path(QStringLiteral("/bin/bash"))), shellQuote(probe));
            InstallStep step;
            step.script = script;
            step.elevates = true;
            QCOMPARE(awaitTask(runScriptStep(runner, step), std::chrono::seconds(60)), 0);
        } else {
            QCOMPARE(awaitTask(runElevated(*shell, probe), std::chrono::seconds(60)), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(result(QStringLiteral("ran"))), 30000);
        QVERIFY2(readByRoot().isEmpty(), qPrintable(readByRoot().join(QLatin1Char(' '))));
        // Root's environment: its literals and nothing else.
        QFile environment(result(QStringLiteral("environment")));
        QVERIFY(environment.open(QIODevice::ReadOnly));
        QStringList beyond;
        for (const QByteArray& line : environment.readAll().split('\n')) {
            const QString name = QString::fromUtf8(line.left(line.indexOf('=')));
            if (!line.isEmpty() && !isRootLiteral(name))
                beyond << QString::fromUtf8(line);
        }
        QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(QLatin1Char('\n'))));
        // Root's working folder is the root folder, not the app's.
        QFile folder(result(QStringLiteral("folder")));
        QVERIFY(folder.open(QIODevice::ReadOnly));
        QCOMPARE(folder.readAll(), QByteArray("/\n"));
    }
};

CORVANE_TEST_MAIN(TestRootScripts)
#include "tst_root_scripts.moc"
