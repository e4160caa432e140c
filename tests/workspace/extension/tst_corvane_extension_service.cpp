/*
 * Runs the extension service against scripted editor tools and a local HTTP peer that plays the
 * homepage, covering lookup, install decision, download, time limit and removal. Before each test
 * init() makes a new kit and peer and points the build settings at the peer; cleanup() takes that
 * back. A test registers its tools and replies first and then builds the service from setup(). The
 * callbacks of setup() and options() write into m_stops and m_progress, which are compared with
 * the results and with the calls the tools recorded.
 */
#include "fake_editor_cli.h"
#include "fake_tool_kit.h"
#include "fakes/http/fake_http_peer.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/build_settings.h"
#include "core/shell_quote.h"
#include "workspace/extension/corvane_extension_service.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace corvane;
using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeHttpPeer;
using corvane::testing::FakeTool;
using corvane::testing::FakeToolKit;

namespace {

// The two list queries an editor is asked: this one yields "name@version" lines, the next one bare
// names. The scripted answers are tied to these arguments.
const QStringList listWithVersions { QStringLiteral("--list-extensions"), QStringLiteral("--show-versions") };
const QStringList list { QStringLiteral("--list-extensions") };
// A path as the service knows it; tests turn it into a place inside the kit with m_kit->path().
const QString codePath = QStringLiteral("/opt/homebrew/bin/code");

// The JSON content type goes with each reply made here, even with the package bytes and the 503
// answers.
net::HttpResponse answer(int status, const QByteArray& body)
{
    return { status, { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") } }, body };
}

// An editor tool that lists the extension with the version (none: not
// installed) and installs and removes with exit code 0.
FakeTool& addEditor(FakeToolKit& kit, const QString& path, const QString& version, const QStringList& prefix = {})
{
    const QByteArray listed = version.isEmpty()
        ? QByteArray("ms-python.python@2024.1.0\n")
        : "ms-python.python@2024.1.0\nQuelbrook.Corvane@" + version.toUtf8() + "\n";
    FakeTool& tool = kit.addTool(path);
    // The prefix becomes part of the expected arguments. With "--extensions-dir <folder>" in
    // front, the answer holds for that folder only, and a query without it needs an answer of its
    // own.
    tool.answersTo(prefix + listWithVersions, 0, listed);
    tool.answersTo(prefix + list, 0, version.isEmpty() ? QByteArray("ms-python.python\n") : "quelbrook.corvane\n");
    return tool;
}

// Keeps the order of the calls, so last() on the result is the most recent one, and drops the
// rest, such as the process id, which differs from run to run.
QList<QStringList> argumentsOf(const QList<testing::ToolInvocation>& calls)
{
    QList<QStringList> arguments;
    for (const auto& call : calls)
        arguments.append(call.arguments);
    return arguments;
}

} // namespace

// Qt Test uses one object for the whole run and calls init() and cleanup() around each test
// function and each data row, so the members below start anew every time.
class TestCorvaneExtensionService : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that init() can replace kit and peer and cleanup() can end them at a
    // known moment.
    std::unique_ptr<FakeToolKit> m_kit;
    std::unique_ptr<FakeHttpPeer> m_homepage;
    // The progress lines in the order they were reported, over all editors of a test.
    QStringList m_progress;
    // How often the service asked for the code-server instances to be stopped.
    int m_stops = 0;

    // The callbacks capture this and look up m_kit when they run, so a service must be gone before
    // cleanup() resets the kit. The tests keep to that by holding the service in a local variable.
    CorvaneExtensionService::Setup setup(const QStringList& editors, const QString& fallbackUrl = {})
    {
        CorvaneExtensionService::Setup setup;
        setup.fallbackPackageUrl = fallbackUrl;
        setup.editors = editors;
        setup.processContext = m_kit->processContext();
        // Names the shared folder without creating it; codeServerUsesTheSharedFolder() checks that
        // the service makes it.
        setup.sharedExtensionsDirectory = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return m_kit->home() + QStringLiteral("/.config/corvane/code-server-extensions");
        };
        // Stops nothing and only counts, which is enough to tell an install into code-server from
        // other work.
        setup.stopCodeServers = [this]() -> QCoro::Task<> {
            ++m_stops;
            co_return;
        };
        return setup;
    }
    CorvaneExtensionService::InstallOptions options(bool force = false)
    {
        CorvaneExtensionService::InstallOptions options;
        options.forceReinstall = force;
        // Appends to the member instead of a local list, so the lines can be compared after the
        // call has ended.
        options.onProgress = [this](const QString& text) { m_progress.append(text); };
        return options;
    }
    // Takes the members without the braces, so that a data row can be short: "version": "1.4.10"
    // is served as {"version": "1.4.10"}.
    void serveManifest(const QByteArray& members)
    {
        m_homepage->reply("GET", QStringLiteral("/vscode-plugin-version.json"), answer(200, "{" + members + "}"));
    }
    // Has to be asked for within a test, since each test gets a new peer with its own address.
    QString packageUrl() const { return m_homepage->url(QStringLiteral("/corvane.vsix")).toString(); }
    // Searches the system's temporary folder, not the kit, for the folders a download is unpacked
    // from or stored in by name pattern; an empty list means that none stayed behind.
    QStringList leftoverPackageFolders() const
    {
        return QDir(QDir::tempPath()).entryList({ QStringLiteral("corvane-vsix-*") }, QDir::Dirs);
    }

private Q_SLOTS:
    void init()
    {
        m_kit = std::make_unique<FakeToolKit>();
        m_homepage = std::make_unique<FakeHttpPeer>();
        // The package can be fetched in each test. Tests in which no download may happen therefore
        // check the number of requests instead of relying on an error.
        m_homepage->reply("GET", QStringLiteral("/corvane.vsix"), answer(200, "PK\x03\x04 package"));
        // Starts from the compiled settings so that only the homepage address differs. The
        // override is global to the process, hence the reset in cleanup().
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.set(core::BuildSettings::homepageBaseUrl, m_homepage->baseUrl().toString());
        core::BuildSettings::overrideForTesting(settings);
        // The test object outlives the single test, so lines and count of the previous one would
        // otherwise leak into the comparisons.
        m_progress.clear();
        m_stops = 0;
    }
    // Runs after a failed test as well. The override goes first, so the settings do not name a
    // peer that has already ended.
    void cleanup()
    {
        core::BuildSettings::overrideForTesting(std::nullopt);
        m_homepage.reset();
        m_kit.reset();
    }

    // Where an editor's tool is found: the fixed places in order, the search
    // path, then a login shell that reads the user's profile.
    void lookupOrder_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("tools"); // fixture places; "~/" is the kit's home, "bin/" its search path
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("bundle before package manager")
            << "code"
            << QStringList { "/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code",
                   "/usr/local/bin/code" }
            << "/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code";
        QTest::newRow("antigravity's last place")
            << "antigravity" << QStringList { "/usr/local/bin/antigravity" } << "/usr/local/bin/antigravity";
        // The order of names comes before the order in the row: antigravity-ide is taken although
        // a tool called antigravity exists too.
        QTest::newRow("antigravity-ide before antigravity")
            << "antigravity" << QStringList { "/usr/local/bin/antigravity", "/opt/homebrew/bin/antigravity-ide" }
            << "/opt/homebrew/bin/antigravity-ide";
        QTest::newRow("code-server in the home folder")
            << "code-server" << QStringList { "~/.local/bin/code-server", "/usr/local/bin/code-server" }
            << "~/.local/bin/code-server";
        QTest::newRow("search path") << "cursor" << QStringList { "bin/cursor" } << "bin/cursor";
        // login-bin is on no search path of the kit; only a shell that reads the .profile written
        // below adds it.
        QTest::newRow("only the login shell knows it")
            << "cursor" << QStringList { "~/login-bin/cursor" } << "~/login-bin/cursor";
        QTest::newRow("nowhere") << "cursor" << QStringList {} << "";
    }
    void lookupOrder()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, tools);
        QFETCH(QString, found);
        m_kit->linkRealTools({ QStringLiteral("sh"), QStringLiteral("which") });
        // Written for every row, so the rows with a tool in another place also run with this
        // profile present.
        m_kit->makeFile(m_kit->home() + QStringLiteral("/.profile"), "PATH=\"$HOME/login-bin:$PATH\"\nexport PATH\n");
        // Turns a row's short form into a real path. The slash is kept in both cases:
        // "~/login-bin/cursor" becomes the home folder plus "/login-bin/cursor", and "bin/cursor"
        // the search folder plus "/cursor". Other paths are placed below the kit's root.
        const auto place = [this](const QString& tool) {
            if (tool.startsWith(QLatin1String("~/")))
                return m_kit->home() + tool.mid(1);
            if (tool.startsWith(QLatin1String("bin/")))
                return m_kit->binFolder() + tool.mid(3);
            return m_kit->path(tool);
        };
        // All tools report the same version, so only the path in the status shows which one was
        // chosen.
        for (const QString& tool : tools)
            addEditor(*m_kit, place(tool), QStringLiteral("1.0.0"));

        CorvaneExtensionService service(setup({ editor }));
        const QList<EditorExtensionStatus> statuses = awaitTask(service.inspectEditorExtensionStatuses());
        // The first flag says that a tool was found, the second that it lists the extension.
        // Without a tool both are false and there is no path.
        const EditorExtensionStatus expected = found.isEmpty()
            ? EditorExtensionStatus { editor, false, false, std::nullopt }
            : EditorExtensionStatus { editor, true, true, place(found) };
        QCOMPARE(statuses, QList<EditorExtensionStatus> { expected });
    }

    void bundleToolRunsThroughBash()
    {
        // The permissions are taken away after addEditor() has written the tool. A direct start
        // would then be refused, so the version can only arrive if the script is handed to a
        // shell.
        const QString bundleTool = QStringLiteral("/Applications/Cursor.app/Contents/Resources/app/bin/cursor");
        addEditor(*m_kit, m_kit->path(bundleTool), QStringLiteral("1.4.2"));
        // Not executable itself: only bash can run it.
        QFile::setPermissions(m_kit->path(bundleTool), QFile::ReadOwner | QFile::WriteOwner);
        CorvaneExtensionService service(setup({ QStringLiteral("cursor") }));
        QCOMPARE(awaitTask(service.getHighestInstalledExtensionVersion()), std::optional<QString>("1.4.2"));
    }

    // Version parts must be compared as numbers: 1.10.0 is above 1.4.2, although as text "1.4.2"
    // sorts higher. The shorter 1.10 of the third editor must not replace 1.10.0, and the editor
    // without a tool is passed over.
    void highestVersionOverAllEditors()
    {
        addEditor(*m_kit, m_kit->path(codePath), QStringLiteral("1.4.2"));
        addEditor(*m_kit, m_kit->path(QStringLiteral("/usr/local/bin/cursor")), QStringLiteral("1.10.0"));
        addEditor(*m_kit, m_kit->path(QStringLiteral("/usr/local/bin/antigravity")), QStringLiteral("1.10"));
        CorvaneExtensionService service(setup(CorvaneExtensionService::defaultEditors()));
        QCOMPARE(awaitTask(service.getHighestInstalledExtensionVersion()), std::optional<QString>("1.10.0"));
    }

    // The install decision against the homepage's manifest, the package and
    // the lines.
    void install_data()
    {
        QTest::addColumn<QString>("installed"); // empty: not installed
        QTest::addColumn<QByteArray>("manifest"); // empty: the homepage answers 503
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("fallbackUrl");
        QTest::addColumn<QStringList>("progress"); // after the search line; "<package>" is the download's three lines
        QTest::addColumn<QString>("result");

        const QString version = QStringLiteral("Aktuelle Extension-Version: 1.4.10.");
        const QString installing = QStringLiteral("code: Installiere Extension...");
        const QString installed = QStringLiteral("code: Corvane-Extension installiert.");
        const QString download = QStringLiteral("<package>");
        // "<url>" is replaced in install() by the peer's package address, which is not known yet
        // when the rows are written.
        const QByteArray newer = "\"version\": \"1.4.10\", \"download_url\": \"<url>\"";
        QTest::newRow("current") << "1.4.10" << newer << false << false
                                 << QStringList { version, "code: Corvane-Extension ist bereits aktuell (1.4.10)." }
                                 << "code: Corvane-Extension ist bereits aktuell (1.4.10).";
        // Comparing 1.4.2 with 1.4.10 as text would call the installed one newer and skip the
        // install.
        QTest::newRow("older") << "1.4.2" << newer << false << false
                               << QStringList { version, download, installing, installed } << installed;
        // Same versions as in the first row; only the force flag turns "already current" into a
        // download and install.
        QTest::newRow("forced") << "1.4.10" << newer << true << false
                                << QStringList { version, download, installing, installed } << installed;
        QTest::newRow("not installed") << "" << newer << false << false
                                       << QStringList { version, download, installing, installed } << installed;
        // An empty version in a manifest that did arrive leaves nothing to compare, so the
        // installed 1.0.0 counts as current. No version line is reported, and nothing is
        // downloaded although a fallback address is set.
        QTest::newRow("empty manifest version")
            << "1.0.0" << QByteArray("\"version\": \"\"") << false << true
            << QStringList { "code: Corvane-Extension ist bereits aktuell (1.0.0)." }
            << "code: Corvane-Extension ist bereits aktuell (1.0.0).";
        const QString noUrl = QStringLiteral("Keine Download-Adresse für die Corvane-Extension bekannt.");
        // A manifest that cannot be fetched does not end the run, unlike the empty version above:
        // the install goes on and fails only for want of an address. The reason appears twice, in
        // a progress line and, with the editor's name, in the result.
        QTest::newRow("manifest down, no URL")
            << "1.4.2" << QByteArray() << false << false
            << QStringList { "Lade Corvane-Extension herunter...", "VSIX-Download fehlgeschlagen (" + noUrl + ")" }
            << "code: Extension-Installation fehlgeschlagen (" + noUrl + ")";
        // With the version unknown, the fallback address is used and the extension is installed
        // over the existing 1.4.2.
        QTest::newRow("manifest down, build setting's URL")
            << "1.4.2" << QByteArray() << false << true << QStringList { download, installing, installed } << installed;
        // The message shows the address without its user, password and query, although the
        // manifest below contains all three; they must not get into progress lines or results.
        const QString unsafe = QStringLiteral("Die Download-Adresse der Corvane-Extension ist nicht sicher (nur "
                                              "https): http://example.test/corvane.vsix");
        // A fallback address is set here too, but the manifest's address takes precedence, and its
        // refusal is final: no second attempt follows.
        QTest::newRow("package address not https")
            << "1.4.2"
            << QByteArray("\"version\": \"1.4.10\", \"download_url\": \"http://user:pw@example.test/corvane.vsix?t=1\"")
            << false << true
            << QStringList { version, "Lade Corvane-Extension herunter...",
                   "VSIX-Download fehlgeschlagen (" + unsafe + ")" }
            << "code: Extension-Installation fehlgeschlagen (" + unsafe + ")";
        // The peer has no reply registered for this path, which gives the 404. "<base>" is filled
        // in by install(), in the manifest as well as in the expected texts.
        const QString missing = QStringLiteral("VSIX-Download fehlgeschlagen (404): <base>/missing.vsix");
        QTest::newRow("package missing") << "1.4.2"
                                         << QByteArray(
                                                "\"version\": \"1.4.10\", \"download_url\": \"<base>/missing.vsix\"")
                                         << false << false
                                         << QStringList { version, "Lade Corvane-Extension herunter...",
                                                "VSIX-Download fehlgeschlagen (" + missing + ")" }
                                         << "code: Extension-Installation fehlgeschlagen (" + missing + ")";
    }
    void install()
    {
        QFETCH(QString, installed);
        QFETCH(QByteArray, manifest);
        QFETCH(bool, force);
        QFETCH(bool, fallbackUrl);
        QFETCH(QStringList, progress);
        QFETCH(QString, result);
        const QString base = m_homepage->baseUrl().toString();
        if (manifest.isEmpty())
            m_homepage->reply("GET", QStringLiteral("/vscode-plugin-version.json"), answer(503, {}));
        else
            serveManifest(
                QByteArray(manifest).replace("<url>", packageUrl().toUtf8()).replace("<base>", base.toUtf8()));
        // An empty version means that the tool lists only the other extension, which is the "not
        // installed" row.
        addEditor(*m_kit, m_kit->path(codePath), installed);

        CorvaneExtensionService service(setup({ QStringLiteral("code") }, fallbackUrl ? packageUrl() : QString()));
        const QStringList results = awaitTask(service.installInAvailableEditors(options(force)));

        // Each run begins with the search line, so the rows leave it out.
        QStringList expected { QStringLiteral("code: Suche Editor-CLI...") };
        // Expands the row into full lines. "<package>" becomes the start and the end of a
        // download, so the "older" row with its four entries is compared as six lines in all.
        for (const QString& line : std::as_const(progress)) {
            if (line == QLatin1String("<package>"))
                expected << "Lade Corvane-Extension herunter..."
                         << "Corvane-Extension heruntergeladen.";
            else
                expected << QString(line).replace(QStringLiteral("<base>"), base);
        }
        QCOMPARE(m_progress, expected);
        QCOMPARE(results, QStringList { QString(result).replace(QStringLiteral("<base>"), base) });

        const auto calls = argumentsOf(m_kit->invocations(m_kit->path(codePath)));
        // The marker doubles as the sign of a successful download. In the failing rows the package
        // address is unknown, refused or another path, so /corvane.vsix must not have been
        // requested at all.
        const bool installs = progress.contains(QStringLiteral("<package>"));
        QCOMPARE(m_homepage->requests("GET", QStringLiteral("/corvane.vsix")).size(), installs ? 1 : 0);
        if (installs) {
            const QStringList install = calls.last();
            QCOMPARE(install.size(), 3);
            QCOMPARE(install.first(), QStringLiteral("--install-extension"));
            // The download folder's name ends in a part that is not known in advance, so the path
            // is checked by its pieces and not as a whole.
            QVERIFY2(install.at(1).contains(QStringLiteral("/corvane-vsix-")), qPrintable(install.at(1)));
            QVERIFY(install.at(1).endsWith(QStringLiteral("/corvane.vsix")));
            QCOMPARE(install.last(), QStringLiteral("--force"));
        } else {
            // The empty list is tested first, because last() must not be called on it.
            QVERIFY(calls.isEmpty() || calls.last().first() != QLatin1String("--install-extension"));
        }
        // Holds for every row: the download folder has to go after a success and after a failure
        // alike.
        QVERIFY(leftoverPackageFolders().isEmpty());
        // Only code-server needs its instances stopped; this test installs into another editor.
        QCOMPARE(m_stops, 0);
    }

    void noEditorFound()
    {
        // The manifest is available but must not be fetched: the request count of 0 below shows
        // that the homepage is asked only once a tool has been found.
        serveManifest("\"version\": \"1.4.10\"");
        CorvaneExtensionService service(setup(CorvaneExtensionService::defaultEditors()));
        QCOMPARE(awaitTask(service.installInAvailableEditors(options())), QStringList {});
        QStringList expected;
        // Two lines for each editor and no entry in the results, so a missing editor is reported
        // as progress only.
        for (const QString& editor : CorvaneExtensionService::defaultEditors())
            expected << editor + ": Suche Editor-CLI..." << editor + ": Editor-CLI nicht gefunden.";
        QCOMPARE(m_progress, expected);
        QCOMPARE(m_homepage->requestCount(), 0);
    }

    // A tool that does not end is asked to (SIGTERM), killed after the grace,
    // and its editor's line tells of the limit; the local package stays.
    void hungToolIsEnded()
    {
        // A package in this place is used instead of a download, as the progress line with its
        // path shows.
        const QString package = m_kit->makeFile(QStringLiteral("/usr/local/share/quelbrook/corvane.vsix"), "PK");
        FakeTool& code = addEditor(*m_kit, m_kit->path(codePath), QString());
        const QString signalsFile = m_kit->temporaryFolder() + QStringLiteral("/signals");
        // The trap notes the signal and the loop goes on, so only a kill can end the script. A
        // shell runs a trap after the current command has finished, hence the short sleep: the
        // note is written within about 0.1 s, before the grace is over.
        code.runs(QStringLiteral("trap 'echo term >> %1' TERM\nwhile :; do /bin/sleep 0.1; done")
                      .arg(core::shellQuote(signalsFile)));
        CorvaneExtensionService::Setup hung = setup({ QStringLiteral("code") });
        // Shortens the wait and shows up again in the message as "1s".
        hung.limits.install = std::chrono::seconds(1);
        CorvaneExtensionService service(std::move(hung));
        const QStringList results = awaitTask(service.installInAvailableEditors(options()));

        QCOMPARE(results,
            QStringList { "code: Extension-Installation fehlgeschlagen (Editor-Kommando hat das Zeitlimit von 1s "
                          "überschritten.)" });
        // Skips the search line at index 0. The third line taken must be the same text as the
        // result.
        QCOMPARE(m_progress.mid(1, 3),
            (QStringList { "Nutze lokale Corvane-Extension (" + package + ").", "code: Installiere Extension...",
                results.first() }));
        const auto calls = m_kit->invocations(m_kit->path(codePath));
        QCOMPARE(calls.last().arguments, (QStringList { "--install-extension", package, "--force" }));
        // Checked right after the call, so the service must not report the failure before the
        // process is really gone.
        QVERIFY(!FakeToolKit::processIsAlive(calls.last().processId));
        QFile received(signalsFile);
        QVERIFY2(received.open(QIODevice::ReadOnly), qPrintable(received.fileName()));
        // Exactly one line: the tool was asked to end once, and the kill that follows cannot be
        // trapped.
        QCOMPARE(received.readAll(), QByteArray("term\n"));
        QVERIFY(QFileInfo::exists(package));
    }

    // code-server works in the shared folder, and every instance stops
    // before an install; an extension only in its own default folder moves.
    void codeServerUsesTheSharedFolder()
    {
        // Has to match the folder that setup() names, since the scripted answers below depend on
        // it.
        const QString shared = m_kit->home() + QStringLiteral("/.config/corvane/code-server-extensions");
        const QString package = m_kit->makeFile(QStringLiteral("/usr/share/quelbrook/corvane.vsix"), "PK");
        const QString path = m_kit->home() + QStringLiteral("/.local/bin/code-server");
        // Two answers for one tool: in the shared folder the extension is missing, while the query
        // without a folder reports 1.2.0. That difference is what makes the migration necessary.
        addEditor(*m_kit, path, QString(), { QStringLiteral("--extensions-dir"), shared });
        m_kit->tool(path).answersTo(listWithVersions, 0, "quelbrook.corvane@1.2.0\n");
        m_homepage->reply("GET", QStringLiteral("/vscode-plugin-version.json"), answer(503, {}));

        CorvaneExtensionService service(setup({ QStringLiteral("code-server") }));
        awaitTask(service.migrateLegacyCodeServerExtensionIfNeeded());

        // The test has not created this folder, so the service must have done so.
        QVERIFY(QFileInfo(shared).isDir());
        const auto calls = argumentsOf(m_kit->invocations(path));
        // The folder option has to come before the install option, as it does in the list queries;
        // the package is the local one, so there is no download.
        QCOMPARE(calls.last(), (QStringList { "--extensions-dir", shared, "--install-extension", package, "--force" }));
        QCOMPARE(m_stops, 1);
        QVERIFY(QFileInfo::exists(package));

        // The inspection finds it through the default folder as well.
        const auto statuses = awaitTask(service.inspectEditorExtensionStatuses());
        // The scripted answers do not change after the install, so the shared folder still lists
        // nothing here. The second true can only come from the list of the default folder.
        QCOMPARE(statuses, (QList<EditorExtensionStatus> { { "code-server", true, true, path } }));
    }

    // Gives the four default editors four different states: removal works, extension not there, no
    // tool, removal fails. The editor without a tool appears in the progress lines but not in the
    // results, so there are three of those.
    void uninstall()
    {
        const QStringList listed { QStringLiteral("ms-python.python@2024.1.0"),
            QStringLiteral("Quelbrook.Corvane@1.0.0") };
        testing::addFakeEditorCli(*m_kit, m_kit->path(codePath), listed, testing::EditorRemoval::removes);
        addEditor(*m_kit, m_kit->path(QStringLiteral("/usr/local/bin/cursor")), QString());
        testing::addFakeEditorCli(
            *m_kit, m_kit->home() + QStringLiteral("/.local/bin/code-server"), listed, testing::EditorRemoval::fails);

        CorvaneExtensionService service(setup(CorvaneExtensionService::defaultEditors()));
        const QStringList results = awaitTask(
            service.uninstallFromAvailableEditors([this](const QString& text) { m_progress.append(text); }));
        QCOMPARE(results,
            (QStringList { "code: Corvane-Extension entfernt.", "cursor: Corvane-Extension nicht installiert.",
                "code-server: Extension-Deinstallation fehlgeschlagen (boom)" }));
        // The result lines are reported as progress too. "Entferne Extension..." appears only
        // where the extension was listed, so cursor goes from the search straight to its result.
        QCOMPARE(m_progress,
            (QStringList { "code: Suche Editor-CLI...", "code: Entferne Extension...", results.at(0),
                "cursor: Suche Editor-CLI...", results.at(1), "antigravity: Suche Editor-CLI...",
                "antigravity: Editor-CLI nicht gefunden.", "code-server: Suche Editor-CLI...",
                "code-server: Entferne Extension...", results.at(2) }));
        // The id is passed in lower case although the tool lists it in mixed case. contains() is
        // used because other calls may come before or after the removal.
        QVERIFY(argumentsOf(m_kit->invocations(m_kit->path(codePath)))
                    .contains(QStringList { "--uninstall-extension", "quelbrook.corvane" }));
        // Removing needs no stop of the instances.
        QCOMPARE(m_stops, 0);
    }

    // An earlier version installed the extension into code-server's own
    // folder, and the move into the shared folder leaves that copy: a
    // removal takes it from both, and afterwards the row finds it nowhere.
    void codeServerRemovalEmptiesBothFolders()
    {
        const QString shared = m_kit->home() + QStringLiteral("/.config/corvane/code-server-extensions");
        const QString own = m_kit->home() + QStringLiteral("/.local/share/code-server/extensions");
        const QString extension = QStringLiteral("/quelbrook.corvane-1.0.0");
        // The folders are the installed state itself: the script below looks at them instead of
        // giving set answers, so a removal changes what later lists return.
        m_kit->makeFolder(shared + extension);
        m_kit->makeFolder(own + extension);
        const QString path = m_kit->home() + QStringLiteral("/.local/bin/code-server");
        // Works on code-server's own folder unless "--extensions-dir" names another, and drops
        // those two arguments before looking at the command. Removing from a folder without the
        // extension fails with exit code 1, so a service that calls it blindly would get an error.
        // rm is called by its full path, so it does not depend on the kit's search path.
        m_kit->addTool(path).runs(QStringLiteral(
            "dir=%1\n"
            "if [ \"$1\" = --extensions-dir ]; then dir=\"$2\"; shift 2; fi\n"
            "case \"$1\" in\n"
            "  --list-extensions) [ -d \"$dir/quelbrook.corvane-1.0.0\" ] || exit 0\n"
            "      if [ \"$2\" = --show-versions ]; then echo quelbrook.corvane@1.0.0; else echo quelbrook.corvane; "
            "fi; exit 0 ;;\n"
            "  --uninstall-extension) [ -d \"$dir/quelbrook.corvane-1.0.0\" ] || { echo not installed >&2; exit 1; }\n"
            "      /bin/rm -rf \"$dir/quelbrook.corvane-1.0.0\"; exit 0 ;;\n"
            "esac\n")
                                      .arg(core::shellQuote(own)));

        CorvaneExtensionService service(setup({ QStringLiteral("code-server") }));
        // An empty progress callback has to be accepted. Both removals together give a single
        // result line.
        QCOMPARE(awaitTask(service.uninstallFromAvailableEditors({})),
            QStringList { QStringLiteral("code-server: Corvane-Extension entfernt.") });
        QVERIFY(!QFileInfo::exists(shared + extension));
        QVERIFY(!QFileInfo::exists(own + extension));
        // The tool is still found, but neither folder lists the extension any more.
        QCOMPARE(awaitTask(service.inspectEditorExtensionStatuses()),
            (QList<EditorExtensionStatus> { { "code-server", true, false, path } }));
    }
};

// As the test class is defined in this source file, its moc output is included after it.
CORVANE_TEST_MAIN(TestCorvaneExtensionService)
#include "tst_corvane_extension_service.moc"
