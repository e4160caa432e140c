/*
 * Runs the macOS path resolver and the platform shell against a temporary file tree, with scripted
 * swift, open and osascript tools that the fixture writes. Each test builds its own fixture,
 * passes its paths and environment on through processContext and waits for the coroutine's value.
 * The checks then look at two sides: the value returned and, where it matters, the calls or
 * arguments a fake tool recorded. Rows whose path must be judged without a process prove it by a
 * call count of zero.
 */
#include "l10n/app_localizations.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "workspace/desktop/mac_os_icloud_path.h"
#include "workspace/service/fake_tool_fixture.h"
#include "workspace/service/native_platform_shell.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using corvane::core::SystemPaths;
using corvane::testing::awaitTask;
using corvane::testing::FakeToolFixture;
using namespace corvane::workspace;

namespace {

// Relative to the fixture root, because makeFolder and makeLink are given paths of that form;
// "home" is the HOME that "~" leads to.
const QString cloudFolder = QStringLiteral("home/Library/Mobile Documents/com~apple~CloudDocs");

// The children of the fixture: its system paths, HOME and PATH, on macOS
// (the Linux desktop has its own test).
ProcessContext processContext(const FakeToolFixture& fixture)
{
    // The environment is copied into the callback here, so the callback keeps no reference to the
    // fixture. Tool files written afterwards are still found, which openFolderFailures relies on.
    return ProcessContext(SystemPaths::under(fixture.root()), [environment = fixture.environment()] {
        return environment;
    }).withPlatform(ProcessContext::Platform::macOs);
}

} // namespace

// The macOS form of the desktop: the iCloud Drive test of a path, and the
// Finder and the folder chooser as the workspace's platform shell uses them.
class TestMacOsDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The third column matters as much as the answer: a blank path or one that already contains
    // the cloud folder's name is settled from the text alone, and the others cost one run of
    // swift.
    void cloudSyncedTest_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for the fixture root
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("startsProcess");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("blank") << "   " << false << false;
        // This path lies outside the fixture and need not exist, since the text decides.
        QTest::newRow("marker in the text")
            << "/Users/x/Library/Mobile Documents/com~apple~CloudDocs/ws" << true << false;
        QTest::newRow("ordinary folder") << "@/home/Documents/corvane" << false << true;
        QTest::newRow("link into the cloud folder") << "@/links/cloud" << true << true;
        // The last folder does not exist yet, so the answer has to come from the part of the path
        // that does.
        QTest::newRow("missing folder below the link") << "@/links/cloud/new-workspace" << true << true;
        // "~" must be expanded before the link is followed: home/cloud-link leads to Projects
        // inside the cloud folder.
        QTest::newRow("link below the home folder") << "~/cloud-link" << true << true;
        QTest::newRow("missing folder and parent") << "@/nowhere/at/all" << false << true;
    }
    void cloudSyncedTest()
    {
        QFETCH(QString, path);
        QFETCH(bool, synced);
        QFETCH(bool, startsProcess);
        FakeToolFixture fixture;
        fixture.writeSwift();
        makeCloudTree(fixture);
        MacOsICloudPath cloud(processContext(fixture));

        // Only rows with "@" change here; the "~" row reaches the resolver unexpanded.
        QCOMPARE(awaitTask(cloud.isICloudSyncedPath(path.replace(QLatin1Char('@'), fixture.root()))), synced);
        QCOMPARE(fixture.callCount(QStringLiteral("swift")), startsProcess ? 1 : 0);
    }

    // Without the Swift interpreter, when it fails or when it hangs, the
    // file system answers: links still lead into the cloud folder.
    void canonicalPathFallback_data()
    {
        QTest::addColumn<QString>("swiftBody"); // empty: no swift at all
        QTest::newRow("no swift") << QString();
        QTest::newRow("swift fails") << QStringLiteral("echo broken; exit 1\n");
        // Exit code 0 with no output must count as a failure too, or an empty path would be taken
        // as the answer.
        QTest::newRow("swift prints nothing") << QStringLiteral("exit 0\n");
        // With exec the sleep takes the shell's place, so ending the started process ends the
        // sleep as well.
        QTest::newRow("swift hangs") << QStringLiteral("exec sleep 30\n");
    }
    void canonicalPathFallback()
    {
        QFETCH(QString, swiftBody);
        FakeToolFixture fixture;
        if (!swiftBody.isEmpty())
            fixture.writeTool(fixture.path(QStringLiteral("usr/bin/swift")), swiftBody);
        makeCloudTree(fixture);
        MacOsICloudPath cloud(processContext(fixture));
        // Cuts the wait in the hanging row to 0.3 s; the other rows end by themselves.
        cloud.setProbeTimeLimitForTesting(std::chrono::milliseconds(300));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(awaitTask(cloud.isICloudSyncedPath(fixture.path(QStringLiteral("links/cloud/new")))));
        // The bound lies between the 0.3 s limit and the 30 s sleep, wide enough for a slow
        // machine and still proof that the sleep was not waited out.
        QVERIFY(clock.elapsed() < 20000); // a hanging swift runs 30 s
        // The expected path is canonical because the temporary folder may itself lie behind a
        // link. "new" is added by hand, as canonicalFilePath() gives an empty string for a missing
        // entry.
        const QString canonicalCloud = QFileInfo(fixture.path(cloudFolder)).canonicalFilePath();
        QCOMPARE(awaitTask(cloud.resolveCanonicalPath(fixture.path(QStringLiteral("links/cloud/new")))),
            std::optional<QString>(canonicalCloud + QStringLiteral("/new")));
    }

    void canonicalPathKeepsNonAsciiNames()
    {
        FakeToolFixture fixture;
        fixture.writeSwift();
        fixture.makeFolder(QStringLiteral("Grüße ✓/Projekte"));
        MacOsICloudPath cloud(processContext(fixture));
        const QString folder = fixture.path(QStringLiteral("Grüße ✓/Projekte"));

        // The two leading spaces must be trimmed; otherwise the path would count as relative.
        QCOMPARE(awaitTask(cloud.resolveCanonicalPath(QStringLiteral("  ") + folder)),
            std::optional<QString>(QFileInfo(folder).canonicalFilePath()));
        QCOMPARE(fixture.callCount(QStringLiteral("swift")), 1);
        // Decoding leaves the line end in place, so trimming is a separate step for the caller.
        QCOMPARE(MacOsICloudPath::decodeOutput(QStringLiteral("/Users/zoë/Ünïcode\n").toUtf8()),
            QStringLiteral("/Users/zoë/Ünïcode\n"));
    }

    // Calls the file system form directly, without a process context. It covers an existing path,
    // a missing last part, a missing parent and a relative path.
    void fallbackForms()
    {
        FakeToolFixture fixture;
        fixture.makeFolder(QStringLiteral("real/inner"));
        fixture.makeLink(QStringLiteral("link"), QStringLiteral("real"));
        const QString real = QFileInfo(fixture.path(QStringLiteral("real"))).canonicalFilePath();

        QCOMPARE(MacOsICloudPath::resolveCanonicalPathFallback(fixture.path(QStringLiteral("link/inner"))),
            real + QStringLiteral("/inner"));
        QCOMPARE(MacOsICloudPath::resolveCanonicalPathFallback(fixture.path(QStringLiteral("link/missing"))),
            real + QStringLiteral("/missing"));
        // With the parent missing too, the path comes back as it was given; not even links in the
        // fixture root are resolved.
        QCOMPARE(MacOsICloudPath::resolveCanonicalPathFallback(fixture.path(QStringLiteral("gone/missing"))),
            fixture.path(QStringLiteral("gone/missing")));
        QCOMPARE(MacOsICloudPath::resolveCanonicalPathFallback(QStringLiteral("relative/x")),
            QDir::current().absoluteFilePath(QStringLiteral("relative/x")));
    }

    // "--" ends the options, so a path that starts with a dash is not read as one. An empty
    // argument list means that the tool must not have been started.
    void revealPath_data()
    {
        QTest::addColumn<QString>("path"); // relative to the fixture root; "-" for blank
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("openArguments"); // "@" stands for the fixture root
        QTest::newRow("blank") << "-" << false << QStringList();
        QTest::newRow("file is selected") << "ws/readme.md" << true << QStringList { "-R", "--", "@/ws/readme.md" };
        QTest::newRow("folder is opened") << "ws" << true << QStringList { "--", "@/ws" };
        // Just the direct parent is tried: "ws/gone" opens "ws", while "gone/gone" in the next row
        // fails although the fixture root above it exists.
        QTest::newRow("missing entry opens its parent") << "ws/gone" << true << QStringList { "--", "@/ws" };
        QTest::newRow("missing entry and parent") << "gone/gone" << false << QStringList();
    }
    void revealPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, opened);
        QFETCH(QStringList, openArguments);
        FakeToolFixture fixture;
        fixture.writeRecordingTool(QStringLiteral("open"));
        // Creates the "ws" folder along with the file, so the folder rows need no setup of their
        // own.
        fixture.makeFile(QStringLiteral("ws/readme.md"));
        NativePlatformShell shell(processContext(fixture));

        const QString argument = path == QStringLiteral("-") ? QStringLiteral("  ") : fixture.path(path);
        QCOMPARE(awaitTask(shell.revealPathInFileManager(argument)), opened);
        openArguments.replaceInStrings(QStringLiteral("@"), fixture.root());
        QCOMPARE(fixture.recordedArguments(QStringLiteral("open")), openArguments);
    }

    void openFolderFailures()
    {
        FakeToolFixture fixture;
        // The shell is built before any tool exists and is used again below, so a failed search
        // for "open" must not be remembered.
        NativePlatformShell shell(processContext(fixture));
        fixture.makeFolder(QStringLiteral("ws"));

        // No "open" on the children's PATH.
        QVERIFY(!awaitTask(shell.openPathInFileManager(fixture.path(QStringLiteral("ws")))));

        fixture.writeRecordingTool(QStringLiteral("open"));
        fixture.setToolExitCode(QStringLiteral("open"), 1);
        QVERIFY(!awaitTask(shell.revealPathInFileManager(fixture.path(QStringLiteral("ws")))));
        QVERIFY(!awaitTask(shell.openPathInFileManager(QStringLiteral(" "))));
        // Only the reveal call reached the tool: the first call found none, and the blank path is
        // refused before a start.
        QCOMPARE(fixture.callCount(QStringLiteral("open")), 1);
    }

    void openFolderCreatesItWhenAsked()
    {
        FakeToolFixture fixture;
        fixture.writeRecordingTool(QStringLiteral("open"));
        NativePlatformShell shell(processContext(fixture));
        const QString folder = fixture.path(QStringLiteral("new/Örtlich"));

        // Without the second argument a missing folder still gives success, but it is not created.
        QVERIFY(awaitTask(shell.openPathInFileManager(folder)));
        QVERIFY(!QFileInfo::exists(folder));
        // Asks for creation, which has to make the parent "new" as well. The trailing spaces must
        // be gone from both the folder's name and the tool's argument.
        QVERIFY(awaitTask(shell.openPathInFileManager(folder + QStringLiteral("  "), true)));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(fixture.recordedArguments(QStringLiteral("open")), (QStringList { QStringLiteral("--"), folder }));
    }

    void copyPathLabelFollowsTheLanguage()
    {
        // The label depends on the localizations passed in alone, so no shell object is needed.
        QCOMPARE(NativePlatformShell::copyPathLabel(*corvane::l10n::lookupAppLocalizations(QStringLiteral("en"))),
            QStringLiteral("Copy path"));
        QCOMPARE(NativePlatformShell::copyPathLabel(*corvane::l10n::lookupAppLocalizations(QStringLiteral("it"))),
            QStringLiteral("Copia percorso"));
    }

    // The expression is one AppleScript text passed after "-e". A blank initial path leaves out
    // the "default location" part, and spaces around a path are trimmed.
    void pickDirectory_data()
    {
        QTest::addColumn<QString>("initialPath");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("expression");
        QTest::newRow("plain prompt") << "  "
                                      << "Ordner wählen"
                                      << "POSIX path of (choose folder with prompt \"Ordner wählen\")";
        QTest::newRow("with initial folder")
            << " /Users/me/ws "
            << "Pick"
            << "POSIX path of (choose folder with prompt \"Pick\" default location POSIX file \"/Users/me/ws\")";
        // Each quote and each backslash gets a backslash in front, or the script's string would
        // end early: /a"b\c has to arrive as /a\"b\\c.
        QTest::newRow("quotes and backslashes")
            << "/a\"b\\c"
            << "Say \"hi\" \\ bye"
            << "POSIX path of (choose folder with prompt \"Say \\\"hi\\\" \\\\ bye\" "
               "default location POSIX file \"/a\\\"b\\\\c\")";
    }
    void pickDirectory()
    {
        QFETCH(QString, initialPath);
        QFETCH(QString, prompt);
        QFETCH(QString, expression);
        FakeToolFixture fixture;
        fixture.writeRecordingTool(QStringLiteral("osascript"));
        // The line end after the path must go, while the trailing slash stays in the result.
        fixture.setToolOutput(QStringLiteral("osascript"), QStringLiteral("/Users/me/Dokumente/Zoë/\n").toUtf8());
        NativePlatformShell shell(processContext(fixture));

        QCOMPARE(awaitTask(shell.pickDirectory(initialPath, prompt)),
            std::optional<QString>(QStringLiteral("/Users/me/Dokumente/Zoë/")));
        QCOMPARE(
            fixture.recordedArguments(QStringLiteral("osascript")), (QStringList { QStringLiteral("-e"), expression }));
    }

    // Three causes lead to the same empty result: no osascript at all, output of blanks only, and
    // a failing exit code.
    void pickDirectoryGivesNoneWhenCancelledOrEmpty()
    {
        FakeToolFixture fixture;
        NativePlatformShell shell(processContext(fixture));
        QCOMPARE(awaitTask(shell.pickDirectory({}, QStringLiteral("x"))), std::optional<QString>());

        fixture.writeRecordingTool(QStringLiteral("osascript"));
        fixture.setToolOutput(QStringLiteral("osascript"), "  \n");
        QCOMPARE(awaitTask(shell.pickDirectory({}, QStringLiteral("x"))), std::optional<QString>());

        // The output holds a usable path this time, so the exit code alone must decide.
        fixture.setToolOutput(QStringLiteral("osascript"), "/chosen/\n");
        fixture.setToolExitCode(QStringLiteral("osascript"), 1); // the user pressed Cancel
        QCOMPARE(awaitTask(shell.pickDirectory({}, QStringLiteral("x"))), std::optional<QString>());
    }

private:
    // Builds two ways into the cloud folder, one link outside the home folder and one inside it,
    // plus an ordinary folder as the counterexample.
    static void makeCloudTree(const FakeToolFixture& fixture)
    {
        fixture.makeFolder(cloudFolder + QStringLiteral("/Projects"));
        fixture.makeFolder(QStringLiteral("home/Documents/corvane"));
        fixture.makeLink(QStringLiteral("links/cloud"), cloudFolder);
        fixture.makeLink(QStringLiteral("home/cloud-link"), cloudFolder + QStringLiteral("/Projects"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below; without it the meta-object would be missing at link time.
CORVANE_TEST_MAIN(TestMacOsDesktop)
#include "tst_mac_os_desktop.moc"
