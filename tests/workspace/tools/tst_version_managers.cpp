/*
 * Tests how version managers are found, run and read: which startup files a shell uses, whether
 * such a file puts the asdf shims on the search path, and which versions asdf, fvm, hvm and nvm
 * report. The parser and shell tests are pure text in, value out. The others place fake
 * executables in a ToolsFixture or FakeToolKit, run the real command code against them and inspect
 * the recorded calls. Fakes and environment values are set before build, and the commands are
 * fetched from the fixture after it.
 */
#include "support/await_task.h"
#include "support/test_environment.h"
#include "tools_fixture.h"

#include "workspace/process/child_process.h"
#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/process_output.h"
#include "workspace/tools/asdf_commands.h"
#include "workspace/tools/asdf_preamble.h"
#include "workspace/tools/asdf_shell_configuration.h"
#include "workspace/tools/managed_tool_versions.h"

#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeTool;
using corvane::testing::FakeToolKit;
using corvane::testing::ToolsFixture;

// QTest::addColumn and QFETCH pass values through Qt's meta type system, so both column types are
// declared to it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(corvane::workspace::AsdfManagedShell)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Only the metadata differs between the tools the tests build; its "manager" and "pluginName"
// entries decide whom the version query asks. Name and executable are fillers.
DeveloperToolStatus managedTool(const QMap<QString, QString>& metadata)
{
    DeveloperToolStatus::Fields fields;
    fields.name = QStringLiteral("Tool");
    fields.executable = QStringLiteral("tool");
    fields.metadata = metadata;
    return DeveloperToolStatus(std::move(fields));
}

} // namespace

class TestVersionManagers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shellKindAndStartupFiles_data()
    {
        QTest::addColumn<std::optional<QString>>("shell");
        QTest::addColumn<AsdfManagedShell>("kind");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("zsh") << std::optional<QString>(QStringLiteral("/bin/zsh")) << AsdfManagedShell::zsh
                             << QStringList { "/h/.zshrc" };
        QTest::newRow("bash") << std::optional<QString>(QStringLiteral("/usr/local/bin/bash")) << AsdfManagedShell::bash
                              << QStringList { "/h/.bash_profile", "/h/.bashrc" };
        // An unset and a blank shell both count as bash, so a missing SHELL value still leads to
        // startup files.
        QTest::newRow("unset") << std::optional<QString>() << AsdfManagedShell::bash
                               << QStringList { "/h/.bash_profile", "/h/.bashrc" };
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << AsdfManagedShell::bash
                               << QStringList { "/h/.bash_profile", "/h/.bashrc" };
        // A shell that is set but has no kind of its own falls back to posix and .profile, not to
        // bash as an unset one does.
        QTest::newRow("tcsh") << std::optional<QString>(QStringLiteral("/bin/tcsh")) << AsdfManagedShell::posix
                              << QStringList { "/h/.profile" };
        QTest::newRow("pwsh") << std::optional<QString>(QStringLiteral("/usr/local/bin/pwsh"))
                              << AsdfManagedShell::powershell << QStringList { "/h/.config/powershell/profile.ps1" };
        // Backslashes, capitals and the .exe ending must all be seen through to reach "fish".
        QTest::newRow("fish, Windows path") << std::optional<QString>(QStringLiteral("C:\\tools\\FISH.exe"))
                                            << AsdfManagedShell::fish << QStringList { "/h/.config/fish/config.fish" };
    }
    void shellKindAndStartupFiles()
    {
        QFETCH(std::optional<QString>, shell);
        QFETCH(AsdfManagedShell, kind);
        QFETCH(QStringList, files);
        QCOMPARE(detectAsdfManagedShell(shell), kind);
        // The files depend on the kind alone. Bash is the kind here with two files, and their
        // order is part of the result.
        QCOMPARE(asdfShellRcAbsolutePaths(QStringLiteral("/h"), kind), files);
        // A home with a trailing "/" gives one "/" between home and file.
        QCOMPARE(asdfShellRcAbsolutePaths(QStringLiteral("/h/"), kind), files);
    }

    void shimsTest()
    {
        const AsdfManagedShell bash = AsdfManagedShell::bash;
        // The folder is written as a default expansion, ${ASDF_DATA_DIR:-$HOME/.asdf}, so the
        // check cannot rely on the plain text ".asdf/shims".
        QVERIFY(asdfShimsPathIsConfigured(
            QStringLiteral("export PATH=\"${ASDF_DATA_DIR:-$HOME/.asdf}/shims:$PATH\""), bash));
        QVERIFY(asdfShimsPathIsConfigured(
            QStringLiteral("# mine\nset PATH $ASDF_DATA_DIR/shims $PATH"), AsdfManagedShell::fish));
        // A commented-out line puts nothing on the search path. In fish's and
        // PowerShell's files the marker line of the app's block is a comment
        // itself and counts with the block's own lines after it
        // (PowerShell's first line names no shims folder); in a POSIX
        // shell's file only the block's PATH line counts.
        QVERIFY(!asdfShimsPathIsConfigured(QStringLiteral("# old: PATH=~/.asdf/shims:$PATH"), bash));
        // Indented and with no space after the comment sign, the line is still a comment.
        QVERIFY(!asdfShimsPathIsConfigured(QStringLiteral("  #export PATH=\"$HOME/.asdf/shims:$PATH\"\n"), bash));
        // The marker has blanks before and after it, which must not matter. The line after it
        // names no shims folder, so the marker has to carry the positive answer for PowerShell;
        // the same text gives a negative one for bash just below.
        const QString powershellBlock
            = QStringLiteral("export A=1\n  # asdf shims (Corvane) \nif ($null -eq $env:ASDF_DATA_DIR) {\n");
        QVERIFY(asdfShimsPathIsConfigured(powershellBlock, AsdfManagedShell::powershell));
        QVERIFY(!asdfShimsPathIsConfigured(powershellBlock, bash));
        // The marker alone, with nothing after it, does not count: a block whose own lines were
        // deleted is not a configured path.
        QVERIFY(!asdfShimsPathIsConfigured(QStringLiteral("# asdf shims (Corvane)\n"), AsdfManagedShell::fish));
        // An empty line and a commented-out line after the marker do not count as the block's own
        // lines either.
        QVERIFY(!asdfShimsPathIsConfigured(
            QStringLiteral("# asdf shims (Corvane)\n\n#export PATH=x\n"), AsdfManagedShell::fish));
        // The asdf program folder is on the path here, but without the shims folder the managed
        // tools would not be found.
        QVERIFY(!asdfShimsPathIsConfigured(QStringLiteral("export PATH=\"$HOME/.asdf/bin:$PATH\""), bash));
        // Only an assignment to PATH that runs.
        QVERIFY(!asdfShimsPathIsConfigured(QStringLiteral("alias s='ls ~/.asdf/shims'\n"), bash));
        // The assignment itself is correct, but it stands in a branch that does not run.
        QVERIFY(!asdfShimsPathIsConfigured(
            QStringLiteral("if false; then\n  export PATH=\"$HOME/.asdf/shims:$PATH\"\nfi\n"), bash));
        // Nothing after the exit is read, so the assignment does not count.
        QVERIFY(!asdfShimsPathIsConfigured(QStringLiteral("exit\nPATH=\"$HOME/.asdf/shims:$PATH\"\n"), bash));
        // A return that may run before the entry (here in a shell without a
        // prompt, as a login file's "bash -lc" is) leaves it unread.
        QVERIFY(!asdfShimsPathIsConfigured(
            QStringLiteral("[ -z \"$PS1\" ] && return\nPATH=\"$HOME/.asdf/shims:$PATH\"\n"), bash));
        // The same two lines as above in the other order: the path is set before the return can
        // happen, so the entry counts.
        QVERIFY(asdfShimsPathIsConfigured(
            QStringLiteral("PATH=\"$HOME/.asdf/shims:$PATH\"\n[ -z \"$PS1\" ] && return\n"), bash));
    }

    void asdfOutputParsers()
    {
        // The first word of a line is the name, so the address after nodejs is dropped, as are
        // indentation and empty lines. The result is a set, without order.
        QCOMPARE(AsdfCommands::parseAsdfPluginNames(
                     QStringLiteral("nodejs      https://github.com/asdf-vm/asdf-nodejs.git\n  ruby\n\n")),
            (QSet<QString> { "nodejs", "ruby" }));
        QVERIFY(AsdfCommands::parseAsdfPluginNames(QStringLiteral(" \n ")).isEmpty());
        // No output at all gives the same empty set as blank output, so callers need not tell the
        // two apart.
        QVERIFY(AsdfCommands::parseAsdfPluginNames(std::nullopt).isEmpty());
        // The star in front of a version and the padding are removed, and the order of the lines
        // is kept, unlike with the plug-in names.
        QCOMPARE(AsdfCommands::parseAsdfPluginVersions(QStringLiteral("   20.11.0\n *22.14.0\n\n")),
            (QStringList { "20.11.0", "22.14.0" }));
        QVERIFY(AsdfCommands::parseAsdfPluginVersions(QStringLiteral("  ")).isEmpty());
    }

    void managerOutputParsers()
    {
        // The bullet goes, but the "(global)" suffix stays part of the entry. The headings and the
        // channel name "stable" are left out, since they do not begin with a version number.
        QCOMPARE(ManagedToolVersions::parseFvmList(
                     QStringLiteral("Cache directory: /x\n\n● 3.24.0\n  3.19.6 (global)\nstable\nFlutter Cache\n")),
            (QStringList { "3.24.0", "3.19.6 (global)" }));
        // Versions count only below the heading, so v0.1 on the Default line is ignored. The empty
        // line right after the heading does not end the list, while v0.99, after junk and another
        // empty line, is left out.
        QCOMPARE(ManagedToolVersions::parseHvmStatus(QStringLiteral(
                     "Default: v0.1\nCached versions of the Hugo executable:\n\n  v0.128.0\n  v0.125.7\n  junk\n\n"
                     "v0.99\nCache directory: /x\n")),
            (QStringList { "v0.128.0", "v0.125.7" }));
        // The cache directory line ends the list, so the v0.1 after it is not taken for a cached
        // version.
        QCOMPARE(ManagedToolVersions::parseHvmStatus(
                     QStringLiteral("Cached versions of the Hugo executable:\nv0.120.1\nCache directory: /x\nv0.1\n")),
            QStringList { "v0.120.1" });
        // Without the heading a line that looks like a version is not enough.
        QVERIFY(ManagedToolVersions::parseHvmStatus(QStringLiteral("v0.1\n")).isEmpty());
        // The star, the brackets and the leading v are stripped, so "(v16.20.2)" becomes 16.20.2.
        QCOMPARE(ManagedToolVersions::parseNvmList(QStringLiteral(
                     "->     v20.11.0\n  * v18.19.1\n(v16.20.2)\ndefault -> 20 (-> v20.11.0)\nsystem\n")),
            (QStringList { "18.19.1", "16.20.2" }));
        // Blanks and the leading v go and the second line is ignored: " v22.14.0 " followed by
        // "next" gives 22.14.0.
        QCOMPARE(ManagedToolVersions::normalizeNodeVersionString(QStringLiteral(" v22.14.0 \nnext")),
            std::optional<QString>(QStringLiteral("22.14.0")));
        // Words in place of a version give no value rather than an empty string.
        QCOMPARE(ManagedToolVersions::normalizeNodeVersionString(QStringLiteral("No current version")), std::nullopt);
        QCOMPARE(ManagedToolVersions::normalizeNodeVersionString(QStringLiteral("unknown")), std::nullopt);
    }

    // The direct run finds asdf, hands it its data folder and a PATH led by
    // the shims, and reads its output.
    void directRun()
    {
        ToolsFixture f;
        FakeTool& asdf = f.kit.addTool(f.kit.home() + QStringLiteral("/.asdf/bin/asdf"));
        // The answers carry the extras of a real listing, an address, indentation and a star, so
        // this also checks that the run's output passes through the parsers.
        asdf.answersTo({ "plugin", "list" }, 0, "nodejs   https://example.test/asdf-nodejs.git\nruby\n")
            .answersTo({ "list", "nodejs" }, 0, "  20.11.0\n *22.14.0\n");
        f.build();
        const AsdfCommands& commands = f.tools().asdf();

        QCOMPARE(awaitTask(commands.loadInstalledAsdfPluginNames()), (QSet<QString> { "nodejs", "ruby" }));
        QCOMPARE(awaitTask(commands.loadAsdfPluginVersions(QStringLiteral("nodejs"))),
            (QStringList { "20.11.0", "22.14.0" }));
        const auto call = asdf.invocations().first();
        const QString home = f.kit.home();
        QCOMPARE(call.environment.value(QStringLiteral("ASDF_DATA_DIR")), home + QStringLiteral("/.asdf"));
        const QStringList path = call.environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'));
        // The order is the point here: the shims come before the program folders, so a managed
        // version wins over others. The .asdf/bin folder is expected twice, and what lies between
        // the first four entries and the last is left open.
        QCOMPARE(path.mid(0, 4),
            (QStringList { home + "/.asdf/shims", home + "/.asdf/bin", home + "/.asdf/bin",
                f.kit.path(QStringLiteral("/opt/homebrew/opt/asdf/libexec/bin")) }));
        // The kit's own bin folder comes last, so the folders added for asdf take precedence over
        // it.
        QCOMPARE(path.last(), f.kit.binFolder());
    }

    // asdf under ASDF_DATA_DIR is not among the lookup's candidates: the run
    // through bash with the preamble finds it there.
    void loginShellRunFindsAsdfOfTheDataFolder()
    {
        ToolsFixture f;
        const QString data = f.kit.makeFolder(f.kit.home() + QStringLiteral("/asdf-data"));
        // Moves the data folder away from .asdf, where the direct run of the test above found the
        // executable.
        f.kit.setEnvironmentValue(QStringLiteral("ASDF_DATA_DIR"), data);
        FakeTool& asdf = f.kit.addTool(data + QStringLiteral("/bin/asdf"));
        // The apostrophe would end a single-quoted string in bash. The fake is set up for the
        // exact argument "it's", so the version arrives only if the name is quoted correctly on
        // its way through the shell.
        asdf.answersTo({ "list", "it's" }, 0, "1.0.0\n");
        f.build();
        QCOMPARE(awaitTask(f.tools().asdf().loadAsdfPluginVersions(QStringLiteral("it's"))), QStringList { "1.0.0" });
        // One recorded run shows that asdf was reached once for the query, with no second attempt.
        QCOMPARE(asdf.invocations().size(), 1);
    }

    // Without asdf anywhere the shell run ends with 1; a version query never
    // installs asdf, even where Homebrew could.
    void missingAsdfGivesEmptyResultsAndInstallsNothing()
    {
        ToolsFixture f;
        // Homebrew is there on purpose: without it an unwanted install could not even be tried,
        // and the check at the end would prove nothing.
        FakeTool& brew = f.addSystemTool(QStringLiteral("/opt/homebrew/bin/brew"));
        f.build();
        QVERIFY(awaitTask(f.tools().asdf().loadAsdfPluginVersions(QStringLiteral("nodejs"))).isEmpty());
        QVERIFY(awaitTask(f.tools().asdf().loadInstalledAsdfPluginNames()).isEmpty());
        // The raw command reports the failure as an empty optional, while the two queries above
        // turn it into an empty list and an empty set.
        QVERIFY(!awaitTask(f.tools().asdf().runAsdfCommand({ QStringLiteral("--version") })).has_value());
        // Other brew calls are allowed; only an "install" among the arguments fails the test.
        for (const auto& call : brew.invocations())
            QVERIFY2(!call.arguments.contains(QStringLiteral("install")), qPrintable(call.arguments.join(' ')));
    }

    void pluginNamesFromDisk()
    {
        ToolsFixture f;
        // Answers with an empty line, so the plugin list names nothing and the names expected
        // below must come from the plugins folder.
        f.kit.addTool(f.kit.home() + QStringLiteral("/.asdf/bin/asdf")).answers(0, "\n");
        f.kit.makeFolder(f.kit.home() + QStringLiteral("/.asdf/plugins/java"));
        // A plain file among the plug-ins is not a plug-in, so README must not appear in the
        // result.
        f.kit.makeFile(f.kit.home() + QStringLiteral("/.asdf/plugins/README"));
        // The link points to a folder that does not exist and still counts as a plug-in, so the
        // entry itself matters and not its target.
        QVERIFY(QFile::link(
            f.kit.home() + QStringLiteral("/nowhere"), f.kit.home() + QStringLiteral("/.asdf/plugins/hugo")));
        f.build();
        QCOMPARE(awaitTask(f.tools().asdf().loadInstalledAsdfPluginNames()), (QSet<QString> { "java", "hugo" }));
    }

    // The head of the asdf scripts: data folder, the install lock, and the
    // Homebrew install of a missing asdf only where asked for.
    void asdfPreamble_data()
    {
        QTest::addColumn<bool>("install");
        QTest::newRow("install and removal steps") << true;
        QTest::newRow("probes") << false;
    }
    void asdfPreamble()
    {
        QFETCH(bool, install);
        FakeToolKit kit;
        // The script runs in bash for real, so the tools it needs are linked into the kit; brew
        // below stays a fake that only records its calls.
        kit.linkRealTools({ QStringLiteral("mkdir"), QStringLiteral("flock"), QStringLiteral("echo") });
        FakeTool& brew = kit.addTool(QStringLiteral("brew"));
        const AsdfPreamble preamble { HomebrewShell(kit.systemPaths()) };
        // The two added lines make the result of the preamble visible: the first prints the data
        // folder it has set, the second runs a command through its lock function.
        const QString script = preamble.script(install ? AsdfPreamble::MissingAsdf::installWithHomebrew
                                                       : AsdfPreamble::MissingAsdf::leaveMissing)
            + QStringLiteral("echo \"$ASDF_DATA_DIR\"\n_cv_with_asdf_install_lock echo locked\n");
        const ProcessRun run = awaitTask(runChildProcess(kit.processContext(), kit.path(QStringLiteral("/bin/bash")),
            { QStringLiteral("-c"), script }, std::chrono::seconds(10)));
        QVERIFY2(run.exitCode == 0, run.standardError.constData());
        // Two lines are expected and nothing else, so the preamble must not print anything of its
        // own to standard output. The final line break of echo is gone after decoding.
        QCOMPARE(decodeProcessOutput(run.standardOutput), kit.home() + QStringLiteral("/.asdf\nlocked"));
        // The lock file is still there after the script has ended, so its existence does not mean
        // that the lock is held.
        QVERIFY(QFileInfo::exists(kit.home() + QStringLiteral("/.cache/corvane/asdf-install.lock")));
        // Looks for the exact arguments "install asdf" among the brew calls, so other calls do not
        // count as an install.
        bool installed = false;
        for (const auto& call : brew.invocations())
            installed = installed || call.arguments == QStringList { "install", "asdf" };
        // Compared in both directions: the install must happen in the first row and must not
        // happen in the probe row.
        QCOMPARE(installed, install);
    }

    void managedToolVersions()
    {
        ToolsFixture f;
        f.kit.addTool(QStringLiteral("/usr/local/bin/fvm")).answersTo({ "list" }, 0, "● 3.24.0\n");
        FakeTool& asdf = f.kit.addTool(f.kit.home() + QStringLiteral("/.asdf/bin/asdf"));
        asdf.answersTo({ "list", "python" }, 0, "3.12.1\n");
        f.build();
        const ManagedToolVersions& versions = f.tools().managedToolVersions();
        // A "manager" entry sends the query to that manager, here fvm; the next line has only a
        // "pluginName" and goes to asdf with "list python".
        QCOMPARE(awaitTask(versions.load(managedTool({ { "manager", "fvm" } }))), QStringList { "3.24.0" });
        QCOMPARE(awaitTask(versions.load(managedTool({ { "pluginName", "python" } }))), QStringList { "3.12.1" });
        // nvm is missing: nothing, without raising.
        QVERIFY(awaitTask(versions.load(managedTool({ { "manager", "nvm" } }))).isEmpty());
        // Without a manager and a plug-in nothing runs at all.
        const int calls = f.kit.allInvocations().size();
        // The call count was taken just before, so comparing it afterwards shows that the empty
        // result came without starting a process.
        QVERIFY(awaitTask(versions.load(managedTool({}))).isEmpty());
        QCOMPARE(f.kit.allInvocations().size(), calls);
    }
};

CORVANE_TEST_MAIN(TestVersionManagers)
#include "tst_version_managers.moc"
