/*
 * Runs the workspace's install steps as real shell scripts and judges them by exit code, printed
 * lines, the calls that fake tools recorded and the files left in a temporary home folder. A test
 * first prepares an InstallFixture (platform, environment, fake programs, served downloads), then
 * calls build(), fetches a step through table() and hands it to runStep(). The fakes keep state on
 * disk, so a second run of the same step sees what the first one did, and several tests use that
 * to show that a step can be repeated. Two further tests run few or no scripts: they compare the
 * steps chosen for every catalogue row on macOS and Linux with the state the catalogue reports.
 */
#include "install_fixture.h"
#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include "workspace/install/developer_installs.h"
#include "workspace/install/developer_mobile_setup_scripts.h"
#include "workspace/install/install_step_table.h"
#include "workspace/install/tool_installer.h"
#include "workspace/install/uninstall_step_table.h"
#include "workspace/process/elevated_script.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/tools/asdf_preamble.h"
#include "workspace/tools/asdf_shell_configuration.h"
#include "workspace/tools/developer_tools.h"
#include "workspace/tools/install_prerequisites.h"
#include "workspace/tools/platform_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::InstallFixture;

namespace {

// The fake xcode-select prints this path and the expected messages quote it, so both sides of the
// comparison change together.
const QString cltPath = QStringLiteral("/Library/Developer/CommandLineTools");
const QString avdName = QStringLiteral("corvane_api_35_pixel");

// Returns a reference into the service that the fixture built. It is usable only while that
// fixture lives, which is why the tests keep f as a local for the whole test. Platform, sources
// and SHELL are set before build() is called; fake tools may still be added afterwards because the
// scripts look for them when they run.
const InstallStepTable& table(DeveloperWorkspaceService& service)
{
    return service.developerInstalls().steps();
}

// Turns a run's output into one text for the failure messages of QVERIFY2, so that a failing step
// shows what it printed.
QString joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

// A fake asdf that keeps its plug-ins in a file; "plugin add" of a name in
// FAILING_PLUGINS fails.
QString statefulAsdf(const QString& failing = {})
{
    // The argument is one plug-in name, put where %1 stands. Adding that name exits with 2 before
    // the echo, so it never reaches the list. With no argument the comparison is against an empty
    // name and every real plug-in is accepted. Before the first add the list file does not exist,
    // and "plugin list" then prints nothing but still succeeds. Subcommands other than these two
    // do nothing and exit with 0.
    return QStringLiteral("list=\"$FAKE_TOOL_STATE/plugins\"\n"
                          "case \"$1 $2\" in\n"
                          "  'plugin list') [ -f \"$list\" ] && /bin/cat \"$list\"; exit 0 ;;\n"
                          "  'plugin add') [ \"$3\" = '%1' ] && exit 2; echo \"$3\" >> \"$list\"; exit 0 ;;\n"
                          "esac\n"
                          "exit 0")
        .arg(failing);
}

// A recording script (no fake tool: it must not read its input, which may
// be "yes" without end): its arguments, one per line, go to NAME.calls next
// to it.
QByteArray recorder(const QByteArray& extra = {})
{
    // The "--" line closes each call, so calls of different length can be told apart in one flat
    // list: "sdkmanager --licenses" leaves the two lines "--licenses" and "--". The file is
    // appended to, so calls of several runs follow one another. The extra code runs after the
    // recording and can use the same arguments.
    return "#!/bin/bash\nprintf '%s\\n' \"$@\" \"--\" >> \"$0.calls\"\n" + extra;
}

// The fake SDK tools in an SDK folder: sdkmanager, avdmanager (adds the AVD
// to the emulator's list), emulator and adb.
void addSdkTools(InstallFixture& f, const QString& sdk, bool withSdkmanager = true)
{
    // Without sdkmanager the step has to fetch the command-line tools, which is what the download
    // tests need. The other tools are still put in place, so the rest of the step can run to its
    // end.
    if (withSdkmanager)
        f.kit.makeFile(sdk + QStringLiteral("/cmdline-tools/latest/bin/sdkmanager"), recorder(), true);
    // For "create avd -n NAME" the fourth argument is the name. The script lies in
    // cmdline-tools/latest/bin, so three folders up is the SDK folder, and the name lands in
    // emulator/avds there.
    f.kit.makeFile(sdk + QStringLiteral("/cmdline-tools/latest/bin/avdmanager"),
        recorder("[ \"$1\" = create ] && echo \"$4\" >> \"${0%/*}/../../../emulator/avds\"\n"
                 "exit 0\n"),
        true);
    // Reads the list that the fake avdmanager writes, whatever its arguments are. This link
    // between the two fakes lets a second run of the step find the AVD of the first. The explicit
    // exit 0 is needed because the test for a missing list would otherwise make the program fail.
    f.kit.makeFile(sdk + QStringLiteral("/emulator/emulator"),
        "#!/bin/bash\n[ -f \"${0%/*}/avds\" ] && cat \"${0%/*}/avds\"\nexit 0\n", true);
    // The tests expect this version line as the last output of the step, which shows that the adb
    // of the chosen SDK folder was run.
    f.kit.makeFile(
        sdk + QStringLiteral("/platform-tools/adb"), "#!/bin/bash\necho 'Android Debug Bridge version 1.0.41'\n", true);
}

// What marks a step made for macOS: Docker Desktop, a cask, the
// applications folder, macOS's own programs, and a removal below
// /usr/local/bin (Docker Desktop's links).
QStringList macOsMarksOf(const InstallStep& step)
{
    // Looks only at the step's runner and script text and runs nothing. An empty result means that
    // no mark was found; otherwise the names of the marks go into the failure message.
    QStringList marks;
    if (step.runner == InstallStep::Runner::dockerDesktop)
        marks << QStringLiteral("Docker Desktop");
    for (const char* mark :
        { "--cask", "/Applications", "osascript", "open -a", "open -gja", "hdiutil", "xcode-select" }) {
        if (step.script.contains(QLatin1String(mark)))
            marks << QString::fromLatin1(mark);
    }
    // The gap between "rm" and the folder may not cross a line break, so "rm -f
    // /usr/local/bin/docker" matches, while an "rm" on one line and the folder on the next do not.
    // The word boundaries keep words that merely contain "rm" from matching. The expression is
    // static, so it is compiled once for all steps.
    static const QRegularExpression removal(QStringLiteral("\\brm\\b[^\\n]*/usr/local/bin"));
    if (removal.match(step.script).hasMatch())
        marks << QStringLiteral("removal below /usr/local/bin");
    return marks;
}

// Labels in the order in which the steps would run, so comparing two lists checks the order as
// well as the choice.
QStringList labelsOf(const InstallSteps& steps)
{
    QStringList labels;
    for (const InstallStep& step : steps)
        labels << step.label;
    return labels;
}

// Reads the file that recorder() writes. A program that was never called has no such file, and the
// result is then empty. Splitting skips empty parts, which removes the end of the last line but
// would also hide an empty argument.
QStringList recordedCalls(const QString& recorderPath)
{
    QFile file(recorderPath + QStringLiteral(".calls"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A zip archive with the command-line tools as Google lays them out.
QByteArray commandLineToolsArchive(const QString& folder)
{
    const QString path = folder + QStringLiteral("/tools.zip");
    // The text passes through C++, Python and bash in turn, so each layer needs its own escaping:
    // the four backslashes before the n become two in the Python source and one in the bash
    // script, where printf reads it as a line break. The mode 0o755 goes into the upper 16 bits of
    // external_attr, where zip keeps Unix permissions; without it the unpacked sdkmanager would
    // not be executable. That script records its calls in the same form as recorder().
    const QString program
        = QStringLiteral("import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    info = zipfile.ZipInfo('cmdline-tools/bin/sdkmanager')\n"
                         "    info.external_attr = 0o755 << 16\n"
                         "    z.writestr(info, '#!/bin/bash\\nprintf \"%s\\\\n\" \"$@\" -- >> \"$0.calls\"\\n')\n"
                         "    z.writestr('cmdline-tools/NOTICE.txt', 'notice')\n");
    // The helper returns a value, so it cannot use QVERIFY, which leaves the function with a plain
    // return. A broken set-up ends the whole test program instead.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), program, path }) != 0)
        qFatal("cannot build the archive");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the archive");
    return file.readAll();
}

// A login shell of bash in the fixture's home, as a terminal or a desktop
// session starts it: its output lines.
QStringList bashLogin(const InstallFixture& f, const QString& script)
{
    // Uses the fixture's environment, so HOME points to the temporary home and bash reads the
    // start-up files that the steps wrote there. The options -l and -c together give a login shell
    // that runs one script and ends.
    QProcess bash;
    bash.setProcessEnvironment(f.kit.environment());
    // The system's /etc/profile runs programs (id), and the fakes read
    // their input: nothing to read.
    bash.setStandardInputFile(QProcess::nullDevice());
    bash.start(QStringLiteral("/bin/bash"), { QStringLiteral("-l"), QStringLiteral("-c"), script });
    if (!corvane::testing::waitFor([&bash] { return bash.state() == QProcess::NotRunning; }))
        qFatal("bash -l did not end");
    // Empty lines are kept on purpose. The callers read the lines by position, and an unset
    // variable printed as an empty line must not move PATH from the second place to the first.
    return QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'));
}

} // namespace

// Tests that run steps make their own InstallFixture for each data row, so no home folder, fake
// tool or recorded call is carried from one row to the next.
class InstallStepsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void xcodeCommandLineTools_data();
    void xcodeCommandLineTools();
    void asdfShellSetup_data();
    void asdfShellSetup();
    void asdfPluginStep_data();
    void asdfPluginStep();
    void nodeRuntimeAndNpmSteps();
    void bashLoginKeepsProfile_data();
    void bashLoginKeepsProfile();
    void asdfStepsFailWithTheirWork_data();
    void asdfStepsFailWithTheirWork();
    void installLockRunsShellFunctions();
    void codeServerRunsOnlyAWholeInstaller_data();
    void codeServerRunsOnlyAWholeInstaller();
    void androidSdkFolder_data();
    void androidSdkFolder();
    void androidSdkRunsTwice();
    void androidCommandLineToolsAreChecked_data();
    void androidCommandLineToolsAreChecked();
    void androidProfileBlockDoesNotExpandTheFolder();
    void androidEnvironmentFollowsTheDefaultShell_data();
    void androidEnvironmentFollowsTheDefaultShell();
    void androidPackageArguments();
    void androidSdkOnLinux();
    void xcodeSetup_data();
    void xcodeSetup();
    void stepsOfEveryRowOnBothPlatforms_data();
    void stepsOfEveryRowOnBothPlatforms();
    void rowsWithoutALinuxRouteSaySo();
};

void InstallStepsTest::xcodeCommandLineTools_data()
{
    QTest::addColumn<bool>("withXcodeSelect");
    QTest::addColumn<int>("presentAfterChecks"); // -p succeeds from this call on; 0: never
    QTest::addColumn<int>("installExit");
    QTest::addColumn<int>("waitLimit");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expectedLines");
    // The first check already succeeds, so the step prints the path it found and the Xcode
    // version, and no installation is started.
    QTest::newRow("present") << true << 1 << 0 << 30 << 0
                             << QStringList { "Xcode Command Line Tools bereits installiert: " + cltPath,
                                    "Xcode 16.0" };
    // The fake answers from its third check on: checks one and two fail, the third prints the
    // path. The step therefore has to start the installation and keep asking, and the 30 seconds
    // leave plenty of room for that.
    QTest::newRow("installed after a while") << true << 3 << 0 << 30 << 0
                                             << QStringList { "Xcode Command Line Tools werden benötigt...",
                                                    "Starte Installation (ein macOS-Dialog kann erscheinen)...",
                                                    "Xcode Command Line Tools installiert: " + cltPath, "Xcode 16.0" };
    // Here the tools never appear and "--install" fails too. A failed dialog alone does not end
    // the step, because a dialog may already be open; the limit of 0 seconds does, and both
    // messages are expected before exit code 1.
    QTest::newRow("dialog fails, time runs out")
        << true << 0 << 1 << 0 << 1
        << QStringList { "Xcode Command Line Tools werden benötigt...",
               "Starte Installation (ein macOS-Dialog kann erscheinen)...",
               "Installationsdialog konnte nicht gestartet werden (evtl. bereits aktiv).",
               "Xcode Command Line Tools nicht installiert (Timeout oder Dialog abgebrochen)." };
    // Without the program the step has to give up at once with one line. The limit stays at 30
    // seconds, so a step that waited anyway would be caught by the time check at the end of the
    // test.
    QTest::newRow("no xcode-select: no wait")
        << false << 0 << 0 << 30 << 1
        << QStringList { "xcode-select nicht gefunden: Die Xcode Command Line Tools gibt es nur unter macOS." };
}

void InstallStepsTest::xcodeCommandLineTools()
{
    QFETCH(bool, withXcodeSelect);
    QFETCH(int, presentAfterChecks);
    QFETCH(int, installExit);
    QFETCH(int, waitLimit);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expectedLines);
    InstallFixture f;
    f.setup.sources.xcodeCltWaitLimit = std::chrono::seconds(waitLimit);
    if (withXcodeSelect) {
        // "--install" exits before the counter is touched, so only the checks are counted. The
        // counter lives in the fake's state folder because each call is a new process: a missing
        // file counts as 0, which makes the first check number 1. A value of 0 for "present after"
        // fails the first condition, and the tools then never appear.
        f.kit.addTool(QStringLiteral("xcode-select"))
            .runs(QStringLiteral("if [ \"$1\" = --install ]; then exit %1; fi\n"
                                 "n=$(( $(/bin/cat \"$FAKE_TOOL_STATE/checks\" 2>/dev/null || echo 0) + 1 ))\n"
                                 "echo \"$n\" > \"$FAKE_TOOL_STATE/checks\"\n"
                                 "[ %2 -gt 0 ] && [ \"$n\" -ge %2 ] && { echo '%3'; exit 0; }\n"
                                 "echo 'xcode-select: error: unable to get active developer directory' >&2\n"
                                 "exit 2")
                      .arg(installExit)
                      .arg(presentAfterChecks)
                      .arg(cltPath));
        f.kit.addTool(QStringLiteral("xcodebuild")).answers(0, "Xcode 16.0\n");
    }
    const InstallStep step = table(f.build()).ensureXcodeCltStep();
    // The clock covers the script run alone, not the building of the fixture and the service.
    QElapsedTimer clock;
    clock.start();
    const InstallFixture::ScriptRun run = f.runStep(step);
    QCOMPARE(run.exitCode, exitCode);
    QStringList lines = run.lines;
    // Drops the error text of the fake xcode-select, which can show up once per failed check. What
    // is left is the step's own wording, and that must match exactly and in order.
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("xcode-select: error")); });
    QCOMPARE(lines, expectedLines);
    // Polled at the fixture's short interval (not the 5 s default), and no
    // wait at all where there is nothing to wait for (not the 30 s limit).
    QVERIFY(clock.elapsed() < 10000);
}

void InstallStepsTest::asdfShellSetup_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QByteArray>("existing"); // the start-up file before
    QTest::addColumn<bool>("alreadySet"); // whether that file puts the shims on the path
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("announcement");
    const QString zsh = QStringLiteral("Standard-Shell: zsh — trage asdf shims in ~/.zshrc ein");
    // No start-up file exists in the first three rows, so the step must create those it names,
    // including the folders that fish needs.
    QTest::newRow("zsh") << "/bin/zsh" << QByteArray() << false << QStringList { ".zshrc" } << zsh;
    QTest::newRow("fish") << "/usr/local/bin/fish" << QByteArray() << false
                          << QStringList { ".config/fish/config.fish" }
                          << "Standard-Shell: fish — trage asdf shims in config.fish ein";
    // For bash the block goes into two files, one read by login shells and one by interactive
    // shells that are not login shells. The order matters to the test: the first file is the one
    // that receives the "existing" text.
    QTest::newRow("bash") << "/bin/bash" << QByteArray() << false << QStringList { ".bash_profile", ".bashrc" }
                          << "Standard-Shell: bash — trage asdf shims in ~/.bash_profile und ~/.bashrc ein";
    // A line the user wrote counts as well as the app's own block, although it has no marker and
    // names the folder without ASDF_DATA_DIR. The file must then stay byte for byte as it was.
    QTest::newRow("zshrc already has the shims")
        << "/bin/zsh" << QByteArray("export PATH=\"$HOME/.asdf/shims:$PATH\"\n") << true << QStringList { ".zshrc" }
        << zsh;
    // A plain search for the folder or the marker would take this for a finished set-up. As no
    // active line sets the path, a new block has to be added below the commented one.
    QTest::newRow("the app's block, every line commented out")
        << "/bin/zsh"
        << QByteArray("# # asdf shims (Corvane)\n# export PATH=\"${ASDF_DATA_DIR:-$HOME/.asdf}/shims:$PATH\"\n")
        << false << QStringList { ".zshrc" } << zsh;
    // Only the part before the comment sign is active here, and it adds another folder. The shims
    // are named after the sign alone, so the file counts as not set up.
    QTest::newRow("a trailing comment naming the shims")
        << "/bin/zsh" << QByteArray("export PATH=\"$HOME/bin:$PATH\" # and $HOME/.asdf/shims\n") << false
        << QStringList { ".zshrc" } << zsh;
    QTest::newRow("the app's block")
        << "/bin/zsh"
        << QByteArray("# asdf shims (Corvane)\nexport PATH=\"${ASDF_DATA_DIR:-$HOME/.asdf}/shims:$PATH\"\n") << true
        << QStringList { ".zshrc" } << zsh;
}

void InstallStepsTest::asdfShellSetup()
{
    QFETCH(QString, shell);
    QFETCH(QByteArray, existing);
    QFETCH(bool, alreadySet);
    QFETCH(QStringList, files);
    QFETCH(QString, announcement);
    InstallFixture f;
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), shell);
    if (!existing.isEmpty())
        f.kit.makeFile(f.homeFile(files.first()), existing);
    // The check in C++ and the check inside the shell script have to agree. This compares the C++
    // one with the expected value before the script runs, and the loop below applies it to the
    // script's result.
    const AsdfManagedShell kind = detectAsdfManagedShell(shell);
    QCOMPARE(asdfShimsPathIsConfigured(QString::fromUtf8(existing), kind), alreadySet);
    const InstallStep step = table(f.build()).asdf().ensureAsdfShellPathStep();
    QCOMPARE(step.label, QStringLiteral("asdf in der Standard-Shell einrichten"));
    // The step runs twice on the same home folder. The first run may write, the second must only
    // report that the entry is already there.
    const InstallFixture::ScriptRun first = f.runStep(step);
    const InstallFixture::ScriptRun second = f.runStep(step);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(first.lines.first(), announcement);
    for (const QString& file : files) {
        const QByteArray text = f.readHomeFile(file);
        QVERIFY(second.lines.contains(QStringLiteral("asdf shims PATH bereits in ") + f.homeFile(file)));
        // What the script wrote, the app's own test recognises.
        QVERIFY(asdfShimsPathIsConfigured(QString::fromUtf8(text), kind));
        if (alreadySet) {
            QCOMPARE(text, existing);
        } else {
            // The text that was there before must still open the file, so the block is appended
            // and nothing is rewritten. Files other than the first began without content, and for
            // them the comparison with an empty prefix holds trivially.
            QVERIFY2(text.startsWith(file == files.first() ? existing : QByteArray()), text.constData());
            // The count is taken after both runs, so a block written twice would give 2. The line
            // break in front of the marker requires it to start a line, which keeps the
            // commented-out marker "# # asdf shims" from being counted.
            QCOMPARE(text.count("\n# asdf shims (Corvane)\n"), 1);
            QVERIFY(first.lines.contains(
                QStringLiteral("asdf shims PATH in ") + f.homeFile(file) + QStringLiteral(" eingetragen")));
        }
    }
}

void InstallStepsTest::asdfPluginStep_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("listed"); // already present
    QTest::addColumn<QString>("failing"); // "plugin add" fails for it
    QTest::addColumn<QStringList>("addCall");
    QTest::addColumn<int>("exitCode");
    // For this plug-in asdf gets the bare name and looks up the repository itself, so the expected
    // call has three words rather than four.
    QTest::newRow("hugo without repository") << "hugo"
                                             << ""
                                             << "" << QStringList { "plugin", "add", "hugo" } << 0;
    // The repository is passed as a fourth word. Its base comes from the fixture's sources, so the
    // test does not depend on the real address.
    QTest::newRow("nodejs with repository")
        << "nodejs"
        << ""
        << "" << QStringList { "plugin", "add", "nodejs", "https://plugins.test/asdf-vm/asdf-nodejs.git" } << 0;
    // An empty call list stands for "no plugin add at all": a plug-in that is already listed must
    // not be added again.
    QTest::newRow("already listed") << "ruby"
                                    << "ruby"
                                    << "" << QStringList() << 0;
    // The fake exits with 2, while the step reports 1. The add is still expected among the calls,
    // since the failure comes from trying it.
    QTest::newRow("cannot be added") << "php"
                                     << ""
                                     << "php"
                                     << QStringList { "plugin", "add", "php",
                                            "https://plugins.test/asdf-community/asdf-php.git" }
                                     << 1;
}

void InstallStepsTest::asdfPluginStep()
{
    QFETCH(QString, plugin);
    QFETCH(QString, listed);
    QFETCH(QString, failing);
    QFETCH(QStringList, addCall);
    QFETCH(int, exitCode);
    InstallFixture f;
    f.addHomebrew();
    f.kit.addTool(QStringLiteral("asdf")).runs(statefulAsdf(failing));
    // The plug-in is put on the list by calling the fake itself, so its state file has the form
    // that "plugin list" later reads.
    if (!listed.isEmpty())
        f.runScript(QStringLiteral("asdf plugin add ") + listed);
    // The preparation above may already have called asdf. Its calls are counted here and skipped
    // below; without that, the "already listed" row would see its own set-up as an add made by the
    // step.
    const int before = f.kit.invocations(QStringLiteral("asdf")).size();
    const InstallStep step = table(f.build()).asdf().pluginStep(QStringLiteral("Plugin installieren"), plugin);
    const InstallFixture::ScriptRun run = f.runStep(step);
    QCOMPARE(run.exitCode, exitCode);
    QList<QStringList> adds;
    // Other calls, such as "plugin list", are left out, so the step may ask as often as it likes.
    // The adds themselves are compared as a whole list, which also rules out a second add.
    for (const QStringList& call : f.callsOf(QStringLiteral("asdf")).mid(before)) {
        if (call.mid(0, 2) == QStringList({ QStringLiteral("plugin"), QStringLiteral("add") }))
            adds.append(call);
    }
    QCOMPARE(adds, addCall.isEmpty() ? QList<QStringList>() : QList<QStringList> { addCall });
    // asdf was present: the preamble installed nothing.
    QVERIFY(!f.callsOf(QStringLiteral("brew")).contains({ QStringLiteral("install"), QStringLiteral("asdf") }));
}

void InstallStepsTest::nodeRuntimeAndNpmSteps()
{
    InstallFixture f;
    f.addHomebrew();
    // "asdf set -u" is the newer way to choose a default version, "asdf global" the older one.
    // Making the first fail forces the step onto the second, and the checks below look for that
    // call.
    f.kit.addTool(QStringLiteral("asdf"))
        .answersTo(
            { QStringLiteral("set"), QStringLiteral("-u"), QStringLiteral("nodejs"), QStringLiteral("22.14.0") }, 1);
    f.kit.addTool(QStringLiteral("node")).answers(0, "v22.14.0\n");
    const AsdfInstallSteps& asdf = table(f.build()).asdf();

    // This has to run before the fake npm is added. Exit code 127 is what a shell gives for a
    // command it cannot find, and the single line tells the user why.
    const InstallFixture::ScriptRun noNpm = f.runStep(
        asdf.npmCliStep(QStringLiteral("Claude Code CLI installieren"), QStringLiteral("@anthropic-ai/claude-code")));
    QCOMPARE(noNpm.exitCode, 127);
    QCOMPARE(noNpm.lines, QStringList { QStringLiteral("npm nicht im PATH (asdf shims fehlen)") });

    // From here on npm is on the search path. The service was built earlier and is not rebuilt:
    // the step's script finds the program when it runs.
    f.kit.addTool(QStringLiteral("npm")).answers(0, "10.9.2\n");
    const InstallFixture::ScriptRun runtime = f.runStep(asdf.ensureNodeRuntimeStep());
    QCOMPARE(runtime.exitCode, 0);
    // The two version lines are the whole output, so the failed "set" leaves no trace that a user
    // would take for an error.
    QCOMPARE(runtime.lines, QStringList({ QStringLiteral("v22.14.0"), QStringLiteral("10.9.2") }));
    const QList<QStringList> calls = f.callsOf(QStringLiteral("asdf"));
    QVERIFY(calls.contains({ QStringLiteral("install"), QStringLiteral("nodejs"), QStringLiteral("22.14.0") }));
    QVERIFY(calls.contains({ QStringLiteral("global"), QStringLiteral("nodejs"), QStringLiteral("22.14.0") }));
    QVERIFY(calls.contains({ QStringLiteral("reshim"), QStringLiteral("nodejs") }));
    // The install ran under the install lock.
    QVERIFY(QFile::exists(f.homeFile(QStringLiteral(".cache/corvane/asdf-install.lock"))));

    const InstallFixture::ScriptRun npm
        = f.runStep(asdf.npmCliStep(QStringLiteral("Codex CLI installieren"), QStringLiteral("@openai/codex")));
    QCOMPARE(npm.exitCode, 0);
    QVERIFY(f.callsOf(QStringLiteral("npm"))
                .contains({ QStringLiteral("install"), QStringLiteral("-g"), QStringLiteral("@openai/codex") }));
}

// Debian and Ubuntu set PATH (and read ~/.bashrc) in ~/.profile, which
// bash's login shells read only while neither ~/.bash_profile nor
// ~/.bash_login exists. The PATH steps of the cv CLI and of asdf must leave
// that as it was: a login shell sees the new PATH and still what ~/.profile
// sets, for every starting set of files.
void InstallStepsTest::bashLoginKeepsProfile_data()
{
    QTest::addColumn<QStringList>("files"); // present at the start
    QTest::addColumn<QString>("loginFile"); // where the blocks go besides ~/.bashrc
    QTest::addColumn<bool>("profileCreatedLater");
    // The file that already serves login shells is used, and no .bash_profile is made, because
    // that would keep bash from reading .profile.
    QTest::newRow("Debian: .profile and .bashrc") << QStringList { ".profile", ".bashrc" } << ".profile" << false;
    QTest::newRow("only .profile") << QStringList { ".profile" } << ".profile" << false;
    // With no file to respect, .bash_profile is created. Nothing defines FROM_PROFILE in this row,
    // so it is empty both before and after.
    QTest::newRow("no start-up file") << QStringList() << ".bash_profile" << false;
    // The new .bash_profile now hides a .profile that appears afterwards, for example from another
    // program. The value is expected all the same, so the created file has to read .profile itself
    // when it exists.
    QTest::newRow("no start-up file, .profile later") << QStringList() << ".bash_profile" << true;
    // This .bash_profile does not read .profile, so FROM_PROFILE is empty from the start. It has
    // to stay empty: the steps may not begin to read .profile on the user's behalf.
    QTest::newRow("own .bash_profile") << QStringList { ".bash_profile", ".profile" } << ".bash_profile" << false;
    QTest::newRow(".bash_login") << QStringList { ".bash_login", ".profile" } << ".bash_login" << false;
}

void InstallStepsTest::bashLoginKeepsProfile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, loginFile);
    QFETCH(bool, profileCreatedLater);
    InstallFixture f;
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    const QByteArray profile = "export FROM_PROFILE=yes\n";
    for (const QString& file : std::as_const(files)) {
        // Each file sets a variable named after itself: ".bash_login" gives FROM_BASH_LOGIN. Only
        // the one from .profile is asked for later; the others just give the files some content of
        // the user's.
        f.kit.makeFile(f.homeFile(file),
            file == QLatin1String(".profile") ? profile : "export FROM_" + file.mid(1).toUpper().toLatin1() + "=yes\n");
    }
    const QString probe = QStringLiteral("printf '%s\\n' \"${FROM_PROFILE-}\" \"$PATH\"");
    // Taken before any step runs, as the state that must survive. In most rows the expected value
    // is this one and not a fixed text.
    const QString before = bashLogin(f, probe).value(0);

    DeveloperWorkspaceService& service = f.build();
    // Both steps write to the same files, one after the other. The second must therefore cope with
    // a login file that the first has just created or changed.
    const InstallFixture::ScriptRun cv = f.runStep(table(service).cvCli().ensureShellPathStep());
    const InstallFixture::ScriptRun asdf = f.runStep(table(service).asdf().ensureAsdfShellPathStep());
    QVERIFY2(cv.exitCode == 0, qPrintable(joined(cv.lines)));
    QVERIFY2(asdf.exitCode == 0, qPrintable(joined(asdf.lines)));
    QCOMPARE(cv.lines.first(),
        QStringLiteral("Standard-Shell: bash — trage cv CLI in ~/%1 und ~/.bashrc ein").arg(loginFile));
    for (const QString& file : { loginFile, QStringLiteral(".bashrc") }) {
        const QByteArray text = f.readHomeFile(file);
        QCOMPARE(text.count("# cv CLI (Corvane)"), 1);
        QCOMPARE(text.count("# asdf shims (Corvane)"), 1);
    }
    // Placed after both steps and before the second login, so the steps had no chance to see this
    // file.
    if (profileCreatedLater)
        f.kit.makeFile(f.homeFile(QStringLiteral(".profile")), profile);

    const QStringList after = bashLogin(f, probe);
    // With a later .profile the old value is empty and says nothing about the goal, so "yes" is
    // required there. Elsewhere the value has to be the same as before the steps.
    const QString expected = profileCreatedLater ? QStringLiteral("yes") : before;
    QCOMPARE(after.value(0), expected);
    QVERIFY2(after.value(1).contains(f.homeFile(QStringLiteral(".local/bin"))), qPrintable(after.value(1)));
    QVERIFY2(after.value(1).contains(f.homeFile(QStringLiteral(".asdf/shims"))), qPrintable(after.value(1)));
    // Nothing but the login file and ~/.bashrc was made.
    for (const QString& other : { QStringLiteral(".bash_profile"), QStringLiteral(".bash_login") }) {
        // Files the user had at the start are left out of this check. A new one of these two would
        // come ahead of the user's own login file and switch that file off.
        if (other != loginFile && !files.contains(other))
            QVERIFY(!QFile::exists(f.homeFile(other)));
    }
}

// Each asdf step fails when its own work failed: another Node.js or Java on
// PATH, or the plug-ins that came before, must not make it look done.
void InstallStepsTest::asdfStepsFailWithTheirWork_data()
{
    QTest::addColumn<QString>("step"); // "node", "java" or "plugins"
    QTest::addColumn<QString>("asdf"); // the fake asdf's bash code
    QTest::addColumn<QString>("line"); // a line the step prints; empty: none expected
    // The inserted text becomes a pattern of the shell's case statement, so "set|global" makes
    // both subcommands fail while everything else succeeds.
    const QString fails = QStringLiteral("case \"$1\" in\n  %1) exit 1 ;;\nesac\nexit 0");
    QTest::newRow("Node.js install fails") << "node" << fails.arg(QStringLiteral("install")) << "";
    // Both ways of choosing a default have to fail here. If only "set" did, the step would fall
    // back to "global" and rightly succeed.
    QTest::newRow("Node.js cannot be made the default") << "node" << fails.arg(QStringLiteral("set|global")) << "";
    QTest::newRow("Java install fails") << "java" << fails.arg(QStringLiteral("install")) << "";
    QTest::newRow("Java cannot be made the default") << "java" << fails.arg(QStringLiteral("set|global")) << "";
    // The failing plug-in has others after it, and the step must go on with those yet remember the
    // failure for its exit code. The printed line names the plug-in, so the user learns which one
    // is missing.
    QTest::newRow("an early plug-in cannot be added") << "plugins" << statefulAsdf(QStringLiteral("flutter"))
                                                      << "asdf Plugin flutter konnte nicht hinzugefügt werden.";
}

void InstallStepsTest::asdfStepsFailWithTheirWork()
{
    QFETCH(QString, step);
    QFETCH(QString, asdf);
    QFETCH(QString, line);
    InstallFixture f;
    f.addHomebrew();
    f.kit.addTool(QStringLiteral("asdf")).runs(asdf);
    // A Node.js and a Java of the system answer on PATH.
    f.kit.addTool(QStringLiteral("node")).answers(0, "v18.19.0\n");
    f.kit.addTool(QStringLiteral("npm")).answers(0, "9.2.0\n");
    // The third argument is the error output, where Java prints its version. These system programs
    // answer correctly, so a step that only asked for a version at its end would look successful.
    f.kit.addTool(QStringLiteral("java")).answers(0, {}, "openjdk version \"17.0.9\"\n");
    const AsdfInstallSteps& steps = table(f.build()).asdf();
    // Any text other than "node" and "java" selects the plug-in step, so a new kind of row needs
    // its own branch here.
    const InstallStep chosen = step == QLatin1String("node") ? steps.ensureNodeRuntimeStep()
        : step == QLatin1String("java")                      ? steps.androidJavaStep()
                                                             : steps.ensureAsdfPluginsStep();
    const InstallFixture::ScriptRun run = f.runStep(chosen);
    // Only failure is required, not a certain code, because the code may come from asdf or from
    // the step itself.
    QVERIFY2(run.exitCode != 0, qPrintable(joined(run.lines)));
    if (!line.isEmpty())
        QVERIFY2(run.lines.contains(line), qPrintable(joined(run.lines)));
    if (step == QLatin1String("plugins")) {
        // The plug-ins after the failing one were still added.
        QVERIFY(f.callsOf(QStringLiteral("asdf"))
                    .contains({ QStringLiteral("plugin"), QStringLiteral("add"), QStringLiteral("php"),
                        QStringLiteral("https://plugins.test/asdf-community/asdf-php.git") }));
    }
}

// The one install lock runs shell functions too (the cv CLI's steps lock
// theirs), and holds its lock file while it does.
void InstallStepsTest::installLockRunsShellFunctions()
{
    InstallFixture f;
    // The lock function is part of the preamble, so the test needs nothing but this text. No asdf
    // and no Homebrew are set up here, hence the variant that leaves a missing asdf alone.
    const QString preamble
        = AsdfPreamble(HomebrewShell(f.kit.systemPaths())).script(AsdfPreamble::MissingAsdf::leaveMissing);
    // A shell function exists only inside its shell and cannot be started like a program, so the
    // lock has to call it in place. "one" checks that arguments are handed on, and 4 that the
    // function's status comes back unchanged. The final echo succeeds, which is why the script as
    // a whole ends with 0.
    const InstallFixture::ScriptRun run = f.runScript(preamble
        + QStringLiteral("locked_work() { echo \"locked $1\"; return 4; }\n"
                         "_cv_with_asdf_install_lock locked_work one\n"
                         "echo \"status $?\""));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, (QStringList { QStringLiteral("locked one"), QStringLiteral("status 4") }));
    QVERIFY(QFile::exists(f.homeFile(QStringLiteral(".cache/corvane/asdf-install.lock"))));
}

void InstallStepsTest::codeServerRunsOnlyAWholeInstaller_data()
{
    QTest::addColumn<int>("curlExit");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("whole download") << 0 << 0;
    // 18 is curl's code for a transfer that ended early. The step must treat that as a failure of
    // its own and return 1.
    QTest::newRow("cut-off download") << 18 << 1;
}

void InstallStepsTest::codeServerRunsOnlyAWholeInstaller()
{
    QFETCH(int, curlExit);
    QFETCH(int, exitCode);
    InstallFixture f;
    f.serve(f.setup.sources.codeServerInstallerUrl,
        "echo \"$@\" > \"$HOME/installer-ran\"\n"
        "mkdir -p \"$HOME/.local/bin\"\n"
        "printf '#!/bin/sh\\necho 4.96.2\\n' > \"$HOME/.local/bin/code-server\"\n"
        "chmod +x \"$HOME/.local/bin/code-server\"\n",
        curlExit);
    const InstallStep step = table(f.build()).unixCodeServerInstallStep();
    QCOMPARE(step.label, QStringLiteral("Code-Server installieren"));
    const InstallFixture::ScriptRun run = f.runStep(step);
    QCOMPARE(run.exitCode, exitCode);
    // The cv CLI's PATH block comes first, so ~/.local/bin is on the search
    // path of the default shell.
    QCOMPARE(f.readHomeFile(QStringLiteral(".zshrc")).count("# cv CLI (Corvane)"), 1);
    // Checked for both rows: the downloaded installer must be removed after a failure as well as
    // after a success.
    QVERIFY(QDir(f.kit.temporaryFolder()).isEmpty());
    if (exitCode == 0) {
        // The prefix is the user's .local folder, so the program ends up in .local/bin, the folder
        // that the PATH block above puts on the search path.
        QCOMPARE(f.readHomeFile(QStringLiteral("installer-ran")).trimmed(),
            ("--method standalone --prefix " + f.homeFile(QStringLiteral(".local"))).toUtf8());
        QCOMPARE(run.lines.last(), QStringLiteral("4.96.2"));
    } else {
        // The missing trace file shows that not even the part that had arrived was run.
        QVERIFY(!QFile::exists(f.homeFile(QStringLiteral("installer-ran"))));
        QVERIFY(run.lines.contains(QStringLiteral("code-server-Installer konnte nicht heruntergeladen werden.")));
    }
}

void InstallStepsTest::androidSdkFolder_data()
{
    QTest::addColumn<bool>("androidHomeExists");
    QTest::addColumn<bool>("sdkRootExists");
    QTest::addColumn<QString>("expected"); // below HOME
    // ANDROID_HOME wins when both folders exist. The next row removes only its folder, not the
    // variable, and the last row does so for both.
    QTest::newRow("ANDROID_HOME") << true << true << "android-home";
    QTest::newRow("ANDROID_SDK_ROOT") << false << true << "sdk-root";
    QTest::newRow("default folder") << false << false << "Library/Android/sdk";
}

void InstallStepsTest::androidSdkFolder()
{
    QFETCH(bool, androidHomeExists);
    QFETCH(bool, sdkRootExists);
    QFETCH(QString, expected);
    InstallFixture f;
    // Both variables are set in every row, and only the folders differ. A variable that names a
    // missing folder must therefore be passed over instead of being used because it has a value.
    f.kit.setEnvironmentValue(QStringLiteral("ANDROID_HOME"), f.homeFile(QStringLiteral("android-home")));
    f.kit.setEnvironmentValue(QStringLiteral("ANDROID_SDK_ROOT"), f.homeFile(QStringLiteral("sdk-root")));
    if (androidHomeExists)
        f.kit.makeFolder(f.homeFile(QStringLiteral("android-home")));
    if (sdkRootExists)
        f.kit.makeFolder(f.homeFile(QStringLiteral("sdk-root")));
    // The tools lie only in the folder that should be chosen. A step that picked another one would
    // find no sdkmanager and could not end with the adb line below.
    addSdkTools(f, f.homeFile(expected));
    const InstallSteps steps = table(f.build()).androidSdkInstallationSteps();
    // The SDK step is the last of the list. The ones before it install Java and other tools and
    // are not run here.
    const InstallFixture::ScriptRun run = f.runStep(steps.last());
    QVERIFY2(run.exitCode == 0, qPrintable(joined(run.lines)));
    QVERIFY(run.lines.contains(QStringLiteral("Android SDK bereit unter ") + f.homeFile(expected)));
    QCOMPARE(run.lines.last(), QStringLiteral("Android Debug Bridge version 1.0.41"));
}

void InstallStepsTest::androidSdkRunsTwice()
{
    InstallFixture f;
    const QString sdk = f.homeFile(QStringLiteral("Library/Android/sdk"));
    addSdkTools(f, sdk);
    f.kit.makeFile(f.homeFile(QStringLiteral(".bashrc")), "# mine\n");
    const InstallStep step = table(f.build()).androidSdkInstallationSteps().last();
    QCOMPARE(step.label, QStringLiteral("Android SDK und Emulator einrichten"));

    const InstallFixture::ScriptRun first = f.runStep(step);
    QVERIFY2(first.exitCode == 0, qPrintable(joined(first.lines)));
    QVERIFY(first.lines.contains(QStringLiteral("Erstelle Android-Emulator ") + avdName + QStringLiteral("...")));
    const InstallFixture::ScriptRun second = f.runStep(step);
    QVERIFY2(second.exitCode == 0, qPrintable(joined(second.lines)));
    // The second run learns this from the fake emulator, whose list the fake avdmanager filled
    // during the first run.
    QVERIFY(second.lines.contains(QStringLiteral("AVD ") + avdName + QStringLiteral(" existiert bereits")));
    QVERIFY(f.kit.invocations(QStringLiteral("curl")).isEmpty()); // sdkmanager was there

    // zsh is the default shell: the block goes to ~/.zshrc, once, and not
    // to the ~/.bashrc that zsh never reads.
    QCOMPARE(f.readHomeFile(QStringLiteral(".zshrc")).count("# BEGIN corvane android-sdk"), 1);
    QCOMPARE(f.readHomeFile(QStringLiteral(".bashrc")), QByteArray("# mine\n"));

    // Each package id arrives as one argument, ";" and all.
    const QStringList calls = recordedCalls(sdk + QStringLiteral("/cmdline-tools/latest/bin/sdkmanager"));
    // Finds the first "--install", so the checks below look at the first run even though the file
    // holds the calls of both.
    const qsizetype install = calls.indexOf(QStringLiteral("--install"));
    // The very first call accepts the licences and has no other argument, so its end mark comes
    // straight after it. The installation must come later, because packages with open licences
    // would not be installed.
    QCOMPARE(calls.mid(0, 2), QStringList({ QStringLiteral("--licenses"), QStringLiteral("--") }));
    QVERIFY(install > 0);
    QCOMPARE(calls.mid(install + 1, 3),
        QStringList(
            { QStringLiteral("platform-tools"), QStringLiteral("tools"), QStringLiteral("build-tools;33.0.2") }));
    // The 13 fixed packages of androidSdkPackagesScript() take the places install + 1 to install +
    // 13. The system image follows at install + 14 and the end mark at install + 15. An unquoted
    // ";" would end the shell command early, and these positions would no longer fit.
    QCOMPARE(calls.value(install + 14), QStringLiteral("system-images;android-35;google_apis;arm64-v8a"));
    QCOMPARE(calls.value(install + 15), QStringLiteral("--"));
    const QStringList avd = recordedCalls(sdk + QStringLiteral("/cmdline-tools/latest/bin/avdmanager"));
    // This is the whole record of two runs, so it also shows that the AVD was created only once.
    // The image is the same one that sdkmanager was asked to install.
    QCOMPARE(avd,
        QStringList({ QStringLiteral("create"), QStringLiteral("avd"), QStringLiteral("-n"), avdName,
            QStringLiteral("-k"), QStringLiteral("system-images;android-35;google_apis;arm64-v8a"),
            QStringLiteral("-d"), QStringLiteral("pixel"), QStringLiteral("--") }));
}

void InstallStepsTest::androidCommandLineToolsAreChecked_data()
{
    QTest::addColumn<bool>("digestMatches");
    QTest::newRow("matching digest") << true;
    QTest::newRow("wrong digest") << false;
}

void InstallStepsTest::androidCommandLineToolsAreChecked()
{
    QFETCH(bool, digestMatches);
    InstallFixture f;
    const QString sdk = f.homeFile(QStringLiteral("Library/Android/sdk"));
    // The fake avdmanager is still placed in cmdline-tools/latest/bin. The folder "latest"
    // therefore exists before the download, and only sdkmanager is missing from it.
    addSdkTools(f, sdk, false);
    const QByteArray archive = commandLineToolsArchive(f.kit.root());
    f.serve(QStringLiteral("https://android.test/repository/commandlinetools-mac-11076708_latest.zip"), archive);
    // In the first row the expected digest is computed from the very bytes that are served. The
    // other value also has 64 hexadecimal digits, the length of a SHA-256 digest, so its length
    // does not set it apart.
    f.setup.sources.androidCommandLineToolsSha256 = digestMatches
        ? QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex())
        : QString(64, QLatin1Char('0'));
    const InstallFixture::ScriptRun run = f.runStep(table(f.build()).androidSdkInstallationSteps().last());
    QVERIFY(run.lines.contains(QStringLiteral("Lade Android Command Line Tools...")));
    // Holds for both rows: neither the archive nor anything unpacked from it may stay behind in
    // the temporary folder.
    QVERIFY(QDir(f.kit.temporaryFolder()).isEmpty());
    const QString sdkmanager = sdk + QStringLiteral("/cmdline-tools/latest/bin/sdkmanager");
    if (digestMatches) {
        QVERIFY2(run.exitCode == 0, qPrintable(joined(run.lines)));
        // The archive's top folder is "cmdline-tools", but its content has to end up under
        // "latest". The notice file shows that everything was moved there and not just the
        // program. The recorded call then shows that the new sdkmanager is executable and was
        // used.
        QVERIFY(QFile::exists(sdk + QStringLiteral("/cmdline-tools/latest/NOTICE.txt")));
        QVERIFY(recordedCalls(sdkmanager).contains(QStringLiteral("--install")));
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.lines.contains(
            QStringLiteral("Android Command Line Tools verworfen: Prüfsumme des Downloads stimmt nicht.")));
        // A refused archive must leave no trace in the SDK folder, so both of its files are looked
        // for.
        QVERIFY(!QFile::exists(sdkmanager));
        QVERIFY(!QFile::exists(sdk + QStringLiteral("/cmdline-tools/latest/NOTICE.txt")));
    }
}

// The SDK folder comes from the environment: a "$" or "`" in it must stay
// text in the profile, not run at every shell start.
void InstallStepsTest::androidProfileBlockDoesNotExpandTheFolder()
{
    InstallFixture f;
    // The name holds a command substitution, backticks, double quotes, spaces and a single quote,
    // which covers what each kind of shell quoting has to deal with. The slash inside it makes
    // this two nested folders, which does not matter to the test.
    const QString sdk = f.homeFile(QStringLiteral("sdk $(touch \"$HOME/pwned\") `id` it's"));
    f.kit.makeFolder(sdk);
    f.kit.setEnvironmentValue(QStringLiteral("ANDROID_HOME"), sdk);
    addSdkTools(f, sdk);
    const InstallFixture::ScriptRun run = f.runStep(table(f.build()).androidSdkInstallationSteps().last());
    QVERIFY2(run.exitCode == 0, qPrintable(joined(run.lines)));

    // Removed so that the values printed below can come only from the profile and not from the
    // environment of the test.
    f.kit.removeEnvironmentValue(QStringLiteral("ANDROID_HOME"));
    const InstallFixture::ScriptRun sourced
        = f.runScript(QStringLiteral("source \"$HOME/.zshrc\"\nprintf '%s\\n' \"$ANDROID_HOME\" \"$ANDROID_SDK_ROOT\" "
                                     "\"$PATH\""));
    QCOMPARE(sourced.exitCode, 0);
    QCOMPARE(sourced.lines.value(0), sdk);
    QCOMPARE(sourced.lines.value(1), sdk);
    // The order of the three folders is fixed, and they stand in front of everything else. The
    // check after this one makes sure that the old search path still follows them.
    QVERIFY(sourced.lines.value(2).startsWith(sdk + QStringLiteral("/emulator:") + sdk
        + QStringLiteral("/platform-tools:") + sdk + QStringLiteral("/cmdline-tools/latest/bin:")));
    QVERIFY(sourced.lines.value(2).endsWith(f.kit.binFolder()));
    // Had the command in the folder name been run, by the step itself or while the profile was
    // read, this file would exist.
    QVERIFY(!QFile::exists(f.homeFile(QStringLiteral("pwned"))));
}

// The environment block goes where the PATH steps put theirs: the start-up
// files of the default shell, in that shell's syntax.
void InstallStepsTest::androidEnvironmentFollowsTheDefaultShell_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QStringList>("files"); // that get the block
    // Lines in each of them, with the SDK folder "@/sdk it's" (@: the home
    // folder) quoted for that shell.
    QTest::addColumn<QStringList>("lines");
    // A POSIX shell has no escape inside single quotes, so each quote in the name closes the text,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'. Only $PATH stays in double
    // quotes, because it has to be expanded at every start.
    const QStringList posix { QStringLiteral("export ANDROID_HOME='@/sdk it'\\''s'"),
        QStringLiteral("export PATH='@/sdk it'\\''s/emulator:@/sdk it'\\''s/platform-tools:@/sdk "
                       "it'\\''s/cmdline-tools/latest/bin:'\"$PATH\"") };
    QTest::newRow("bash without ~/.bashrc") << "/bin/bash" << QStringList { ".bash_profile", ".bashrc" } << posix;
    QTest::newRow("zsh") << "/usr/bin/zsh" << QStringList { ".zshrc" } << posix;
    QTest::newRow("sh") << "/bin/sh" << QStringList { ".profile" } << posix;
    // Inside single quotes fish does accept an escaped quote. Each folder is added only if it is
    // not yet in PATH, so nested shells do not make the list longer.
    QTest::newRow("fish") << "/usr/bin/fish" << QStringList { ".config/fish/config.fish" }
                          << QStringList { "set -gx ANDROID_HOME '@/sdk it\\'s'",
                                 "contains -- '@/sdk it\\'s/emulator' $PATH; or set -gx --prepend PATH '@/sdk "
                                 "it\\'s/emulator'" };
    // PowerShell doubles a quote within single quotes. The separator is taken from the runtime
    // instead of being written as a colon.
    QTest::newRow("PowerShell") << "/usr/bin/pwsh" << QStringList { ".config/powershell/profile.ps1" }
                                << QStringList { "$env:ANDROID_HOME = '@/sdk it''s'",
                                       "$env:PATH = '@/sdk it''s/emulator' + [IO.Path]::PathSeparator + '@/sdk "
                                       "it''s/platform-tools' + [IO.Path]::PathSeparator + '@/sdk "
                                       "it''s/cmdline-tools/latest/bin' + [IO.Path]::PathSeparator + $env:PATH" };
}

void InstallStepsTest::androidEnvironmentFollowsTheDefaultShell()
{
    QFETCH(QString, shell);
    QFETCH(QStringList, files);
    QFETCH(QStringList, lines);
    InstallFixture f;
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), shell);
    const QString sdk = f.homeFile(QStringLiteral("sdk it's"));
    f.kit.makeFolder(sdk);
    f.kit.setEnvironmentValue(QStringLiteral("ANDROID_HOME"), sdk);
    addSdkTools(f, sdk);
    const InstallStep step = table(f.build()).androidSdkInstallationSteps().last();
    // Two runs again: the second has to find the first one's block, in whichever syntax it was
    // written, and must not add another.
    const InstallFixture::ScriptRun first = f.runStep(step);
    QVERIFY2(first.exitCode == 0, qPrintable(joined(first.lines)));
    const InstallFixture::ScriptRun second = f.runStep(step);
    QVERIFY2(second.exitCode == 0, qPrintable(joined(second.lines)));

    // Looks through the start-up files of all the shells in the table, not only the expected ones.
    // A block that also went to another shell's file makes the lists differ.
    QStringList written;
    for (const QString& name : { QStringLiteral(".zshrc"), QStringLiteral(".bashrc"), QStringLiteral(".bash_profile"),
             QStringLiteral(".profile"), QStringLiteral(".config/fish/config.fish"),
             QStringLiteral(".config/powershell/profile.ps1") }) {
        if (f.readHomeFile(name).contains("# BEGIN corvane android-sdk"))
            written << name;
    }
    // The search order and the order in the table are different, so both lists are sorted before
    // they are compared. "files" is the test's own copy.
    written.sort();
    files.sort();
    QCOMPARE(written, files);
    for (const QString& file : std::as_const(files)) {
        const QString text = QString::fromUtf8(f.readHomeFile(file));
        QCOMPARE(text.count(QStringLiteral("# BEGIN corvane android-sdk")), 1);
        QVERIFY(text.contains(QStringLiteral("# END corvane android-sdk")));
        // The text is split so that a whole line has to match; a commented or indented copy would
        // not. The line is copied first because replace() changes the string it is called on.
        for (const QString& line : std::as_const(lines))
            QVERIFY2(text.split(QLatin1Char('\n')).contains(QString(line).replace(QLatin1Char('@'), f.kit.home())),
                qPrintable(text));
    }
    // Only bash is started for real here; for the other shells the text of the lines has to do.
    // The variable is removed first, so the value must come from the login file.
    if (shell.endsWith(QLatin1String("bash"))) {
        // A login shell of bash, as a new terminal starts it, has the SDK.
        f.kit.removeEnvironmentValue(QStringLiteral("ANDROID_HOME"));
        const QStringList login = bashLogin(f, QStringLiteral("printf '%s\\n' \"${ANDROID_HOME-}\" \"$PATH\""));
        QCOMPARE(login.value(0), sdk);
        QVERIFY2(login.value(1).startsWith(sdk + QStringLiteral("/emulator:")), qPrintable(login.value(1)));
    }
}

void InstallStepsTest::androidPackageArguments()
{
    // Each line is one quoted package followed by a backslash, the last line too. The text is
    // therefore an unfinished command, and whoever uses it has to put a further argument after it,
    // as the SDK step does with the system image. There is no line break at the end, or the count
    // would be 14.
    const QStringList lines = DeveloperMobileSetupScripts::androidSdkPackagesScript().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.first(), QStringLiteral("  \"platform-tools\" \\"));
    QCOMPARE(lines.last(), QStringLiteral("  \"emulator\" \\"));
}

// Linux has no Homebrew casks: no Android Studio step, and the SDK comes
// from Google's Linux command-line tools (checked against their digest)
// into ~/Android/Sdk, Android Studio's folder there.
void InstallStepsTest::androidSdkOnLinux()
{
    InstallFixture f;
    // Platform and machine are set separately: the first selects the steps, the archive and the
    // folder, the second the processor type of the system image.
    f.platform = ProcessContext::Platform::otherUnix;
    f.setMachine(QStringLiteral("Linux"), QStringLiteral("x86_64"));
    const QString sdk = f.homeFile(QStringLiteral("Android/Sdk"));
    addSdkTools(f, sdk, false);
    const QByteArray archive = commandLineToolsArchive(f.kit.root());
    f.serve(QStringLiteral("https://android.test/repository/commandlinetools-linux-11076708_latest.zip"), archive);
    // The Linux archive has its own digest setting, so the macOS value is not touched and could
    // not make this download pass.
    f.setup.sources.androidLinuxCommandLineToolsSha256
        = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    const InstallSteps steps = table(f.build()).androidSdkInstallationSteps();
    QStringList labels;
    for (const InstallStep& step : steps) {
        labels << step.label;
        // Every step has to be a plain script. A step for the Homebrew runner would be wrong here
        // even if its text held no cask.
        QCOMPARE(step.runner, InstallStep::Runner::script);
        QVERIFY(!step.script.contains(QLatin1String("--cask")));
    }
    QCOMPARE(labels,
        (QStringList { QStringLiteral("asdf sicherstellen"), QStringLiteral("Java Plugin installieren"),
            QStringLiteral("Java für Android-Builds einrichten"),
            QStringLiteral("Android SDK und Emulator einrichten") }));

    const InstallFixture::ScriptRun run = f.runStep(steps.last());
    QVERIFY2(run.exitCode == 0, qPrintable(joined(run.lines)));
    QCOMPARE(run.lines.last(), QStringLiteral("Android Debug Bridge version 1.0.41"));
    QVERIFY(run.lines.contains(QStringLiteral("Android SDK bereit unter ") + sdk));
    // The complete list of downloads: one archive, the one for Linux.
    QCOMPARE(f.downloadedUrls(),
        QStringList { QStringLiteral("https://android.test/repository/commandlinetools-linux-11076708_latest.zip") });
    // The machine was set to x86_64, so the image follows it, whereas the macOS tests expect
    // arm64-v8a.
    QVERIFY(recordedCalls(sdk + QStringLiteral("/cmdline-tools/latest/bin/sdkmanager"))
                .contains(QStringLiteral("system-images;android-35;google_apis;x86_64")));
    QVERIFY(!QFile::exists(f.homeFile(QStringLiteral("Library/Android/sdk"))));
}

void InstallStepsTest::xcodeSetup_data()
{
    QTest::addColumn<bool>("xcodePresent");
    QTest::newRow("Xcode in /Applications") << true;
    QTest::newRow("Xcode missing") << false;
}

void InstallStepsTest::xcodeSetup()
{
    QFETCH(bool, xcodePresent);
    InstallFixture f;
    f.addHomebrew();
    // kit.path() gives the fixture's own place for a system path, so the row with Xcode needs no
    // real Xcode on the machine.
    const QString developer = f.kit.path(QStringLiteral("/Applications/Xcode.app/Contents/Developer"));
    if (xcodePresent)
        f.kit.makeFolder(developer);
    f.kit.addTool(QStringLiteral("xcodes"));
    f.kit.addTool(QStringLiteral("xcode-select")).answers(0, "/Library/Developer/CommandLineTools\n");
    f.kit.addTool(QStringLiteral("xcodebuild")).answers(0, "Xcode 26.5\n");
    // sudo is a fake that records its arguments, so nothing runs as root. The fake is registered
    // under its full system path, and a call that found another sudo by name would be missing from
    // the record.
    f.kit.addTool(QStringLiteral("/usr/bin/sudo"));
    f.kit.addTool(QStringLiteral("pod")).answers(0, "1.16.2\n");
    const InstallSteps steps = table(f.build()).xcodeInstallationSteps();
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps.first().runner, InstallStep::Runner::homebrew);
    const InstallFixture::ScriptRun run = f.runStep(steps.last());
    QVERIFY2(run.exitCode == 0, qPrintable(joined(run.lines)));
    QCOMPARE(run.lines.last(), QStringLiteral("Xcode/iOS-Entwicklungsumgebung bereit"));

    const QList<QStringList> xcodes = f.callsOf(QStringLiteral("xcodes"));
    const QStringList install = { QStringLiteral("install"), QStringLiteral("26.5"), QStringLiteral("--update") };
    // An exact either-or: Xcode is installed when it is missing and must not be installed again
    // when it is there.
    QCOMPARE(xcodes.contains(install), !xcodePresent);
    QVERIFY(xcodes.contains({ QStringLiteral("select"), QStringLiteral("26.5") }));
    QVERIFY(xcodes.contains({ QStringLiteral("runtimes"), QStringLiteral("install"), QStringLiteral("iOS 26.5") }));
    QVERIFY(xcodes.contains({ QStringLiteral("runtimes"), QStringLiteral("install"), QStringLiteral("iOS 18.5") }));
    QVERIFY(f.callsOf(QStringLiteral("brew"))
                .contains({ QStringLiteral("install"), QStringLiteral("xcodes"), QStringLiteral("aria2"),
                    QStringLiteral("cocoapods") }));
    // sudo and what it runs by their system paths: sudo without secure_path
    // would search the user's PATH, Homebrew's folders first; root's
    // command starts from an empty environment with root's own HOME.
    const QList<QStringList> sudo = f.callsOf(QStringLiteral("/usr/bin/sudo"));
    // The start that each command run as root has to have: -H for root's home folder, then the
    // part that empties the environment. The test takes that part from the same function the app
    // offers, so a change there needs no change here.
    const QStringList asRoot = QStringList { QStringLiteral("-H") }
        + ElevatedScript::emptyEnvironment(f.kit.systemPaths(), corvane::core::Platform::macOs);
    const QString xcodeSelect = f.kit.path(QStringLiteral("/usr/bin/xcode-select"));
    const QString xcodebuild = f.kit.path(QStringLiteral("/usr/bin/xcodebuild"));
    // Selecting the folder needs Xcode to exist. In the other row it is still missing after the
    // installation, because the fake xcodes puts nothing in place, so no such call may appear. The
    // licence is accepted in both rows.
    QCOMPARE(sudo.contains(asRoot + QStringList { xcodeSelect, QStringLiteral("-s"), developer }), xcodePresent);
    QVERIFY(sudo.contains(asRoot + QStringList { xcodebuild, QStringLiteral("-license"), QStringLiteral("accept") }));
}

// Every catalogue row on both platforms: the steps its install and its
// removal choose. Off macOS no step of macOS's is ever chosen: no cask, no
// Docker Desktop (whose script removed Docker's links below /usr/local/bin
// as root and ran brew), no Xcode.
void InstallStepsTest::stepsOfEveryRowOnBothPlatforms_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("macOs");
    QTest::addColumn<QStringList>("install");
    QTest::addColumn<QStringList>("removal");
    const QString clt = QStringLiteral("Xcode Command Line Tools sicherstellen");
    const QString brew = QStringLiteral("Homebrew sicherstellen");
    const QString asdf = QStringLiteral("asdf sicherstellen");
    const QStringList node
        = { QStringLiteral("asdf und Plugins sicherstellen"), QStringLiteral("Node Runtime über asdf sicherstellen") };
    const QStringList java = { asdf, QStringLiteral("Java Plugin installieren"),
        QStringLiteral("Java für Android-Builds einrichten"), QStringLiteral("Android SDK und Emulator einrichten") };
    // id, install steps (without the Command Line Tools step of macOS),
    // removal steps, and whether both exist on Linux too.
    struct Row {
        const char* id;
        QStringList install;
        QStringList removal;
        bool linux;
    };
    // One entry per catalogue row. The install lists are written without the Command Line Tools
    // step, which the loop below adds for macOS. Where the last value is false, Linux gets neither
    // list from here: the install comes from linuxInstalls, if it has an entry, and there is no
    // removal.
    const QList<Row> rows = {
        { "git", { brew, "Git installieren" }, { "Git deinstallieren" }, true },
        { "brew", { brew }, {}, true },
        { "asdf", { brew, "asdf über Brew installieren", "asdf in der Standard-Shell einrichten" },
            { "asdf deinstallieren" }, true },
        { "cv", { "cv CLI installieren", "cv CLI in der Standard-Shell einrichten" }, { "cv CLI entfernen" }, true },
        { "asdf-plugin-nodejs", { brew, asdf, "Node.js Plugin installieren" }, { "asdf Plugin nodejs entfernen" },
            true },
        { "asdf-plugin-flutter", { brew, asdf, "Flutter Plugin installieren" }, { "asdf Plugin flutter entfernen" },
            true },
        { "asdf-plugin-java", { brew, asdf, "Java Plugin installieren" }, { "asdf Plugin java entfernen" }, true },
        { "asdf-plugin-hugo", { brew, asdf, "Hugo Plugin installieren" }, { "asdf Plugin hugo entfernen" }, true },
        { "asdf-plugin-python", { brew, asdf, "Python Plugin installieren" }, { "asdf Plugin python entfernen" },
            true },
        { "asdf-plugin-php", { brew, asdf, "PHP Plugin installieren" }, { "asdf Plugin php entfernen" }, true },
        { "asdf-plugin-ruby", { brew, asdf, "Ruby Plugin installieren" }, { "asdf Plugin ruby entfernen" }, true },
        { "docker", { brew, "Docker Desktop installieren und starten" }, { "Docker deinstallieren" }, false },
        { "chrome", { brew, "Google Chrome installieren" }, { "Google Chrome deinstallieren" }, false },
        { "claude", QStringList { brew } + node + QStringList { "Claude Code CLI installieren" },
            { "Claude Code CLI entfernen" }, true },
        { "codex", QStringList { brew } + node + QStringList { "Codex CLI installieren" }, { "Codex CLI entfernen" },
            true },
        { "claude-desktop", { brew, "Claude Code Desktop installieren" }, { "Claude Desktop deinstallieren" }, false },
        { "codex-desktop", { brew, "ChatGPT Desktop installieren" }, { "Codex Desktop deinstallieren" }, false },
        { "cursor", { brew, "Cursor installieren" }, { "Cursor deinstallieren" }, false },
        { "antigravity", { brew, "Antigravity installieren" }, { "Antigravity deinstallieren" }, false },
        { "code", { brew, "VS Code installieren" }, { "VS Code deinstallieren" }, false },
        { "code-server", { "Code-Server installieren" }, { "Code-Server entfernen" }, true },
        { "idea", { brew, "IntelliJ IDEA Ultimate Edition installieren" },
            { "IntelliJ IDEA Ultimate Edition deinstallieren" }, false },
        // Installed and removed through the editor extension service.
        { "corvane-extension", {}, {}, true },
        { "android-sdk", QStringList { brew, "Android Studio installieren" } + java,
            { "Android Studio deinstallieren" }, false },
        { "xcode-clt", {}, {}, false },
        { "xcode", { brew, "Xcode und iOS-Tools installieren" }, {}, false },
        { "pod", { brew, "CocoaPods installieren" }, { "CocoaPods deinstallieren" }, true },
    };
    // Linux's own routes where macOS's are not chosen.
    const QMap<QString, QStringList> linuxInstalls = {
        { QStringLiteral("docker"), { QStringLiteral("Docker Engine einrichten") } },
        { QStringLiteral("android-sdk"), java },
    };
    for (const Row& row : rows) {
        const QString id = QString::fromLatin1(row.id);
        QStringList macOsInstall = row.install;
        // Rows that install nothing stay empty, and the Command Line Tools row consists of that
        // one step. Every other row gets it in front: "git" has three steps on macOS, starting
        // with the tools, and two on Linux, starting with Homebrew.
        if (id != QLatin1String("xcode-clt") && !macOsInstall.isEmpty())
            macOsInstall.prepend(clt);
        else if (id == QLatin1String("xcode-clt"))
            macOsInstall = { clt };
        QTest::addRow("%s on macOS", row.id) << id << true << macOsInstall << row.removal;
        // An id that linuxInstalls does not hold gives an empty list, so "chrome" has no steps on
        // Linux, while "docker" has one step to install and none to remove.
        QTest::addRow("%s on Linux", row.id) << id << false << (row.linux ? row.install : linuxInstalls.value(id))
                                             << (row.linux ? row.removal : QStringList());
    }
}

void InstallStepsTest::stepsOfEveryRowOnBothPlatforms()
{
    QFETCH(QString, id);
    QFETCH(bool, macOs);
    QFETCH(QStringList, install);
    QFETCH(QStringList, removal);
    InstallFixture f;
    f.platform = macOs ? ProcessContext::Platform::macOs : ProcessContext::Platform::otherUnix;
    DeveloperWorkspaceService& service = f.build();
    // Install steps are resolved by a task that has to be awaited, removal steps by a direct call.
    // Neither runs a script here; only the choice is tested.
    const InstallSteps installSteps
        = corvane::testing::awaitTask(service.developerInstalls().installer().resolveInstallationSteps(id));
    const InstallSteps removalSteps = service.developerInstalls().uninstallSteps().resolveUninstallationSteps(id);
    QCOMPARE(labelsOf(installSteps), install);
    QCOMPARE(labelsOf(removalSteps), removal);
    // Whether the app offers a removal must follow from whether there are steps for it. The editor
    // extension is the exception: it can be removed although both of its lists are empty.
    QCOMPARE(service.supportsToolUninstall(id), !removal.isEmpty() || id == QLatin1String("corvane-extension"));
    if (macOs)
        return;
    // The labels alone would not show a macOS command hidden in a shared step, so the script texts
    // are searched too. On macOS such marks are expected, hence the return before this.
    for (const InstallStep& step : installSteps + removalSteps)
        QVERIFY2(macOsMarksOf(step).isEmpty(),
            qPrintable(step.label + QStringLiteral(": ") + macOsMarksOf(step).join(", ")));
}

// The catalogue and the step table agree: off macOS the rows that the app
// cannot install there say so with the neutral mark (Xcode: not on this
// system; the desktop apps: installs on macOS only, with a download page),
// and no prerequisite holds them. Every other row has its route.
void InstallStepsTest::rowsWithoutALinuxRouteSaySo()
{
    InstallFixture f;
    f.platform = ProcessContext::Platform::otherUnix;
    DeveloperWorkspaceService& service = f.build();
    QStringList covered;
    QStringList onlyOnMacOs;
    // The order of the entries matters, because the list of desktop apps at the end is compared in
    // that order.
    for (const ToolCheckEntry& entry : service.developerTools().entries({})) {
        const QString id = entry.executable();
        covered << id;
        const DeveloperToolStatus row = corvane::testing::awaitTask(entry.inspect());
        const InstallSteps steps = service.developerInstalls().steps().unixInstallationStepsFor(id);
        // The extension has no steps in this table but is not neutral either, so the rule below
        // does not fit it. It was added to "covered" before this, so it still counts.
        if (id == QLatin1String("corvane-extension"))
            continue;
        // Compared in both directions: a row without steps must carry the neutral mark, and a row
        // with the mark must have no steps. Otherwise the app would offer an install that does
        // nothing or hide one that works.
        QVERIFY2(steps.isEmpty() == PlatformSupport::isNeutral(row), qPrintable(id));
        if (!PlatformSupport::isNeutral(row))
            continue;
        // Both flags are false, the case in which a gate would hold back other rows. The label has
        // to come out unchanged, so the user still reads the real reason.
        const DeveloperToolStatus gated = InstallPrerequisites::applyGate(row, false, false, f.platform);
        QCOMPARE(gated.versionLabel(), row.versionLabel());
        // Neutral rows with another label, such as Xcode's, end here. Those that can be installed
        // on macOS need a usable button and a page to open, as the button has no script to run.
        if (row.versionLabel() == PlatformSupport::installsOnlyOnMacOsLabel) {
            onlyOnMacOs << id;
            QVERIFY(row.installEnabled());
            QVERIFY2(PlatformSupport::downloadPage(row).has_value(), qPrintable(id));
        }
    }
    // As many as there are entries in stepsOfEveryRowOnBothPlatforms_data(). A new tool changes
    // this number and needs an entry there, which this check brings to mind.
    QCOMPARE(covered.size(), 27);
    QCOMPARE(onlyOnMacOs,
        QStringList({ "chrome", "claude-desktop", "codex-desktop", "cursor", "antigravity", "code", "idea" }));
}

// The test class is declared in a .cpp file, so the code that moc generates for Q_OBJECT has to be
// included below, after the class is known.
CORVANE_TEST_MAIN(InstallStepsTest)

#include "tst_install_steps.moc"
