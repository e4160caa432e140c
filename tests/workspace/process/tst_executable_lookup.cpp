/*
 * Checks which paths ExecutableLookup tries for a tool, in which order, and which answers of
 * which, defaults and mdfind it accepts. The kit supplies a home, a fixture root and a bin folder
 * that serves as the search path, so the results do not hang on what the machine has installed.
 * Most tests plant files and fake tools, build a lookup for a fixed platform, wait for its
 * coroutine and compare the path found. The recorded calls then show which probes ran and which
 * were not needed.
 */
#include "fake_tool_kit.h"
#include "raises_start_error.h"
#include "support/test_environment.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/process_output.h"
#include "workspace/process/process_start_error.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::FakeToolKit;
using corvane::testing::raisesStartError;

namespace {

// "H/..." is below the kit's home, "R/..." below its fixture root.
QStringList expand(const FakeToolKit& kit, const QStringList& paths)
{
    QStringList expanded;
    for (const QString& path : paths) {
        // Only the letter is replaced and the slash stays: "H/go/bin/cv" becomes the home folder
        // followed by "/go/bin/cv". Paths with neither prefix, such as "/go path/bin/cv", pass
        // unchanged.
        if (path.startsWith(QLatin1String("H/")))
            expanded << kit.home() + path.mid(1);
        else if (path.startsWith(QLatin1String("R/")))
            expanded << kit.root() + path.mid(1);
        else
            expanded << path;
    }
    return expanded;
}

QStringList argumentsOfCalls(const FakeToolKit& kit, const QString& tool)
{
    // Gives one text per recorded call, with its arguments joined by spaces. A which call with a
    // single path therefore yields just that path, which can be compared with a list of
    // candidates.
    QStringList arguments;
    for (const auto& call : kit.invocations(tool))
        arguments << call.arguments.join(QLatin1Char(' '));
    return arguments;
}

} // namespace

class TestExecutableLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candidateOrder_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("goPath");
        QTest::addColumn<QStringList>("expected");
        const QStringList brew
            = { QStringLiteral("R/home/linuxbrew/.linuxbrew/bin/%1"), QStringLiteral("H/.linuxbrew/bin/%1"),
                  QStringLiteral("R/opt/homebrew/bin/%1"), QStringLiteral("R/usr/local/bin/%1") };
        // Builds the part that the rows share: the four Homebrew folders, then what a tool adds in
        // between, then the two system folders and the asdf shim. For git that makes seven paths,
        // from R/home/linuxbrew/.linuxbrew/bin/git to H/.asdf/shims/git.
        const auto common = [&](const QString& tool, const QStringList& betweenBrewAndSystem = {}) {
            QStringList list;
            for (const QString& folder : brew)
                list << folder.arg(tool);
            list << betweenBrewAndSystem;
            list << QStringLiteral("R/usr/bin/") + tool << QStringLiteral("R/bin/") + tool
                 << QStringLiteral("H/.asdf/shims/") + tool;
            return list;
        };
        QTest::newRow("any tool") << "git"
                                  << "" << common(QStringLiteral("git"));
        QTest::newRow("docker: own folders first")
            << "docker"
            << ""
            << QStringList { QStringLiteral("H/.docker/bin/docker"),
                   QStringLiteral("R/Applications/Docker.app/Contents/Resources/bin/docker") }
                + common(QStringLiteral("docker"));
        // The space in the GOPATH is part of the folder name: the value is neither split nor
        // quoted, and its bin folder comes right after the default H/go/bin.
        QTest::newRow("cv with GOPATH") << "cv"
                                        << "/go path"
                                        << QStringList { QStringLiteral("H/.local/bin/cv"),
                                               QStringLiteral("H/go/bin/cv"), QStringLiteral("/go path/bin/cv") }
                + common(QStringLiteral("cv"));
        // A GOPATH of blanks counts as none. Without that rule the list would gain a candidate
        // such as "   /bin/cv".
        QTest::newRow("cv with blank GOPATH")
            << "cv"
            << "   "
            << QStringList { QStringLiteral("H/.local/bin/cv"), QStringLiteral("H/go/bin/cv") }
                + common(QStringLiteral("cv"));
        // R/usr/local/bin/asdf is expected twice, once among the tool's own folders and once in
        // the common part: the candidate list keeps duplicates.
        QTest::newRow("asdf") << "asdf"
                              << ""
                              << QStringList { QStringLiteral("H/.asdf/bin/asdf"),
                                     QStringLiteral("R/usr/local/bin/asdf"),
                                     QStringLiteral("R/opt/homebrew/opt/asdf/libexec/bin/asdf"),
                                     QStringLiteral("R/usr/local/opt/asdf/libexec/bin/asdf"),
                                     QStringLiteral("R/home/linuxbrew/.linuxbrew/opt/asdf/libexec/bin/asdf"),
                                     QStringLiteral("H/.linuxbrew/opt/asdf/libexec/bin/asdf") }
                + common(QStringLiteral("asdf"));
        // The launcher in the home folder stands between R/usr/local/bin and R/usr/bin, so a
        // Homebrew copy still comes before it.
        QTest::newRow("code-server: home launcher before the system folders")
            << "code-server"
            << "" << common(QStringLiteral("code-server"), { QStringLiteral("H/.local/bin/code-server") });
        // The command inside the bundle is appended after the common part, so a code command in
        // any of the usual folders is tried before it.
        QTest::newRow("code: application bundle last") << "code"
                                                       << ""
                                                       << common(QStringLiteral("code"))
                + QStringList { QStringLiteral(
                    "R/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code") };
    }
    void candidateOrder()
    {
        QFETCH(QString, tool);
        QFETCH(QString, goPath);
        QFETCH(QStringList, expected);
        FakeToolKit kit;
        // An empty column leaves GOPATH unset, while the row of blanks really sets it, so that row
        // covers a variable that is there but has no usable value.
        if (!goPath.isEmpty())
            kit.setEnvironmentValue(QStringLiteral("GOPATH"), goPath);
        // The platform is set by hand, so the macOS paths are checked on whatever system runs the
        // tests.
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        // The prefixes are expanded here and not in the data function because each run makes its
        // own kit, whose folders are not known earlier.
        QCOMPARE(lookup.knownExecutableCandidates(tool), expand(kit, expected));
    }

    void homeFolderUnsetOrEmpty()
    {
        FakeToolKit kit;
        kit.removeEnvironmentValue(QStringLiteral("HOME"));
        const ExecutableLookup unset(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        // An unset HOME falls back to the current folder, ".". An empty HOME, further down, is
        // taken as it is and leaves paths that begin at the root: "./.asdf/shims/git" against
        // "/.asdf/shims/git".
        QCOMPARE(unset.homeDirectory(), QStringLiteral("."));
        QCOMPARE(unset.knownExecutableCandidates(QStringLiteral("git")).last(), QStringLiteral("./.asdf/shims/git"));

        kit.setEnvironmentValue(QStringLiteral("HOME"), QString());
        const ExecutableLookup empty(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QCOMPARE(empty.knownExecutableCandidates(QStringLiteral("git")).last(), QStringLiteral("/.asdf/shims/git"));
    }

    void intellijCandidatesListTheApplicationsFolders()
    {
        FakeToolKit kit;
        kit.makeFolder(QStringLiteral("/Applications/IntelliJ IDEA 2025.2.app"));
        kit.makeFolder(QStringLiteral("/Applications/IntelliJ IDEA.app")); // a fixed name: listed once
        kit.makeFile(QStringLiteral("/Applications/IntelliJ IDEA File.app")); // a file: nothing
        kit.makeFolder(QStringLiteral("/Applications/Other.app"));
        const QString bundle = QStringLiteral("/%1/Contents/MacOS/idea");
        const QStringList fixed = { QStringLiteral("IntelliJ IDEA.app"), QStringLiteral("IntelliJ IDEA Ultimate.app"),
            QStringLiteral("IntelliJ IDEA CE.app"), QStringLiteral("IntelliJ IDEA Community Edition.app") };
        // The fixed names are expected whether or not they exist; of the four only "IntelliJ
        // IDEA.app" was made. The versioned bundle found by listing the folder follows them. The
        // home folder has no Applications folder to list, so it adds its fixed names only, and the
        // Toolbox script comes last: 4 + 1 + 4 + 1 = 10 paths.
        QStringList expected;
        for (const QString& name : fixed)
            expected << kit.path(QStringLiteral("/Applications")) + bundle.arg(name);
        expected << kit.path(QStringLiteral("/Applications")) + bundle.arg(QStringLiteral("IntelliJ IDEA 2025.2.app"));
        for (const QString& name : fixed)
            expected << kit.home() + QStringLiteral("/Applications") + bundle.arg(name);
        expected << kit.home() + QStringLiteral("/Library/Application Support/JetBrains/Toolbox/scripts/idea");

        QCOMPARE(macosJetBrainsIdeaCandidates(kit.home(), &ExecutableLookup::joinAll, kit.systemPaths()), expected);
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        const QStringList candidates = lookup.knownExecutableCandidates(QStringLiteral("idea"));
        // Exactly two candidates follow the IntelliJ block, the last of them the snap path checked
        // below. With 10 expected paths and n candidates, the block starts at n - 12.
        QCOMPARE(candidates.mid(candidates.size() - expected.size() - 2, expected.size()), expected);
        QCOMPARE(candidates.last(), kit.path(QStringLiteral("/var/lib/snapd/snap/bin/intellij-idea-ultimate")));
    }

    void resolveGitFromHomebrewAfterTwoFailedWhichRuns()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("which")).answers(1);
        const QString git = kit.addTool(QStringLiteral("/opt/homebrew/bin/git")).path();
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));

        QCOMPARE(QCoro::waitFor(lookup.resolveExecutable(QStringLiteral("git"))), std::optional(git));
        // Homebrew's git is the third candidate. The first two do not exist and each cost a which
        // run; the third is there as a file and is taken without asking which.
        QCOMPARE(argumentsOfCalls(kit, QStringLiteral("which")),
            QStringList({ kit.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/git")),
                kit.home() + QStringLiteral("/.linuxbrew/bin/git") }));
        // Finding a program must not start it.
        QVERIFY(kit.invocations(QStringLiteral("/opt/homebrew/bin/git")).isEmpty());
    }

    void resolveFindsToolOnSearchPathThroughBareName()
    {
        FakeToolKit kit;
        // The search path is the kit's bin folder alone, so the real which has to be linked into
        // it to be found at all.
        kit.linkRealTools({ QStringLiteral("which") });
        const QString tool = kit.addTool(QStringLiteral("only-on-path")).path();
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        // The tool lies in the bin folder, which is none of the known folders, so the full paths
        // fail and only the bare name handed to which finds it.
        QCOMPARE(QCoro::waitFor(lookup.resolveExecutable(QStringLiteral("only-on-path"))), std::optional(tool));
        QVERIFY(QCoro::waitFor(lookup.commandExists(QStringLiteral("only-on-path"))));
        QVERIFY(!QCoro::waitFor(lookup.commandExists(QStringLiteral("nowhere"))));
    }

    void resolveTriesEveryCandidateInOrder()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("which")).answers(1);
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QCOMPARE(QCoro::waitFor(lookup.resolveExecutable(QStringLiteral("antigravity"))), std::nullopt);
        // With which failing and no candidate on disk, nothing stops the search early, so the
        // recorded calls are the complete order: the full paths of both names first, then the bare
        // names, with antigravity-ide before antigravity.
        const QStringList expected = lookup.knownExecutableCandidates(QStringLiteral("antigravity"))
            + lookup.knownExecutableCandidates(QStringLiteral("antigravity-ide"))
            + QStringList { QStringLiteral("antigravity-ide"), QStringLiteral("antigravity") };
        QCOMPARE(argumentsOfCalls(kit, QStringLiteral("which")), expected);
    }

    // An object destroyed while one of its lookups waits for a probe: the
    // lookup goes on with its own copy of what it needs, tries the rest of
    // the candidates and ends as it would have.
    void aLookupOutlivesItsObject_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("toolId");
        QTest::newRow("executable") << "linux"
                                    << "tool";
        QTest::newRow("desktop app on Linux") << "linux"
                                              << "claude-desktop";
        QTest::newRow("Codex desktop app on macOS") << "macOS"
                                                    << "codex-desktop";
    }
    void aLookupOutlivesItsObject()
    {
        QFETCH(QString, platform);
        QFETCH(QString, toolId);
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("sleep") });
        const QString released = kit.temporaryFolder() + QStringLiteral("/released");
        // Each probe polls for a file that the test makes later. This holds the lookup inside its
        // first probe for as long as the test needs, with no guess about timing. The real sleep is
        // linked because the loop looks it up on the kit's search path.
        const QString wait = QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; ").arg(released);
        kit.addTool(QStringLiteral("which")).runs(wait + QStringLiteral("exit 1"));
        // The second argument is the bundle's Info path. ChatGPT.app is given the identifier of
        // another app, so the lookup has to reject it and go on to Codex.app after its object is
        // gone.
        kit.addTool(QStringLiteral("defaults"))
            .runs(wait
                + QStringLiteral(
                    R"(case "$2" in *ChatGPT*) echo com.openai.chat ;; *) echo com.openai.codex ;; esac)"));
        kit.makeFolder(QStringLiteral("/Applications/ChatGPT.app"));
        const QString codex = kit.makeFolder(QStringLiteral("/Applications/Codex.app"));
        const bool macOs = platform == QLatin1String("macOS");
        // Held by pointer so that the test can destroy it while the task is still unfinished.
        auto lookup = std::make_unique<ExecutableLookup>(kit.processContext().withPlatform(
            macOs ? ProcessContext::Platform::macOs : ProcessContext::Platform::otherUnix));
        // The entry is made for each row, also for "tool", where it must not count: that row is
        // looked up as an executable and expects nothing.
        const QString entry = kit.makeFile(
            lookup->desktopEntryFolders().first() + QLatin1Char('/') + toolId + QStringLiteral(".desktop"));

        // A QCoro task starts running when it is called, so the first probe is under way before
        // anything waits for the result.
        QCoro::Task<std::optional<QString>> found = lookup->resolveToolPath(toolId);
        const QString probe = macOs ? QStringLiteral("defaults") : QStringLiteral("which");
        // The order matters from here: the probe has to be running before the object is destroyed,
        // and it may be released only after that. Otherwise the lookup could end while its object
        // still lives, and the test would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(kit.invocations(probe).size(), 1, 30000);
        lookup.reset();
        kit.makeFile(released);

        const std::optional<QString> expected
            = macOs ? codex : (toolId == QLatin1String("tool") ? std::nullopt : std::optional(entry));
        QCOMPARE(QCoro::waitFor(std::move(found)), expected);
        // A second which run can only have come after the release, and so after the object was
        // destroyed.
        if (!macOs)
            QVERIFY(kit.invocations(probe).size() > 1);
    }

    void resolveSkipsWhichAnswersThatAreNoFiles()
    {
        FakeToolKit kit;
        const QString real = kit.makeFile(QStringLiteral("/elsewhere/bin/tool"), {}, true);
        // Every which call fails except those for the two bare names. For "tool" which reports
        // success but names a file that does not exist, so the answer is dropped. For "other" the
        // path stands on the second line, between blanks and a carriage return, and is still
        // found.
        kit.addTool(QStringLiteral("which"))
            .answers(1)
            .answersTo({ QStringLiteral("tool") }, 0, kit.path(QStringLiteral("/gone/tool")).toUtf8() + "\n")
            .answersTo({ QStringLiteral("other") }, 0, "\r\n  " + real.toUtf8() + "\r\n/second\n");
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QCOMPARE(QCoro::waitFor(lookup.resolveExecutable(QStringLiteral("tool"))), std::nullopt);
        QCOMPARE(QCoro::waitFor(lookup.resolveExecutable(QStringLiteral("other"))), std::optional(real));
    }

    void resolveGitPrefersTheUsualInstallation()
    {
        FakeToolKit kit;
        const QString mingw = kit.makeFile(QStringLiteral("/x/mingw64/bin/git"), {}, true);
        const QString plain = kit.makeFile(QStringLiteral("/x/bin/git"), {}, true);
        // The mingw64 path comes first in the answer, yet the second line is expected: for git all
        // lines are weighed by preference instead of taking the first file.
        kit.addTool(QStringLiteral("which"))
            .answers(1)
            .answersTo({ QStringLiteral("git") }, 0, (mingw + QLatin1Char('\n') + plain + QLatin1Char('\n')).toUtf8());
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QCOMPARE(QCoro::waitFor(lookup.resolveExecutable(QStringLiteral("git"))), std::optional(plain));
    }

    void preferredGit_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first when nothing matches")
            << QStringList { "/usr/bin/git", "/opt/homebrew/bin/git" } << "/usr/bin/git";
        // The preferred path is second in the list and is written with backslashes and a capital
        // CMD, so neither the order, the kind of slash nor the case may decide the match.
        QTest::newRow("Git for Windows cmd wins")
            << QStringList { "C:/Program Files/Git/mingw64/bin/git.exe", "C:\\Program Files\\Git\\CMD\\git.exe" }
            << "C:\\Program Files\\Git\\CMD\\git.exe";
        QTest::newRow("mingw64 avoided") << QStringList { "C:/Git/MINGW64/bin/git.exe", "C:/Other/bin/git.exe" }
                                         << "C:/Other/bin/git.exe";
        // Avoiding mingw64 is a preference and not a ban: when nothing else is left, the first
        // path is returned.
        QTest::newRow("only mingw64 left")
            << QStringList { "C:/a/mingw64/git.exe", "C:/b/mingw64/git.exe" } << "C:/a/mingw64/git.exe";
    }
    void preferredGit()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, expected);
        QCOMPARE(ExecutableLookup::pickPreferredGitExecutable(paths), std::optional(expected));
        // An empty list has no first path to fall back on and gives an empty optional. This does
        // not depend on the row.
        QCOMPARE(ExecutableLookup::pickPreferredGitExecutable({}), std::nullopt);
    }

    void outputDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<QString>("probeText");
        // The literal is split before the "e" because a hex escape takes in every hex digit that
        // follows: unsplit, it would be read as \x9fe.
        QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                             "e\r\n")
                               << QString::fromUtf8("Grüße\r\n") << QString::fromUtf8("Grüße");
        // One invalid sequence turns the whole output into Latin-1, in which e9 is é and e4 is ä.
        QTest::newRow("Latin-1 fallback")
            << QByteArray("caf\xe9 \xe4") << QString::fromUtf8("café ä") << QString::fromUtf8("café ä");
        QTest::newRow("only blanks and carriage returns") << QByteArray(" \r\n \r ") << " \r\n \r "
                                                          << "";
        QTest::newRow("nothing") << QByteArray() << ""
                                 << "";
    }
    void outputDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, decoded);
        QFETCH(QString, probeText);
        // The first function only decodes and keeps blanks and line ends. The second also removes
        // carriage returns and trims, so " \r\n \r " stays as it is in one and becomes empty in
        // the other.
        QCOMPARE(decodeOutputBytes(bytes), decoded);
        QCOMPARE(decodeProcessOutput(bytes), probeText);
    }

    void codexDesktopChecksTheBundleIdentifier()
    {
        FakeToolKit kit;
        const QString chatGpt = kit.makeFolder(QStringLiteral("/Applications/ChatGPT.app"));
        const QString codex = kit.makeFolder(QStringLiteral("/Applications/Codex.app"));
        // Only the read of ChatGPT.app's identifier succeeds. The same question about Codex.app
        // gets exit code 1, which stands for a bundle whose identifier cannot be read.
        kit.addTool(QStringLiteral("defaults"))
            .answers(1)
            .answersTo({ QStringLiteral("read"), chatGpt + QStringLiteral("/Contents/Info"),
                           QStringLiteral("CFBundleIdentifier") },
                0, "com.openai.chat\n");
        // A decoy: if Spotlight were asked although a bundle was found, its path could turn up as
        // the result, and the call would be on record.
        kit.addTool(QStringLiteral("mdfind")).answers(0, "/should/not/be/asked\n");
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));

        // ChatGPT.app names another app; Codex.app has no readable identifier
        // and is taken by its name.
        QCOMPARE(QCoro::waitFor(lookup.resolveDesktopAppPath(QStringLiteral("codex-desktop"))), std::optional(codex));
        QCOMPARE(QCoro::waitFor(lookup.resolveToolPath(QStringLiteral("codex-desktop"))), std::optional(codex));
        QVERIFY(kit.invocations(QStringLiteral("mdfind")).isEmpty());
        // No bundle for this app was made, so the desktop apps that do exist must not be taken for
        // it.
        QVERIFY(!QCoro::waitFor(lookup.toolIsInstalled(QStringLiteral("claude-desktop"))));
    }

    void codexDesktopFallsBackToSpotlight()
    {
        FakeToolKit kit;
        const QString found = kit.makeFolder(QStringLiteral("/Users/x/Applications/Codex Beta.app"));
        // The answer begins with an empty line and the path is indented. The first line with text
        // is taken, trimmed, and "/other" after it is ignored.
        kit.addTool(QStringLiteral("mdfind")).answers(0, "\n  " + found.toUtf8() + "\n/other\n");
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QCOMPARE(QCoro::waitFor(lookup.resolveDesktopAppPath(QStringLiteral("codex-desktop"))), std::optional(found));
        // The query is one argument including its inner quotes, as no shell stands between to
        // strip them.
        QCOMPARE(kit.invocations(QStringLiteral("mdfind")).first().arguments,
            QStringList { QStringLiteral("kMDItemCFBundleIdentifier == 'com.openai.codex'") });
    }

    void chromeBundleFolderNeedsNoSpotlight()
    {
        FakeToolKit kit;
        const QString chrome = kit.makeFolder(QStringLiteral("/Applications/Google Chrome.app"));
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QVERIFY(QCoro::waitFor(lookup.toolIsInstalled(QStringLiteral("chrome"))));
        // No mdfind is planted here, so the path can only come from the bundle folder itself.
        QCOMPARE(QCoro::waitFor(lookup.resolveToolPath(QStringLiteral("chrome"))), std::optional(chrome));
    }

    void chromeSpotlightWaitsOnlyTheProbeLimit()
    {
        FakeToolKit kit;
        // The late answer names an app and has exit code 0. A result of "not found" therefore
        // shows that the lookup did not wait for it.
        kit.addTool(QStringLiteral("mdfind"))
            .delayedBy(std::chrono::seconds(30))
            .answers(0, "/Applications/Chrome.app\n");
        const ExecutableLookup lookup(
            kit.processContext(std::chrono::milliseconds(300)).withPlatform(ProcessContext::Platform::macOs));
        QElapsedTimer clock;
        clock.start();
        // Not found: the probe's limit ended the wait before mdfind's answer.
        QVERIFY(!QCoro::waitFor(lookup.chromeIsInstalled()));
        QVERIFY(clock.elapsed() < 30000);
        // The stalled run was ended, with what it started.
        const auto calls = kit.invocations(QStringLiteral("mdfind"));
        // A single record also means that the probe is not tried again after its limit.
        QCOMPARE(calls.size(), 1);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(calls.first().processId));
    }

    void chromeSpotlightAnswers()
    {
        FakeToolKit kit;
        // The kit makes no such folder, yet the path is expected as the result: unlike an answer
        // from which, one from mdfind is not checked against the disk here.
        kit.addTool(QStringLiteral("mdfind")).answers(0, "\n /Volumes/x/Google Chrome.app \n");
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QVERIFY(QCoro::waitFor(lookup.chromeIsInstalled()));
        QCOMPARE(
            QCoro::waitFor(lookup.resolveChromePath()), std::optional(QStringLiteral("/Volumes/x/Google Chrome.app")));
        // The same lookup now gets exit code 1 along with a plausible path. The exit code decides,
        // and the earlier success is not remembered, since each call asks again.
        kit.tool(QStringLiteral("mdfind")).answers(1, "/Applications/Google Chrome.app\n");
        QVERIFY(!QCoro::waitFor(lookup.chromeIsInstalled()));
    }

    void chromeWithoutSpotlight()
    {
        // No mdfind at all (any system but macOS): Chrome is not found.
        FakeToolKit kit;
        const ExecutableLookup lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs));
        QVERIFY(!QCoro::waitFor(lookup.chromeIsInstalled()));
        QCOMPARE(QCoro::waitFor(lookup.resolveChromePath()), std::nullopt);
        // An mdfind that is there but cannot be started still raises.
        kit.makeFile(kit.binFolder() + QStringLiteral("/mdfind"), "not a program");
        // The execute permission makes the file count as a program, but its content is neither a
        // binary nor a script with an interpreter line, so it is the start that fails and not the
        // search.
        QFile(kit.binFolder() + QStringLiteral("/mdfind"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The task is handed to raisesStartError, whose own task is awaited for a plain yes or no,
        // so the exception does not reach the test function.
        QVERIFY(QCoro::waitFor(raisesStartError(lookup.chromeIsInstalled())));
    }
};

CORVANE_TEST_MAIN(TestExecutableLookup)
#include "tst_executable_lookup.moc"
