/*
 * Runs tool removals through the workspace service against fake command-line tools and checks
 * three things: the progress events, the calls the fakes recorded and what is left on disk. A test
 * prepares an InstallFixture with tools, platform or extension setup, then calls build() for the
 * service. uninstallTool(id) hands out a session, collect() gathers its events, and the last event
 * carries the outcome as a state and a German message. Where it matters what remains,
 * refreshSingleToolStatus() reads the tool's row again, so that message and row can be held
 * against the same files. The fixture is local to the test function, so no data row sees another's
 * state.
 */
#include "core/shell_quote.h"
#include "install_fixture.h"
#include "support/test_environment.h"

#include "support/await_task.h"
#include "workspace/extension/corvane_extension_setup.h"
#include "workspace/install/developer_installs.h"
#include "workspace/install/uninstall_step_table.h"

#include "fake_editor_cli.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace corvane::workspace;
using corvane::core::shellQuote;
using corvane::testing::awaitTask;
using corvane::testing::collect;
using corvane::testing::collectCancellingAt;
using corvane::testing::EditorRemoval;
using corvane::testing::InstallFixture;
using corvane::testing::messages;
using corvane::testing::startedSteps;
using Platform = ProcessContext::Platform;
using State = DeveloperToolInstallState;

// The data tables below carry this enum as a column, and QFETCH reads it back by type, which needs
// a registered metatype. The macro specialises a Qt template, so it stands outside every namespace
// and spells the type out in full.
Q_DECLARE_METATYPE(corvane::workspace::DeveloperToolInstallState)

namespace {

} // namespace

// Qt Test runs the private slots and pairs a slot with its table by name: homebrewRemovals() runs
// once for each row of homebrewRemovals_data(). Rename both together, since QFETCH finds no data
// otherwise. A column's name and type must also match the QFETCH that reads it.
class UninstallSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void supportsToolUninstall_data();
    void supportsToolUninstall();
    void removesAnAsdfPluginByItsQuotedName();
    void pluginRemovalNeverInstallsAsdf();
    void homebrewRemovals_data();
    void homebrewRemovals();
    void npmRemovals_data();
    void npmRemovals();
    void aRemovalChecksThatTheToolIsGone_data();
    void aRemovalChecksThatTheToolIsGone();
    void aMacOsRemovalChecksWhatTheRowCounts_data();
    void aMacOsRemovalChecksWhatTheRowCounts();
    void idWithoutStepsFailsAtOnce();
    void cancelStopsTheRemoval_data();
    void cancelStopsTheRemoval();
    void extensionRemoval_data();
    void extensionRemoval();
    void extensionRemovalChecksEveryEditor_data();
    void extensionRemovalChecksEveryEditor();
};

// The yes or no belongs to the id: the test adds no tool before it asks, so a supported id needs
// no copy set up here. An id that is not known gets a plain false, like the ones that are known
// but have no removal.
void UninstallSessionTest::supportsToolUninstall_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("supported");
    QTest::newRow("brew") << "brew" << false;
    QTest::newRow("gitlab-token") << "gitlab-token" << false;
    QTest::newRow("xcode-clt") << "xcode-clt" << false;
    QTest::newRow("xcode, no steps") << "xcode" << false;
    QTest::newRow("unknown") << "something-else" << false;
    QTest::newRow("corvane-extension") << "corvane-extension" << true;
    QTest::newRow("asdf-plugin-ruby") << "asdf-plugin-ruby" << true;
    QTest::newRow("git") << "git" << true;
    QTest::newRow("fvm") << "fvm" << true;
}

void UninstallSessionTest::supportsToolUninstall()
{
    QFETCH(QString, id);
    QFETCH(bool, supported);
    InstallFixture f;
    QCOMPARE(f.build().supportsToolUninstall(id), supported);
}

// The plug-in's name holds quotes, a dollar sign and semicolons, and has to reach asdf as one
// unchanged argument. Put between bare single quotes, it would give asdf plugin remove 'x'; touch
// "$HOME/pwned"; '' and the shell would run touch as a command of its own. Correct quoting shows
// in two ways: the recorded arguments equal the name, and no file of that name turns up in the
// home folder.
void UninstallSessionTest::removesAnAsdfPluginByItsQuotedName()
{
    InstallFixture f;
    f.addHomebrew();
    const QString plugin = QStringLiteral("x'; touch \"$HOME/pwned\"; '");
    const QString id = QStringLiteral("asdf-plugin-") + plugin;
    // The current command fails, the older one removes it.
    f.kit.addTool(QStringLiteral("asdf")).answersTo({ QStringLiteral("plugin"), QStringLiteral("remove"), plugin }, 1);
    // Looks at the resolved steps before running them: one step, whose label shows the name as it
    // is. Quoting belongs to the script and must not leak into text meant for people.
    const InstallSteps steps = f.build().developerInstalls().uninstallSteps().resolveUninstallationSteps(id);
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.first().label, QStringLiteral("asdf Plugin ") + plugin + QStringLiteral(" entfernen"));

    const QList<ToolInstallProgress> events = collect(f.service().uninstallTool(id));
    QCOMPARE(events.last().state(), State::success);
    QCOMPARE(events.last().message(), QStringLiteral("Deinstallation abgeschlossen."));
    // Then asdf's list says that it is gone.
    QCOMPARE(f.callsOf(QStringLiteral("asdf")),
        QList<QStringList>({ { QStringLiteral("plugin"), QStringLiteral("remove"), plugin },
            { QStringLiteral("plugin-remove"), plugin }, { QStringLiteral("plugin"), QStringLiteral("list") } }));
    // This is the file that the touch inside the name would create if the shell ever read the name
    // as code.
    QVERIFY(!QFile::exists(f.homeFile(QStringLiteral("pwned"))));

    // A second removal on the same service, this time with an ordinary name: it again starts a
    // single step, labelled with that name.
    const QList<ToolInstallProgress> java = collect(f.service().uninstallTool(QStringLiteral("asdf-plugin-java")));
    QCOMPARE(startedSteps(java), QStringList { QStringLiteral("asdf Plugin java entfernen") });
}

// Homebrew is there and asdf is not, so the removal could fetch asdf first just to take a plug-in
// away. It has to fail with exit code 1 instead and say that asdf was not found.
void UninstallSessionTest::pluginRemovalNeverInstallsAsdf()
{
    InstallFixture f;
    f.addHomebrew();
    const QList<ToolInstallProgress> events = collect(f.build().uninstallTool(QStringLiteral("asdf-plugin-java")));
    QVERIFY(messages(events).contains(QStringLiteral("asdf nicht gefunden")));
    QCOMPARE(events.last().state(), State::failure);
    QCOMPARE(events.last().message(), QStringLiteral("asdf Plugin java entfernen fehlgeschlagen (Exit-Code 1)."));
    // Holds for every recorded brew call, whatever it was for, and also when brew was not called
    // at all.
    for (const QStringList& call : f.callsOf(QStringLiteral("brew")))
        QVERIFY2(!call.contains(QStringLiteral("install")), qPrintable(call.join(QLatin1Char(' '))));
}

// The rows tell apart three outcomes: nothing listed means success without an uninstall call, a
// listed package is removed by the kind brew lists it under, and a failing brew passes its exit
// code on to the message. With uninstallExit 2, for instance, the text ends in "(Exit-Code 2)".
void UninstallSessionTest::homebrewRemovals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("withHomebrew");
    QTest::addColumn<QStringList>("installed"); // "kind name" that brew list finds
    QTest::addColumn<int>("uninstallExit");
    QTest::addColumn<QStringList>("expectedRemoval"); // brew uninstall's arguments, or empty
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("message");
    const QString done = QStringLiteral("Deinstallation abgeschlossen.");
    QTest::newRow("not installed") << "git" << true << QStringList() << 0 << QStringList() << State::success << done;
    QTest::newRow("removed") << "git" << true << QStringList { "--formula git" } << 0
                             << QStringList { "uninstall", "--formula", "git" } << State::success << done;
    QTest::newRow("removal fails") << "git" << true << QStringList { "--formula git" } << 2
                                   << QStringList { "uninstall", "--formula", "git" } << State::failure
                                   << "Git deinstallieren fehlgeschlagen (Exit-Code 2).";
    // Cursor is listed as a formula here, so the removal has to say --formula. Asking for a cask
    // of that name would miss the installed package.
    QTest::newRow("cursor as a formula") << "cursor" << true << QStringList { "--formula cursor" } << 0
                                         << QStringList { "uninstall", "--formula", "cursor" } << State::success
                                         << done;
    QTest::newRow("VS Code cask") << "code" << true << QStringList { "--cask visual-studio-code" } << 0
                                  << QStringList { "uninstall", "--cask", "visual-studio-code" } << State::success
                                  << done;
    // Docker's cask is expected to go with --force, which the git, Cursor and VS Code rows do not
    // have. The comparison is exact, so a flag added or dropped in the step shows up here.
    QTest::newRow("Docker Desktop") << "docker" << true << QStringList { "--cask docker" } << 0
                                    << QStringList { "uninstall", "--cask", "docker", "--force" } << State::success
                                    << done;
    QTest::newRow("no Homebrew") << "chrome" << false << QStringList() << 0 << QStringList() << State::failure
                                 << "Google Chrome deinstallieren fehlgeschlagen (Exit-Code 1).";
}

void UninstallSessionTest::homebrewRemovals()
{
    QFETCH(QString, id);
    QFETCH(bool, withHomebrew);
    QFETCH(QStringList, installed);
    QFETCH(int, uninstallExit);
    QFETCH(QStringList, expectedRemoval);
    QFETCH(State, state);
    QFETCH(QString, message);
    InstallFixture f;
    if (withHomebrew) {
        f.addHomebrew();
        // Builds a brew that knows just the row's packages. The entry "--formula git" becomes the
        // case line ' --formula git') exit 0, whose leading space matches the one in " $2 $3". So
        // brew list --formula git answers 0, brew list --cask git falls to the last pattern and
        // answers 1, uninstall exits with the row's code, and other commands answer 0.
        f.kit.tool(QStringLiteral("brew"))
            .runs(QStringLiteral("if [ \"$1\" = list ]; then\n"
                                 "  case \" $2 $3\" in\n%1    *) exit 1 ;;\n  esac\n"
                                 "fi\n"
                                 "[ \"$1\" = uninstall ] && exit %2\n"
                                 "exit 0")
                      .arg([&installed] {
                          QString cases;
                          for (const QString& entry : installed)
                              cases += QStringLiteral("    ' %1') exit 0 ;;\n").arg(entry);
                          return cases;
                      }())
                      .arg(uninstallExit));
    }
    const QList<ToolInstallProgress> events = collect(f.build().uninstallTool(id));
    QCOMPARE(events.last().state(), state);
    QCOMPARE(events.last().message(), message);
    // Queries such as brew list are recorded as well, so the uninstall calls are picked out first.
    // value(0) gives an empty list when there is none, which lets the same comparison cover the
    // rows that expect no removal.
    QList<QStringList> removals;
    for (const QStringList& call : f.callsOf(QStringLiteral("brew"))) {
        if (call.value(0) == QLatin1String("uninstall"))
            removals.append(call);
    }
    QCOMPARE(removals.value(0), expectedRemoval);
    if (!withHomebrew)
        QVERIFY(messages(events).contains(QStringLiteral("Homebrew nicht gefunden")));
}

// npm's exit code decides the state when npm exists. Without npm the removal still succeeds as
// long as no copy of the tool is found; npmExit has no effect in that row. The case of a copy that
// remains without npm is in the next table.
void UninstallSessionTest::npmRemovals_data()
{
    QTest::addColumn<bool>("withNpm");
    QTest::addColumn<int>("npmExit");
    QTest::addColumn<State>("state");
    QTest::newRow("removed") << true << 0 << State::success;
    QTest::newRow("npm fails") << true << 1 << State::failure;
    QTest::newRow("no npm, nothing to remove") << false << 0 << State::success;
}

void UninstallSessionTest::npmRemovals()
{
    QFETCH(bool, withNpm);
    QFETCH(int, npmExit);
    QFETCH(State, state);
    InstallFixture f;
    f.addHomebrew();
    f.addAsdf();
    if (withNpm)
        f.kit.addTool(QStringLiteral("npm")).answers(npmExit);
    const QList<ToolInstallProgress> events = collect(f.build().uninstallTool(QStringLiteral("codex")));
    QCOMPARE(events.last().state(), state);
    if (withNpm) {
        // The first npm call has to be the removal itself, global and with the package's scoped
        // name rather than the tool's id "codex".
        QCOMPARE(f.kit.invocations(QStringLiteral("npm")).first().arguments,
            QStringList({ QStringLiteral("uninstall"), QStringLiteral("-g"), QStringLiteral("@openai/codex") }));
    }
}

// A removal that leaves the tool where the app finds it does not report
// success: it names where the tool still is, and the tool's row still reads
// as installed. What the app itself installed goes.
void UninstallSessionTest::aRemovalChecksThatTheToolIsGone_data()
{
    QTest::addColumn<QString>("id");
    // "~/..." below the home folder, else a system path; an asdf plug-in's
    // copy is its folder
    QTest::addColumn<QStringList>("copies");
    // bash code of the fake that removes the tool (npm; asdf for a plug-in);
    // empty: no npm, an asdf that answers 0
    QTest::addColumn<QString>("remover");
    QTest::addColumn<QString>("left"); // the copy the removal names; empty: success
    QTest::newRow("Code-Server of the system's packages")
        << "code-server" << QStringList { "/usr/bin/code-server" } << QString() << "/usr/bin/code-server";
    QTest::newRow("Code-Server of the app")
        << "code-server"
        << QStringList { "~/.local/bin/code-server", "~/.local/lib/code-server-4.96.2/bin/code-server" } << QString()
        << QString();
    // Two copies with different fates: the one below ~/.local/bin is the app's own and goes, the
    // one in /usr/bin stays. The removal therefore counts as failed although it did remove
    // something.
    QTest::newRow("Code-Server of the app and of the system's packages")
        << "code-server" << QStringList { "~/.local/bin/code-server", "/usr/bin/code-server" } << QString()
        << "/usr/bin/code-server";
    // The folder decides, not the tool: cv in ~/go/bin is left alone and named, while cv in
    // ~/.local/bin in the next row is the app's and is removed.
    QTest::newRow("cv of go install") << "cv" << QStringList { "~/go/bin/cv" } << QString() << "~/go/bin/cv";
    QTest::newRow("cv of the app") << "cv" << QStringList { "~/.local/bin/cv" } << QString() << QString();
    QTest::newRow("Claude Code without npm")
        << "claude" << QStringList { "/usr/local/bin/claude" } << QString() << "/usr/local/bin/claude";
    QTest::newRow("Codex without npm") << "codex" << QStringList { "/usr/bin/codex" } << QString() << "/usr/bin/codex";
    // The fake npm deletes the asdf shim itself, so the check after the removal finds nothing. The
    // row after it has an npm that answers 0 and deletes nothing: an exit code of 0 alone must not
    // count as success.
    QTest::newRow("Codex that npm removes") << "codex" << QStringList { "~/.asdf/shims/codex" }
                                            << QStringLiteral("/bin/rm -f \"$HOME/.asdf/shims/codex\"") << QString();
    QTest::newRow("Codex that npm leaves in place")
        << "codex" << QStringList { "/usr/bin/codex" } << QStringLiteral("exit 0") << "/usr/bin/codex";
    // For "plugin remove ruby" the fake deletes the folder named by $3. The closing exit 0 is
    // needed because a test that does not match would otherwise leave its status 1 as the script's
    // result, for example for "plugin list".
    QTest::newRow("asdf plug-in that asdf removes")
        << "asdf-plugin-ruby" << QStringList { "~/.asdf/plugins/ruby" }
        << QStringLiteral("[ \"$1 $2\" = 'plugin remove' ] && /bin/rm -rf \"$HOME/.asdf/plugins/$3\"\nexit 0")
        << QString();
    QTest::newRow("asdf plug-in that asdf leaves in place")
        << "asdf-plugin-ruby" << QStringList { "~/.asdf/plugins/ruby" } << QStringLiteral("exit 0")
        << "~/.asdf/plugins/ruby";
}

void UninstallSessionTest::aRemovalChecksThatTheToolIsGone()
{
    QFETCH(QString, id);
    QFETCH(QStringList, copies);
    QFETCH(QString, remover);
    QFETCH(QString, left);
    InstallFixture f;
    // The Unix rules apply here; what the rows count on macOS has a table of its own further down.
    f.platform = Platform::otherUnix;
    f.addAsdf();
    // Turns a table path into a real one: "~/go/bin/cv" becomes home() + "/go/bin/cv", since
    // mid(1) drops the tilde and keeps the slash, and "/usr/bin/codex" goes through kit.path().
    // Set-up and checks both use it, so the expected message and the row's path name the very file
    // that was created.
    const auto place = [&f](const QString& path) {
        return path.startsWith(QLatin1Char('~')) ? f.kit.home() + path.mid(1) : f.kit.path(path);
    };
    const bool plugin = id.startsWith(QLatin1String("asdf-plugin-"));
    for (const QString& copy : copies) {
        if (plugin)
            f.kit.makeFolder(place(copy));
        else
            f.kit.addTool(place(copy)).answers(0, "1.0.0\n");
    }
    // Runs after addAsdf() because for a plug-in id the row's script has to take the place of the
    // asdf set up there. For other ids it brings in npm, which is otherwise absent.
    if (!remover.isEmpty())
        f.kit.addTool(plugin ? QStringLiteral("asdf") : QStringLiteral("npm")).runs(remover);
    DeveloperWorkspaceService& service = f.build();

    const QList<ToolInstallProgress> events = collect(service.uninstallTool(id));
    if (left.isEmpty()) {
        QCOMPARE(events.last().state(), State::success);
        QCOMPARE(events.last().message(), QStringLiteral("Deinstallation abgeschlossen."));
    } else {
        QCOMPARE(events.last().state(), State::failure);
        // Compares the start of the message, up to the colon after the path. What follows is left
        // open and may be reworded without breaking this test.
        QVERIFY2(
            events.last().message().startsWith(QStringLiteral("Weiterhin installiert unter %1: ").arg(place(left))),
            qPrintable(events.last().message()));
        // Where the app had no copy of its own, nothing claims a removal.
        if (copies == QStringList { left }) {
            for (const QString& message : messages(events))
                QVERIFY2(!message.endsWith(QStringLiteral(" entfernt.")), qPrintable(message));
        }
    }
    // The app's own copies are gone either way.
    for (const QString& copy : copies) {
        // With an empty left this is true for every copy, so a successful removal has to clear all
        // of them.
        if (copy != left)
            QVERIFY2(!QFileInfo::exists(place(copy)), qPrintable(copy));
    }
    // The row reads what is left.
    const DeveloperWorkspaceSnapshot snapshot
        = awaitTask(service.refreshSingleToolStatus(DeveloperWorkspaceSnapshot(), id, std::nullopt));
    // The refresh starts from an empty snapshot, so the result holds the requested tool and
    // nothing else.
    QCOMPARE(snapshot.tools().size(), 1);
    QCOMPARE(snapshot.tools().first().installed(), !left.isEmpty());
    // A plug-in's copy is a folder and not a program, so its row is not checked for an executable
    // path.
    if (!left.isEmpty() && !plugin)
        QCOMPARE(snapshot.tools().first().executablePath(), std::optional<QString>(place(left)));
}

// On macOS the Android SDK's and Docker Desktop's rows count what lies in
// the SDK folder and /Applications/Docker.app, not a command on PATH: after
// a removal the same test decides, and what it still finds is named.
void UninstallSessionTest::aMacOsRemovalChecksWhatTheRowCounts_data()
{
    // Both ids appear once without a cask and once with one. Without it brew has nothing to
    // remove, so the folder stays and must be named; with it the fake brew deletes the folder and
    // the removal succeeds.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("cask"); // the cask brew lists; empty: none
    QTest::addColumn<QString>("left"); // what the removal names ("~/..." in the home folder); empty: success
    QTest::newRow("Android SDK of Android Studio's own download")
        << "android-sdk" << QString() << "~/Library/Android/sdk";
    QTest::newRow("Android Studio's cask, its removal takes the SDK") << "android-sdk"
                                                                      << "android-studio" << QString();
    QTest::newRow("Docker Desktop of Docker's own download") << "docker" << QString() << "/Applications/Docker.app";
    QTest::newRow("Docker Desktop's cask") << "docker"
                                           << "docker" << QString();
}

void UninstallSessionTest::aMacOsRemovalChecksWhatTheRowCounts()
{
    QFETCH(QString, id);
    QFETCH(QString, cask);
    QFETCH(QString, left);
    InstallFixture f;
    const QString sdk = f.kit.home() + QStringLiteral("/Library/Android/sdk");
    const QString app = f.kit.path(QStringLiteral("/Applications/Docker.app"));
    // The folder that the row counts, and also the one that the fake brew deletes when the cask is
    // removed.
    const QString installed = id == QLatin1String("docker") ? app : sdk;
    // Docker gets just its app folder and no docker command, so the row can read as installed only
    // through the app. The SDK gets adb, sdkmanager and a platform folder, and the check of the
    // row before the removal confirms that this is enough.
    if (id == QLatin1String("docker")) {
        f.kit.makeFolder(app + QStringLiteral("/Contents"));
    } else {
        f.kit.addTool(sdk + QStringLiteral("/platform-tools/adb")).answers(0, "Android Debug Bridge version 1.0.41\n");
        f.kit.addTool(sdk + QStringLiteral("/cmdline-tools/latest/bin/sdkmanager")).answers(0, "12.0\n");
        f.kit.makeFolder(sdk + QStringLiteral("/platforms/android-34"));
    }
    // brew lists the cask, and its removal takes what the cask put there.
    f.addHomebrew();
    // With the cask "docker", brew list --cask docker answers 0, and brew uninstall --cask docker
    // --force deletes the app: the script compares the first three words, so a trailing flag does
    // no harm. With an empty cask the comparison is with '--cask ', so a query that names a cask
    // answers 1. The three values go into one arg() call, which fills all places in a single pass,
    // so a percent sign in a path is not taken for a place marker.
    f.kit.tool(QStringLiteral("brew"))
        .runs(QStringLiteral("if [ \"$1\" = list ]; then [ \"$2 $3\" = %1 ] && exit 0; exit 1; fi\n"
                             "[ \"$1 $2 $3\" = %2 ] && /bin/rm -rf %3\n"
                             "exit 0")
                  .arg(shellQuote(QStringLiteral("--cask ") + cask),
                      shellQuote(QStringLiteral("uninstall --cask ") + cask), shellQuote(installed)));
    DeveloperWorkspaceService& service = f.build();
    // Reads the status anew at each call, so it serves both before and after the removal. The tool
    // is returned by value and outlives the local snapshot.
    const auto row = [&service, &id] {
        const DeveloperWorkspaceSnapshot snapshot
            = awaitTask(service.refreshSingleToolStatus(DeveloperWorkspaceSnapshot(), id, std::nullopt));
        return snapshot.tools().first();
    };
    // The starting point has to be proved: if the row did not read as installed here, finding it
    // not installed after the removal would mean nothing.
    QVERIFY(row().installed());

    const QList<ToolInstallProgress> events = collect(service.uninstallTool(id));
    if (left.isEmpty()) {
        QCOMPARE(events.last().state(), State::success);
        QCOMPARE(events.last().message(), QStringLiteral("Deinstallation abgeschlossen."));
        QVERIFY(!row().installed());
        return;
    }
    const QString where = left.startsWith(QLatin1Char('~')) ? f.kit.home() + left.mid(1) : f.kit.path(left);
    QCOMPARE(events.last().state(), State::failure);
    QVERIFY2(events.last().message().startsWith(QStringLiteral("Weiterhin installiert unter %1: ").arg(where)),
        qPrintable(events.last().message()));
    // Nothing claims a removal that did not happen.
    for (const QString& message : messages(events))
        QVERIFY2(!message.endsWith(QStringLiteral(" entfernt.")), qPrintable(message));
    QVERIFY(row().installed());
}

// An id without a removal still yields a session, not an error from the call itself. Its stream
// holds the one failure event and then ends, so a caller can treat it like any other removal.
void UninstallSessionTest::idWithoutStepsFailsAtOnce()
{
    InstallFixture f;
    const ToolInstallSession session = f.build().uninstallTool(QStringLiteral("gitlab-token"));
    // Resolved before the session is handed out: the event already waits.
    const std::optional<ToolInstallProgress> event = session.progress().take();
    QVERIFY(event);
    QCOMPARE(event->state(), State::failure);
    QCOMPARE(event->message(), QStringLiteral("Für \"gitlab-token\" ist keine Deinstallation hinterlegt."));
    // The failure was already taken above, and nothing may follow it.
    QVERIFY(collect(session).isEmpty());
}

// A cancel that comes while the removal's script is starting (its start not
// yet reported) stops it too, as soon as it runs.
void UninstallSessionTest::cancelStopsTheRemoval_data()
{
    QTest::addColumn<QString>("cancelAt");
    // This text is a line that the fake brew prints, so the cancel comes when output of the
    // running script has arrived as an event.
    QTest::newRow("while the script runs") << QStringLiteral("Uninstalling git");
    // The last event before the script starts; the script is started in the
    // same turn of the event loop, its start is reported in a later one.
    QTest::newRow("while the script starts") << QStringLiteral("Starte: Git deinstallieren");
}

void UninstallSessionTest::cancelStopsTheRemoval()
{
    QFETCH(QString, cancelAt);
    InstallFixture f;
    f.addHomebrew();
    // The script's last command writes this file, after the late line, so its presence would mean
    // that the script ran through.
    const QString ranToItsEnd = f.kit.root() + QStringLiteral("/removal-ended");
    // Answering 0 to list makes git count as installed, so that the removal goes on to uninstall.
    // There the script prints the line that one row waits for, then sleeps for 30 seconds, which
    // leaves time for the cancel to arrive before the last two commands.
    f.kit.tool(QStringLiteral("brew"))
        .runs(QStringLiteral("[ \"$1\" = list ] && exit 0\n"
                             "echo 'Uninstalling git'\n"
                             "/bin/sleep 30\n"
                             "echo 'late line'\n"
                             "echo > '%1'")
                  .arg(ranToItsEnd));
    const ToolInstallSession session = f.build().uninstallTool(QStringLiteral("git"));
    const QList<ToolInstallProgress> events = collectCancellingAt(session, cancelAt);
    QCOMPARE(events.last().state(), State::cancelled);
    QCOMPARE(events.last().message(), QStringLiteral("Deinstallation abgebrochen."));
    QVERIFY(!messages(events).contains(QStringLiteral("late line")));
    QVERIFY(!QFile::exists(ranToItsEnd));
}

// The results are lines of the form "editor: outcome", and the final message is derived from them.
// With code and code-server failed and cursor reporting "nicht installiert", the message names
// "code, code-server": an editor that never had the extension does not count as still holding it.
// If all of them failed, the wording changes to "in keinem Editor". An empty list means that no
// editor was found, which is a failure too.
void UninstallSessionTest::extensionRemoval_data()
{
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("message");
    const QString done = QStringLiteral("Extension-Deinstallation abgeschlossen.");
    QTest::newRow("no editor") << QStringList() << State::failure
                               << "Kein unterstützter Editor (VS Code, Cursor, Antigravity, Code-Server) gefunden.";
    QTest::newRow("every editor failed") << QStringList { "code: Extension-Deinstallation fehlgeschlagen (x)",
        "cursor: Extension-Deinstallation fehlgeschlagen" }
                                         << State::failure
                                         << "Extension konnte in keinem Editor entfernt werden: weiterhin installiert "
                                            "in code, cursor.";
    // The extension stays in Cursor: the removal says so.
    QTest::newRow("one removed, one failed")
        << QStringList { "code: Corvane-Extension entfernt.", "cursor: Extension-Deinstallation fehlgeschlagen" }
        << State::failure << "Weiterhin installiert in cursor: die Extension konnte dort nicht entfernt werden.";
    QTest::newRow("two failed, one removed") << QStringList { "code: Extension-Deinstallation fehlgeschlagen (x)",
        "cursor: Corvane-Extension nicht installiert.", "code-server: Extension-Deinstallation fehlgeschlagen" }
                                             << State::failure
                                             << "Weiterhin installiert in code, code-server: die Extension konnte "
                                                "dort nicht entfernt werden.";
    QTest::newRow("not installed") << QStringList { "code: Corvane-Extension nicht installiert." } << State::success
                                   << done;
}

void UninstallSessionTest::extensionRemoval()
{
    QFETCH(QStringList, results);
    QFETCH(State, state);
    QFETCH(QString, message);
    InstallFixture f;
    // Has to be in place before uninstallTool() runs, since the fake hands these lines out as the
    // outcome of the removal.
    f.extensions->removalResults = results;
    const ToolInstallSession session = f.build().uninstallTool(QStringLiteral("corvane-extension"));
    // Unlike a session whose script can be stopped, this one must tell its caller that it offers
    // no cancel.
    QVERIFY(!session.canCancel());
    const QList<ToolInstallProgress> events = collect(session);
    QCOMPARE(events.first().message(),
        QStringLiteral("Entferne Corvane-Extension aus VS Code, Cursor, Antigravity und Code-Server..."));
    // Event 0 is the announcement, so the editors' lines start at 1 and have to come through
    // unchanged and in order. For the row without editors this compares two empty lists.
    QCOMPARE(messages(events).mid(1, results.size()), results);
    QCOMPARE(events.last().state(), state);
    QCOMPARE(events.last().message(), message);
    // One request covers all editors; a second would mean that the removal was run again.
    QCOMPARE(f.extensions->removals, 1);
}

// The removal through the editors' own command-line tools (fakes that keep
// their extension lists): every editor's list is read again after the
// removal, so an editor that says it removed the extension and kept it
// counts as failed.
void UninstallSessionTest::extensionRemovalChecksEveryEditor_data()
{
    // The two entries belong to code and cursor in that order, matching the list of editors in the
    // test. The left column also decides the expected state: empty means success, anything else
    // failure.
    QTest::addColumn<QList<EditorRemoval>>("removals"); // code's and cursor's
    QTest::addColumn<QStringList>("left"); // the editors named as still holding the extension
    QTest::addColumn<QString>("message");
    const QString remains
        = QStringLiteral("Weiterhin installiert in %1: die Extension konnte dort nicht entfernt werden.");
    QTest::newRow("both remove it") << QList<EditorRemoval> { EditorRemoval::removes, EditorRemoval::removes }
                                    << QStringList() << "Extension-Deinstallation abgeschlossen.";
    QTest::newRow("cursor says removed and keeps it")
        << QList<EditorRemoval> { EditorRemoval::removes, EditorRemoval::lies } << QStringList { "cursor" }
        << remains.arg(QStringLiteral("cursor"));
    QTest::newRow("code fails, cursor removes it")
        << QList<EditorRemoval> { EditorRemoval::fails, EditorRemoval::removes } << QStringList { "code" }
        << remains.arg(QStringLiteral("code"));
    // An editor whose list cannot be read may still hold it: it is asked to
    // remove it, and is named as long as its list cannot be read.
    QTest::newRow("cursor's list cannot be read")
        << QList<EditorRemoval> { EditorRemoval::removes, EditorRemoval::unreadableList } << QStringList { "cursor" }
        << remains.arg(QStringLiteral("cursor"));
    // Both editors still hold the extension, so the message is the one for no editor at all, not
    // the "Weiterhin installiert in" text of the mixed rows.
    QTest::newRow("both say removed and keep it")
        << QList<EditorRemoval> { EditorRemoval::lies, EditorRemoval::lies } << QStringList { "code", "cursor" }
        << "Extension konnte in keinem Editor entfernt werden: weiterhin installiert in code, cursor.";
}

void UninstallSessionTest::extensionRemovalChecksEveryEditor()
{
    QFETCH(QList<EditorRemoval>, removals);
    QFETCH(QStringList, left);
    QFETCH(QString, message);
    InstallFixture f;
    const QStringList editors { QStringLiteral("code"), QStringLiteral("cursor") };
    const QStringList listed { QStringLiteral("ms-python.python@2024.1.0"), QStringLiteral("quelbrook.corvane@1.0.0") };
    // Pairs editor and behaviour by index, so a row must give exactly one behaviour per editor;
    // at() does not allow an index beyond the list.
    for (qsizetype i = 0; i < editors.size(); ++i)
        corvane::testing::addFakeEditorCli(f.kit, editors.at(i), listed, removals.at(i));
    // Puts the implementation that calls the editors' command-line tools in place of the fixture's
    // fake, running in the kit's process context. It must be set before build(), which makes the
    // service from this setup.
    f.setup.extensions = corvaneExtensionInstallations(f.kit.processContext(), {});
    DeveloperWorkspaceService& service = f.build();

    const QList<ToolInstallProgress> events = collect(service.uninstallTool(QStringLiteral("corvane-extension")));
    QCOMPARE(events.last().message(), message);
    QCOMPARE(events.last().state(), left.isEmpty() ? State::success : State::failure);
    // Each editor was asked to remove it, and its list was read afterwards.
    for (const QString& editor : editors) {
        const auto calls = f.kit.invocations(editor);
        // Finds the first call that asks for the removal. The arguments must match exactly, so a
        // call with other flags or another extension does not count.
        const auto removal
            = std::find_if(calls.cbegin(), calls.cend(), [](const corvane::testing::ToolInvocation& call) {
                  return call.arguments == QStringList { "--uninstall-extension", "quelbrook.corvane" };
              });
        // Must come before the next check: QVERIFY leaves the function on failure, and removal + 1
        // would otherwise step past the end of the calls.
        QVERIFY(removal != calls.cend());
        // Starts after the removal, because a list read before it says nothing about the result.
        // contains() allows further flags beside --list-extensions.
        QVERIFY(std::any_of(removal + 1, calls.cend(), [](const corvane::testing::ToolInvocation& call) {
            return call.arguments.contains(QStringLiteral("--list-extensions"));
        }));
    }
}

// The include of the .moc file below has to stay: the class with Q_OBJECT is defined in this .cpp,
// so moc's code for it must be compiled here, after the class definition.
CORVANE_TEST_MAIN(UninstallSessionTest)

#include "tst_uninstall_session.moc"
