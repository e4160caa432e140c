// Opening a project in a launcher tool (fake editors, osascript and open),
// the default launcher and the last-opened time.

#include "fake_tool_kit.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_version_info.h"
#include "core/shell_quote.h"
#include "platform/plugins/memory_preference_store.h"
#include "workspace/desktop/desktop_shell_mac.h"
#include "workspace/launch/default_project_tool.h"
#include "workspace/launch/project_launcher.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/service/project_last_opened_store.h"
#include "workspace/tools/tool_status_cache.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeToolKit;

namespace {

// A launcher on macOS (the Linux desktop's has its own test) whose editor
// preparation answers the given arguments and counts its calls. Its fakes
// end by themselves: their exit codes decide, not the foreground wait.
struct Launcher {
    // The members are built in declaration order, so the lookup is complete before the desktop and
    // the launcher take it. The preparation callback captures this object and appends to its list,
    // so a Launcher must stay where it was built: a copy would still report into the first one.
    explicit Launcher(const FakeToolKit& kit, QStringList editorArguments = {},
        std::chrono::milliseconds foregroundWait = FakeToolKit::untilTheFakeEnds)
        : lookup(kit.processContext().withPlatform(ProcessContext::Platform::macOs))
        , desktop(lookup.context())
        , launcher(
              lookup, desktop,
              [this, editorArguments](QString editor) -> QCoro::Task<QStringList> {
                  // Noted before the answer is given, so an empty list proves that the launch
                  // never got as far as preparing an editor.
                  prepared.append(editor);
                  co_return editorArguments;
              },
              foregroundWait)
    {
    }

    // Turns the asynchronous launch into a plain bool. The 60 seconds handed to awaitTask lie far
    // above the 300 ms foreground wait of the one test that sets its own.
    bool launch(const QString& tool, const QString& path)
    {
        return awaitTask(launcher.launchToolForProject(tool, path), std::chrono::seconds(60));
    }

    // Executables passed to the preparation, in call order, one entry per call.
    QStringList prepared;
    // Must stay declared before desktop and launcher, which are initialised from it.
    ExecutableLookup lookup;
    MacOsDesktopShell desktop;
    ProjectLauncher launcher;
};

// The fake osascript runs the Terminal's "do script" command with bash.
const QString terminalRunsTheCommand
    = QStringLiteral("fake_command=\"$(fake_unquote \"${2#tell application \\\"Terminal\\\" to do script \\\"}\")\"\n"
                     "exec /bin/bash -c \"$fake_command\"");

// Builds the JSON text that a ToolStatusCache finds in the preferences. The three tools are listed
// whatever is passed; the argument just decides their "installed" flags. With { code, cursor } the
// flags are cursor true, code true, idea false, in that order.
QString cacheValue(const QStringList& installed)
{
    QJsonArray tools;
    for (const QString& id : { QStringLiteral("cursor"), QStringLiteral("code"), QStringLiteral("idea") })
        tools.append(QJsonObject { { "name", id }, { "executable", id }, { "installed", installed.contains(id) } });
    // The version is the one set in initTestCase, so this must not be called before that has run.
    const QJsonObject cache { { "platform", "macos" }, { "appVersion", corvane::core::AppVersionInfo::version() },
        { "tools", tools } };
    return QString::fromUtf8(QJsonDocument(cache).toJson(QJsonDocument::Compact));
}

} // namespace

class TestProjectLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once ahead of the tests, so that cacheValue has a version to write.
    void initTestCase() { corvane::core::AppVersionInfo::initialize(QStringLiteral("1.2.3"), QStringLiteral("0")); }

    void editorsStartDirectlyWithTheirArguments_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("started");
        QTest::newRow("ends with 0") << 0 << true;
        QTest::newRow("ends with 1") << 1 << false;
    }
    // The default foreground wait lasts until the fake ends, so its exit code alone decides the
    // answer: 0 counts as started, 1 does not.
    void editorsStartDirectlyWithTheirArguments()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, started);
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/local/bin/code")).answers(exitCode);
        Launcher launcher(kit, { QStringLiteral("--disable-workspace-trust") });
        // Holds a single quote, double quotes, blanks and a command substitution. It must arrive
        // as one unchanged argument, which it would not if a shell read it on the way.
        const QString path = QStringLiteral("/work/it's a \"project\" $(touch x)");

        QCOMPARE(launcher.launch(QStringLiteral("code"), path), started);
        QCOMPARE(launcher.prepared, QStringList({ QStringLiteral("code") }));
        const QList<corvane::testing::ToolInvocation> calls = kit.invocations(QStringLiteral("/usr/local/bin/code"));
        // One call in both rows: an editor that ends with 1 is not started a second time.
        QCOMPARE(calls.size(), 1);
        // The order is part of the check: first the prepared arguments, then "--", then the path.
        // An option placed after "--" would be taken for a path.
        QCOMPARE(calls.first().arguments,
            QStringList({ QStringLiteral("--disable-workspace-trust"), QStringLiteral("--"), path }));
    }

    // The kit has neither an editor nor an app bundle here, so both kinds of launch must answer
    // false. The preparation must not run either, as it belongs to an editor that was found.
    void missingToolStartsNothing()
    {
        FakeToolKit kit;
        Launcher launcher(kit);
        QVERIFY(!launcher.launch(QStringLiteral("cursor"), QStringLiteral("/p")));
        QVERIFY(!launcher.launch(QStringLiteral("claude-desktop"), QStringLiteral("/p")));
        QVERIFY(launcher.prepared.isEmpty());
        QVERIFY(kit.allInvocations().isEmpty());
    }

    // An editor's launcher that stays in the foreground counts as started
    // after the wait, and keeps running: the fake runs until the test lets
    // it end, so the launch can only have ended through the wait.
    void foregroundLauncherKeepsRunning()
    {
        FakeToolKit kit;
        // The fake loops for as long as this file does not exist, which puts its end in the hands
        // of the test.
        const QString release = kit.temporaryFolder() + QStringLiteral("/release");
        // The path goes into shell code, so it is quoted first.
        kit.addTool(QStringLiteral("/usr/local/bin/idea"))
            .runs(
                QStringLiteral("while [ ! -e %1 ]; do /bin/sleep 0.05; done").arg(corvane::core::shellQuote(release)));
        // The fake cannot end yet, so a finite wait is needed; with the default one the launch
        // would wait for an end that comes later in this test.
        Launcher launcher(kit, {}, std::chrono::milliseconds(300));
        QVERIFY(launcher.launch(QStringLiteral("idea"), QStringLiteral("/p")));
        // Polled, since the launch returns after 300 ms whether or not the fake has recorded its
        // call by then.
        QTRY_COMPARE(kit.invocations(QStringLiteral("/usr/local/bin/idea")).size(), 1);
        const qint64 running = kit.invocations(QStringLiteral("/usr/local/bin/idea")).first().processId;
        QVERIFY(FakeToolKit::processIsAlive(running));
        // Ends the fake's loop; the next line then waits until its process is gone.
        kit.makeFile(release);
        QTRY_VERIFY(!FakeToolKit::processIsAlive(running));
        QTest::qWait(50); // its process object goes once it has ended
    }

    void terminalToolsOpenInTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("blank") << "my project";
        QTest::newRow("single quote") << "it's";
        QTest::newRow("double quote and backslash") << "a \"b\" c\\d";
        QTest::newRow("shell characters") << "$(touch pwned); `x` & y";
    }
    // The folder name is quoted twice, for the shell inside the AppleScript text and for the
    // AppleScript text itself. The fake osascript undoes the outer quoting and gives the rest to
    // bash, so the tool's working directory matches only if both layers are right.
    void terminalToolsOpenInTheFolder()
    {
        QFETCH(QString, folder);
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("which") });
        kit.addOsascript(FakeToolKit::Dialog::runsWithoutElevation, terminalRunsTheCommand);
        kit.addTool(QStringLiteral("claude"));
        const QString path = kit.makeFolder(kit.home() + QLatin1Char('/') + folder);
        // Offers an argument that must never be asked for, as the check of the prepared list below
        // shows.
        Launcher launcher(kit, { QStringLiteral("--unused") });

        QVERIFY(launcher.launch(QStringLiteral("claude"), path));
        const QList<corvane::testing::ToolInvocation> calls = kit.invocations(QStringLiteral("claude"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().workingDirectory, path);
        QVERIFY(launcher.prepared.isEmpty()); // no launch arguments for the terminal tools
        // The last row's name contains "$(touch pwned)", which would create a file if a shell
        // expanded it.
        QVERIFY(!QFileInfo::exists(kit.home() + QStringLiteral("/pwned")));
        const QStringList osascript = kit.invocations(QStringLiteral("/usr/bin/osascript")).first().arguments;
        QCOMPARE(osascript.size(), 2);
        QCOMPARE(osascript.first(), QStringLiteral("-e"));
        // Pins the start of the script: the folder follows "--" and opens with a single quote,
        // inside which bash expands nothing.
        QVERIFY(osascript.at(1).startsWith(QStringLiteral("tell application \"Terminal\" to do script \"cd -- '")));
    }

    // A folder named like an option stays a folder: paths come after "--".
    void pathsComeAfterTheEndOfOptions()
    {
        // The quotes keep "-P x" one word and "--" keeps cd from reading it as an option. With
        // "&&" the tool does not start if cd fails.
        QCOMPARE(MacOsDesktopShell::terminalCommand(QStringLiteral("claude"), QStringLiteral("-P x")),
            QStringLiteral("cd -- '-P x' && claude"));
        FakeToolKit kit;
        kit.addTool(QStringLiteral("/usr/local/bin/code"));
        // No editor arguments are prepared, so "--" must be there even as the first argument.
        Launcher launcher(kit);
        QVERIFY(launcher.launch(QStringLiteral("code"), QStringLiteral("--new-window")));
        QCOMPARE(kit.invocations(QStringLiteral("/usr/local/bin/code")).first().arguments,
            QStringList({ QStringLiteral("--"), QStringLiteral("--new-window") }));
    }

    // The tool and the folder both exist, so the false answer can only come from osascript ending
    // with 1.
    void terminalThatFailsAnswersFalse()
    {
        FakeToolKit kit;
        kit.linkRealTools({ QStringLiteral("which") });
        kit.addOsascript(FakeToolKit::Dialog::runsWithoutElevation, QStringLiteral("exit 1"));
        kit.addTool(QStringLiteral("codex"));
        Launcher launcher(kit);
        QVERIFY(!launcher.launch(QStringLiteral("codex"), kit.home()));
    }

    void desktopAppsOpenTheirUrl_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("Claude") << "claude-desktop"
                                << "/Applications/Claude.app"
                                << "claude://code/new?folder=";
        QTest::newRow("Codex") << "codex-desktop"
                               << "/Applications/Codex.app"
                               << "codex://threads/new?path=";
    }
    // The app gets its folder inside a URL. A relative path is first made absolute against the
    // current folder, then percent-encoded as a single value, slashes included.
    void desktopAppsOpenTheirUrl()
    {
        QFETCH(QString, tool);
        QFETCH(QString, bundle);
        QFETCH(QString, prefix);
        FakeToolKit kit;
        // An empty folder at the bundle's place is enough for the app to count as installed.
        kit.makeFolder(bundle);
        kit.addTool(QStringLiteral("/usr/bin/open"));
        Launcher launcher(kit);

        // In the expected URL the slash becomes %2F, the blank %20 and the ampersand %26, which
        // would otherwise start a new query item. The characters ( ) ! * ' ~ stay as they are.
        QVERIFY(launcher.launch(tool, QStringLiteral("my dir/(v1)!*'~&x")));
        const QList<corvane::testing::ToolInvocation> calls = kit.invocations(QStringLiteral("/usr/bin/open"));
        QCOMPARE(calls.size(), 1);
        // Qt leaves letters, digits and - . _ ~ alone by itself; the second argument adds the five
        // others that must stay readable.
        const QString absolute = QString::fromLatin1(QUrl::toPercentEncoding(QDir::currentPath(), "!*'()"));
        QCOMPARE(
            calls.first().arguments, QStringList({ prefix + absolute + QStringLiteral("%2Fmy%20dir%2F(v1)!*'~%26x") }));
    }

    // The three blocks share the preferences and the kit but build a fresh cache and tool, as
    // after a restart. They depend on their order, since later blocks start from what earlier ones
    // stored.
    void defaultLauncher()
    {
        FakeToolKit kit;
        corvane::platform::MemoryPreferenceStore preferences;
        const ExecutableLookup lookup(kit.processContext());
        {
            // Without a cache: probed; nothing installed changes nothing.
            ToolStatusCache cache(preferences);
            DefaultProjectTool tool(preferences, lookup, cache);
            tool.loadStored();
            QVERIFY(awaitTask(tool.installedProjectLaunchTools()).isEmpty());
            awaitTask(tool.reconcileWithInstalled());
            QCOMPARE(tool.stored(), std::nullopt);
            // Nothing is stored, yet there is an answer: cursor, the first launcher of the fixed
            // list.
            QCOMPARE(tool.defaultProjectToolOption().executable(), QStringLiteral("cursor"));
        }
        {
            // The cache decides; a stored IntelliJ that is gone gives way to
            // the first installed launcher in list order.
            preferences.setValue(
                ToolStatusCache::preferenceKey, cacheValue({ QStringLiteral("code"), QStringLiteral("cursor") }));
            preferences.setValue(DefaultProjectTool::preferenceKey, QStringLiteral("idea"));
            // Only cursor exists in the kit at this point. That code is reported as installed too
            // shows that the cached flags are used and not a new probe.
            kit.addTool(QStringLiteral("/usr/local/bin/cursor"));
            ToolStatusCache cache(preferences);
            DefaultProjectTool tool(preferences, lookup, cache);
            tool.loadStored();
            // Loading does not check the stored choice. It stays idea, although the cache says it
            // is not installed, until the reconcile below.
            QCOMPARE(tool.defaultProjectToolOption().executable(), QStringLiteral("idea"));
            const QList<ProjectLaunchToolOption> installed = awaitTask(tool.installedProjectLaunchTools());
            QCOMPARE(installed.size(), 2);
            QCOMPARE(installed.first().executable(), QStringLiteral("cursor"));
            QCOMPARE(installed.last().executable(), QStringLiteral("code"));
            awaitTask(tool.reconcileWithInstalled());
            // The replacement is written to the preferences, not just kept in memory.
            QCOMPARE(
                preferences.value(DefaultProjectTool::preferenceKey), std::optional<QString>(QStringLiteral("cursor")));
            QVERIFY(kit.allInvocations().isEmpty()); // no launcher ran
        }
        {
            // The settings' choice: trimmed, a launcher, and installed.
            kit.addTool(QStringLiteral("/usr/local/bin/code"));
            ToolStatusCache cache(preferences);
            DefaultProjectTool tool(preferences, lookup, cache);
            tool.loadStored();
            awaitTask(tool.setDefault(QStringLiteral(" code ")));
            QCOMPARE(tool.stored(), std::optional<QString>(QStringLiteral("code")));
            awaitTask(tool.setDefault(QStringLiteral("vim")));
            awaitTask(tool.setDefault(QStringLiteral("antigravity"))); // not installed
            // Neither rejected choice has overwritten the earlier one.
            QCOMPARE(
                preferences.value(DefaultProjectTool::preferenceKey), std::optional<QString>(QStringLiteral("code")));
        }
    }

    // The project id goes into the key untrimmed, so " p1 " and "p1" would be two entries. The
    // time is stored as local time with milliseconds and no offset, and reads back as the same
    // moment.
    void lastOpenedTime()
    {
        corvane::platform::MemoryPreferenceStore preferences;
        ProjectLastOpenedStore store(preferences);
        const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07.089"), Qt::ISODateWithMs);
        store.markOpened(QStringLiteral(" p1 "), now);
        QCOMPARE(preferences.value(QStringLiteral("corvane_project_last_opened_ p1 ")),
            std::optional<QString>(QStringLiteral("2025-03-04T05:06:07.089")));
        QCOMPARE(store.load({ QStringLiteral(" p1 ") }).value(QStringLiteral(" p1 ")), now);
    }
};

CORVANE_TEST_MAIN(TestProjectLauncher)
#include "tst_project_launcher.moc"
