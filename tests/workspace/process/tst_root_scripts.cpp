// Every script that the app runs with administrator rights finds its
// commands in the system's folders only: a program that the user (or any of
// the user's processes) put into a folder the user can write never runs as
// root. Each privileged job runs here on fakes, through each way the app
// gets the rights (the password dialog, cached sudo rights, sudo in the
// user's terminal), with a stand-in of every command the scripts call
// planted in the Homebrew folders and on the app's PATH. The fake elevation
// marks what it runs as root; the planted programs record their calls.

#include "core/shell_quote.h"
#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/install/developer_mobile_setup_scripts.h"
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

QCoro::Task<int> runScript(const ShellScriptRunner& runner, QString script)
{
    co_return co_await runner.runShellScript(script, {}, {});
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

        kit.addSudo(rights == QLatin1String("cached sudo"));
        if (rights == QLatin1String("dialog"))
            macOs ? kit.addOsascript() : kit.addPkexec();
        if (rights == QLatin1String("terminal")) {
            kit.addTerminal();
            kit.setEnvironmentValue(QStringLiteral("SHELL"), kit.addTool(QStringLiteral("user-shell")).path());
        }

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
            result = awaitTask(
                runScript(runner, DeveloperMobileSetupScripts::xcodeSetupScript(homebrew, kit.systemPaths())),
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
        // The job did its work, with the system's programs.
        QCOMPARE(result, 0);
        if (!rootWork.isEmpty()) {
            const QList<ToolInvocation> work = kit.invocations(rootWork);
            QVERIFY2(std::any_of(work.cbegin(), work.cend(), &FakeToolKit::ranAsRoot), qPrintable(rootWork));
        }
    }
};

CORVANE_TEST_MAIN(TestRootScripts)
#include "tst_root_scripts.moc"
