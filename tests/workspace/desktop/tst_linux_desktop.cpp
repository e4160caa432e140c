// The Linux desktop: the file manager on the session bus (a fake
// FileManager1 in the test's own bus) or xdg-open, the user's terminal, the
// folder dialog of the screens, the desktop apps, Chrome, and opening a
// project's terminal AI tool in the terminal. Fake programs only.

#include "fake_file_manager_bus.h"
#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/desktop/desktop_shell_linux.h"
#include "workspace/launch/project_launcher.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/terminal_launcher_linux.h"
#include "workspace/service/native_platform_shell.h"

#include <QDBusConnection>
#include <QDir>
#include <QUrl>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeFileManagerBus;
using corvane::testing::FakeToolKit;

namespace {

// Every fake here ends by itself, so its exit code decides.
constexpr std::chrono::milliseconds untilTheFakeEnds = FakeToolKit::untilTheFakeEnds;

// The platform is fixed to otherUnix here, so shells, launchers and lookups built from this
// context are told the same platform whatever system runs the tests.
ProcessContext linuxContext(const FakeToolKit& kit)
{
    return kit.processContext().withPlatform(ProcessContext::Platform::otherUnix);
}

// A bus connection that is not connected: a machine without a session bus.
QDBusConnection noBus()
{
    // The socket path does not exist, so the attempt fails and the connection stays unconnected.
    // It has a name of its own because QtDBus keeps connections by name, which holds it apart from
    // sessionBus(), used by the file manager test.
    return QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/corvane-no-bus"), QStringLiteral("corvane-no-bus"));
}

// The bus goes in as a callable that hands out a copy of the connection, so a test decides per
// shell whether there is a bus: sessionBus() or noBus(). Left out, the dialog is an empty
// FolderDialog, a case that folderChooserIsTheScreensDialog checks at its end.
std::shared_ptr<LinuxDesktopShell> desktopOn(const FakeToolKit& kit, QDBusConnection bus, FolderDialog dialog = {})
{
    return std::make_shared<LinuxDesktopShell>(
        linuxContext(kit), std::move(dialog), [bus] { return bus; }, untilTheFakeEnds);
}

// The URI as it is expected on the bus, percent-encoded: a folder "Mein Projekt" ends in
// "Mein%20Projekt". Comparing with a plain path or a readable URL would fail for names with
// blanks.
QString fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

// Each test, and each data row, builds its own FakeToolKit, so programs, environment, files and
// recorded invocations do not carry over. The usual course is to set up the fakes, build the shell
// or launcher on them, await one task, then compare what was started. Most tests also install
// macOS programs such as open, osascript or mdfind as bait: they could be started, so an empty
// record for them shows that the Linux way was taken.
class TestLinuxDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row for each kind of path: an existing folder is shown itself, a file is selected inside
    // its folder, and a path that does not exist leads to its parent.
    void fileManagerOnTheSessionBus_data()
    {
        QTest::addColumn<QString>("path"); // below the kit's home
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("shown"); // below the kit's home
        QTest::newRow("folder") << "Mein Projekt"
                                << "ShowFolders"
                                << "Mein Projekt";
        QTest::newRow("file is selected") << "Mein Projekt/README.md"
                                          << "ShowItems"
                                          << "Mein Projekt/README.md";
        // Nothing creates "gone", so a call for it would name a missing entry; the expected call
        // is ShowFolders with "Mein Projekt", not ShowItems.
        QTest::newRow("missing entry opens its parent") << "Mein Projekt/gone"
                                                        << "ShowFolders"
                                                        << "Mein Projekt";
    }
    void fileManagerOnTheSessionBus()
    {
        QFETCH(QString, path);
        QFETCH(QString, method);
        QFETCH(QString, shown);
        FakeToolKit kit;
        // This one file serves all three rows: its folder is the target of the first and the
        // parent expected by the third.
        kit.makeFile(kit.home() + QStringLiteral("/Mein Projekt/README.md"));
        kit.addXdgOpen();
        FakeFileManagerBus fileManager;
        // Without the fake on the bus there is nothing that could record the calls, so the row is
        // skipped instead of failing on a machine without such a bus.
        if (!fileManager.isRegistered())
            QSKIP("No session bus of its own (run through dbus-run-session)");
        NativePlatformShell shell(desktopOn(kit, QDBusConnection::sessionBus()));

        QVERIFY(awaitTask(shell.revealPathInFileManager(kit.home() + QLatin1Char('/') + path)));
        // A failed QCOMPARE leaves the test function, so this size check also guards the first()
        // calls below against an empty list.
        QCOMPARE(fileManager.calls().size(), 1);
        QCOMPARE(fileManager.calls().first().method, method);
        QCOMPARE(fileManager.calls().first().uris, QStringList { fileUri(kit.home() + QLatin1Char('/') + shown) });
        // xdg-open was available, so its empty record shows that the bus call was enough and the
        // folder was not opened a second time.
        QVERIFY(kit.invocations(QStringLiteral("xdg-open")).isEmpty());
    }

    // Without FileManager1 (no session bus, or none offers it), xdg-open
    // opens the folder; for a file, its folder (it would open the file in
    // its app otherwise). "open" is never asked.
    void fileManagerFallsBackToXdgOpen()
    {
        FakeToolKit kit;
        const QString folder = kit.makeFolder(kit.home() + QStringLiteral("/ws"));
        const QString file = kit.makeFile(folder + QStringLiteral("/notes.txt"));
        kit.addXdgOpen();
        kit.addTool(QStringLiteral("open"));
        NativePlatformShell shell(desktopOn(kit, noBus()));

        QVERIFY(awaitTask(shell.openPathInFileManager(folder)));
        QVERIFY(awaitTask(shell.revealPathInFileManager(file)));
        const QList<corvane::testing::ToolInvocation> calls = kit.invocations(QStringLiteral("xdg-open"));
        QCOMPARE(calls.size(), 2);
        // Both calls end at the same argument by different ways: the first was given the folder,
        // the second was given notes.txt and had to step up to its parent.
        QCOMPARE(calls.at(0).arguments, QStringList { folder });
        QCOMPARE(calls.at(1).arguments, QStringList { folder });
        QVERIFY(kit.invocations(QStringLiteral("open")).isEmpty());

        // From here the fake exits with 3. That code has to reach the caller as false, since there
        // is no further program to fall back to.
        kit.tool(QStringLiteral("xdg-open")).answers(3);
        QVERIFY(!awaitTask(shell.openPathInFileManager(folder)));
    }

    // Two ways to pass the folder are covered. kitty and x-terminal-emulator get no arguments and
    // rely on the working directory alone; the other three also get an option, joined with "=" for
    // gnome-terminal and xfce4-terminal, as two arguments for konsole.
    void terminalChoice_data()
    {
        QTest::addColumn<QStringList>("terminals"); // fakes on PATH
        QTest::addColumn<QString>("terminalVariable"); // TERMINAL; "-": unset
        QTest::addColumn<QString>("started");
        QTest::addColumn<QStringList>("arguments"); // "@" stands for the folder
        QTest::newRow("TERMINAL first") << QStringList { "kitty", "x-terminal-emulator" } << "kitty"
                                        << "kitty" << QStringList();
        QTest::newRow("the system's default terminal") << QStringList { "x-terminal-emulator", "gnome-terminal" } << "-"
                                                       << "x-terminal-emulator" << QStringList();
        // A TERMINAL that cannot be found must not end the search: it goes on to the installed
        // gnome-terminal, which then gets its own option.
        QTest::newRow("TERMINAL names nothing there") << QStringList { "gnome-terminal" } << "no-such-terminal"
                                                      << "gnome-terminal" << QStringList { "--working-directory=@" };
        QTest::newRow("konsole") << QStringList { "konsole" } << "-"
                                 << "konsole" << QStringList { "--workdir", "@" };
        QTest::newRow("xfce4-terminal") << QStringList { "xfce4-terminal" } << "-"
                                        << "xfce4-terminal" << QStringList { "--working-directory=@" };
    }
    void terminalChoice()
    {
        QFETCH(QStringList, terminals);
        QFETCH(QString, terminalVariable);
        QFETCH(QString, started);
        QFETCH(QStringList, arguments);
        FakeToolKit kit;
        for (const QString& name : std::as_const(terminals))
            kit.addTerminal(name);
        kit.addTool(QStringLiteral("open"));
        kit.addTool(QStringLiteral("/usr/bin/osascript"));
        // "-" means the test does not touch the variable, which differs from setting it to an
        // empty text.
        if (terminalVariable != QLatin1String("-"))
            kit.setEnvironmentValue(QStringLiteral("TERMINAL"), terminalVariable);
        // The blank, the apostrophe and the double quotes would split or break the path if it were
        // pasted unquoted into a command line.
        const QString folder = kit.makeFolder(kit.home() + QStringLiteral("/it's a \"project\""));
        NativePlatformShell shell(desktopOn(kit, noBus()));

        QVERIFY(awaitTask(shell.openPathInTerminal(folder)));
        const QList<corvane::testing::ToolInvocation> calls = kit.invocations(started);
        QCOMPARE(calls.size(), 1);
        // replaceInStrings changes the fetched list in place and returns it, so
        // "--working-directory=@" becomes one argument holding the whole folder, quotes and blank
        // included.
        QCOMPARE(calls.first().arguments, arguments.replaceInStrings(QStringLiteral("@"), folder));
        // Checked in all rows, also for terminals that get the folder as an option.
        QCOMPARE(calls.first().workingDirectory, folder);
        // Counted over all fakes: one start in total, so neither a second terminal nor open or
        // osascript ran as well.
        QCOMPARE(kit.allInvocations().size(), 1);
    }

    // With no terminal among the fakes the call has to report false and start nothing. The message
    // names the four terminals that are looked for without TERMINAL; kitty is missing from it
    // because it is reached through that variable.
    void noTerminalOpensNothing()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("open"));
        const QString folder = kit.makeFolder(kit.home() + QStringLiteral("/ws"));
        NativePlatformShell shell(desktopOn(kit, noBus()));
        QVERIFY(!awaitTask(shell.openPathInTerminal(folder)));
        QVERIFY(kit.allInvocations().isEmpty());
        QCOMPARE(LinuxTerminalLauncher(linuxContext(kit)).missingTerminalText(),
            QStringLiteral("Kein Terminal gefunden (gesucht: x-terminal-emulator, gnome-terminal, konsole, "
                           "xfce4-terminal)."));
    }

    // The terminal AI tools run inside the user's terminal, in the project
    // folder, and the user's shell stays in that window afterwards.
    void terminalToolRunsInTheTerminal_data()
    {
        // The four names from the missing-terminal message, one per row, so each is tried with a
        // command to run and not just with a folder to open.
        QTest::addColumn<QString>("terminal");
        QTest::newRow("x-terminal-emulator") << "x-terminal-emulator";
        QTest::newRow("gnome-terminal") << "gnome-terminal";
        QTest::newRow("konsole") << "konsole";
        QTest::newRow("xfce4-terminal") << "xfce4-terminal";
    }
    void terminalToolRunsInTheTerminal()
    {
        QFETCH(QString, terminal);
        FakeToolKit kit;
        // The real program, unlike the others in this test, which are fakes.
        kit.linkRealTools({ QStringLiteral("which") });
        kit.addTerminal(terminal);
        kit.addTool(QStringLiteral("claude"));
        // SHELL points at a fake that records its start and ends at once; a real interactive shell
        // would sit waiting for input and the terminal would not end.
        const QString shellPath = kit.addTool(QStringLiteral("user-shell")).path();
        kit.setEnvironmentValue(QStringLiteral("SHELL"), shellPath);
        kit.addTool(QStringLiteral("/usr/bin/osascript"));
        const QString folder = kit.makeFolder(kit.home() + QStringLiteral("/Kunden portal's \"web\""));
        const ExecutableLookup lookup(linuxContext(kit));
        // The launcher is given *desktop, not the shared pointer, so this variable has to stay
        // alive as long as the launcher. The same holds for lookup.
        const std::shared_ptr<LinuxDesktopShell> desktop = desktopOn(kit, noBus());
        ProjectLauncher launcher(
            lookup, *desktop, [](QString) -> QCoro::Task<QStringList> { co_return QStringList(); }, untilTheFakeEnds);

        QVERIFY(awaitTask(launcher.launchToolForProject(QStringLiteral("claude"), folder)));
        // claude is started inside the terminal and not by the launcher itself, so its record may
        // appear after the launch task is done; QTRY_COMPARE polls for it instead of looking once.
        QTRY_COMPARE(kit.invocations(QStringLiteral("claude")).size(), 1);
        const QList<corvane::testing::ToolInvocation> claude = kit.invocations(QStringLiteral("claude"));
        QCOMPARE(claude.first().workingDirectory, folder);
        QCOMPARE(claude.first().arguments, QStringList());
        // The user's shell comes after claude has ended, hence a second wait. It must start in the
        // project folder too.
        QTRY_COMPARE(kit.invocations(QStringLiteral("user-shell")).size(), 1);
        QCOMPARE(kit.invocations(QStringLiteral("user-shell")).first().workingDirectory, folder);
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/osascript")).isEmpty());
    }

    void folderChooserIsTheScreensDialog()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("osascript"));
        const QString projects = kit.makeFolder(kit.home() + QStringLiteral("/Projekte"));
        QStringList asked;
        std::optional<QString> answer = QStringLiteral("  /home/lena/Entwicklung  ");
        // Both variables are captured by reference: asked collects what the shell passes on, and a
        // later change to answer changes what the dialog returns. They are declared before the
        // shell and so outlive its copy of the dialog.
        const FolderDialog dialog
            = [&asked, &answer](QString initialPath, QString prompt) -> QCoro::Task<std::optional<QString>> {
            asked << initialPath << prompt;
            co_return answer;
        };
        NativePlatformShell shell(desktopOn(kit, noBus(), dialog));

        // Blanks are trimmed in both directions: the start folder reaches the dialog without them,
        // and the chosen path comes back without the two on either side.
        QCOMPARE(awaitTask(shell.pickDirectory(
                     QLatin1Char(' ') + projects + QLatin1Char(' '), QStringLiteral("Ordner wählen"))),
            std::optional<QString>(QStringLiteral("/home/lena/Entwicklung")));
        // The extra parentheses are needed because the comma inside the braces would otherwise
        // split the macro's arguments.
        QCOMPARE(asked, (QStringList { projects, QStringLiteral("Ordner wählen") }));
        answer.reset(); // cancelled
        // A cancelled dialog gives an empty optional, not an optional holding an empty string, so
        // callers can tell it from a choice.
        QCOMPARE(awaitTask(shell.pickDirectory(QString(), QStringLiteral("x"))), std::optional<QString>());
        QVERIFY(kit.allInvocations().isEmpty());

        // With no dialog set the result is the same as for a cancelled one.
        NativePlatformShell withoutDialog(desktopOn(kit, noBus()));
        QCOMPARE(awaitTask(withoutDialog.pickDirectory(QString(), QStringLiteral("x"))), std::optional<QString>());
    }

    // The dialog would show a folder that does not exist (yet) as the app's
    // working folder: it opens at the nearest one that does.
    void folderDialogOpensAtAnExistingFolder_data()
    {
        // "~/Projekte/neu/corvane" has to climb two levels, since neither corvane nor neu exists,
        // and stops at Projekte. Texts that give no absolute path, "corvane" and the empty one,
        // end at the home folder.
        QTest::addColumn<QString>("configured"); // "~": the kit's home
        QTest::addColumn<QString>("opened");
        QTest::newRow("existing folder") << "~/Projekte"
                                         << "~/Projekte";
        QTest::newRow("missing folder: nearest existing parent") << "~/Projekte/neu/corvane"
                                                                 << "~/Projekte";
        QTest::newRow("blanks and a trailing slash") << " ~/Projekte/neu/ "
                                                     << "~/Projekte";
        QTest::newRow("a file: its folder") << "~/Projekte/notes.txt"
                                            << "~/Projekte";
        QTest::newRow("relative: home") << "corvane"
                                        << "~";
        QTest::newRow("none: home") << ""
                                    << "~";
    }
    void folderDialogOpensAtAnExistingFolder()
    {
        QFETCH(QString, configured);
        QFETCH(QString, opened);
        FakeToolKit kit;
        kit.makeFile(kit.home() + QStringLiteral("/Projekte/notes.txt"));
        // Swaps the "~" of the rows for the kit's home, also behind a leading blank. The parameter
        // is a copy, and the plain auto return type returns a new string rather than a reference
        // to it.
        const auto inHome = [&kit](QString path) { return path.replace(QLatin1Char('~'), kit.home()); };
        QStringList asked;
        // Answers as if cancelled, since this test is about the folder the dialog is asked to open
        // at.
        const FolderDialog dialog = [&asked](QString initialPath, QString) -> QCoro::Task<std::optional<QString>> {
            asked << initialPath;
            co_return std::nullopt;
        };
        NativePlatformShell shell(desktopOn(kit, noBus(), dialog));
        const std::optional<QString> chosen = awaitTask(shell.pickDirectory(inHome(configured), QStringLiteral("x")));
        QVERIFY(!chosen);
        // A list with one entry also shows that the dialog was asked just once.
        QCOMPARE(asked, QStringList { inHome(opened) });
    }

    // There is no iCloud Drive on Linux: not even the marker counts, and
    // nothing runs.
    void noFolderIsCloudSynced()
    {
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/bin/swift"));
        NativePlatformShell shell(desktopOn(kit, noBus()));
        // The path has the form of an iCloud Drive folder on macOS, yet the answer is no, as it is
        // for the plain home folder after it.
        QVERIFY(!awaitTask(
            shell.isCloudSyncedPath(kit.home() + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs/ws"))));
        QVERIFY(!awaitTask(shell.isCloudSyncedPath(kit.home())));
        QVERIFY(kit.allInvocations().isEmpty());
    }

    // "executable" starts the program directly, "entry" has just a .desktop file and goes through
    // xdg-open, and "none" has neither.
    void desktopAppsByExecutableOrEntry_data()
    {
        QTest::addColumn<QString>("installedAs"); // "executable", "entry" or "none"
        QTest::newRow("executable on PATH") << "executable";
        QTest::newRow("desktop entry") << "entry";
        QTest::newRow("missing") << "none";
    }
    void desktopAppsByExecutableOrEntry()
    {
        QFETCH(QString, installedAs);
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("which") });
        kit.addXdgOpen();
        // The macOS open command and the app bundle below are present in all rows. In the "none"
        // row they are the sole trace of the app and must not count as an installation.
        kit.addTool(QStringLiteral("/usr/bin/open"));
        kit.makeFolder(kit.path(QStringLiteral("/Applications/Claude.app")));
        QString entry;
        if (installedAs == QLatin1String("executable"))
            kit.addTool(QStringLiteral("claude-desktop"));
        // The Exec line names a program that is not installed in this row, so finding the app
        // rests on the entry file alone.
        if (installedAs == QLatin1String("entry"))
            entry = kit.makeFile(kit.home() + QStringLiteral("/.local/share/applications/claude-desktop.desktop"),
                "[Desktop Entry]\nType=Application\nName=Claude\nExec=claude-desktop %u\n");
        const QString folder = kit.makeFolder(kit.home() + QStringLiteral("/a b"));
        const ExecutableLookup lookup(linuxContext(kit));
        const std::shared_ptr<LinuxDesktopShell> desktop = desktopOn(kit, noBus());
        ProjectLauncher launcher(
            lookup, *desktop, [](QString) -> QCoro::Task<QStringList> { co_return QStringList(); }, untilTheFakeEnds);

        const bool opened = awaitTask(launcher.launchToolForProject(QStringLiteral("claude-desktop"), folder));
        const QString url = ProjectLauncher::desktopAppUrl(QStringLiteral("claude-desktop"), folder);
        // The expected URL comes from ProjectLauncher itself, so comparing with it would not
        // notice wrong encoding; this line checks apart from it that "a b" became "a%20b".
        QVERIFY(url.contains(QStringLiteral("a%20b")));
        QVERIFY(kit.invocations(QStringLiteral("/usr/bin/open")).isEmpty());
        // Launcher and lookup have to agree that the app is missing. The return ends this row,
        // since there is no started program to compare.
        if (installedAs == QLatin1String("none")) {
            QVERIFY(!opened);
            QVERIFY(!awaitTask(lookup.desktopAppIsInstalled(QStringLiteral("claude-desktop"))));
            return;
        }
        QVERIFY(opened);
        const QString program
            = installedAs == QLatin1String("entry") ? QStringLiteral("xdg-open") : QStringLiteral("claude-desktop");
        QCOMPARE(kit.invocations(program).size(), 1);
        QCOMPARE(kit.invocations(program).first().arguments, QStringList { url });
        // An app known by its entry resolves to the path of the .desktop file, not to a program.
        if (!entry.isEmpty())
            QCOMPARE(awaitTask(lookup.resolveDesktopAppPath(QStringLiteral("claude-desktop"))),
                std::optional<QString>(entry));
    }

    // Three names searched on PATH, one absolute path in Chrome's own folder, and one row where
    // nothing but the macOS bundle is there.
    void chromeOnLinux_data()
    {
        QTest::addColumn<QString>("installed"); // a name on PATH or an absolute path; "-" for none
        QTest::addColumn<bool>("found");
        QTest::newRow("google-chrome") << "google-chrome" << true;
        QTest::newRow("google-chrome-stable") << "google-chrome-stable" << true;
        QTest::newRow("chromium") << "chromium" << true;
        QTest::newRow("Chrome's own folder") << "/opt/google/chrome/google-chrome" << true;
        QTest::newRow("only the macOS bundle") << "-" << false;
    }
    void chromeOnLinux()
    {
        QFETCH(QString, installed);
        QFETCH(bool, found);
        FakeToolKit kit;
        kit.makeFolder(kit.path(QStringLiteral("/Applications/Google Chrome.app")));
        // If mdfind were asked, it would report the bundle and make the last row find Chrome; the
        // empty record at the end rules that out.
        kit.addTool(QStringLiteral("mdfind")).answers(0, "/Applications/Google Chrome.app\n");
        QString path;
        if (installed != QLatin1String("-"))
            path = kit.addTool(installed).path();
        const ExecutableLookup lookup(linuxContext(kit));
        QCOMPARE(awaitTask(lookup.toolIsInstalled(QStringLiteral("chrome"))), found);
        // The resolved path must be that of the very fake that was installed; with none, it is an
        // empty optional.
        QCOMPARE(awaitTask(lookup.resolveToolPath(QStringLiteral("chrome"))),
            found ? std::optional<QString>(path) : std::optional<QString>());
        QVERIFY(kit.invocations(QStringLiteral("mdfind")).isEmpty());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
CORVANE_TEST_MAIN(TestLinuxDesktop)
#include "tst_linux_desktop.moc"
