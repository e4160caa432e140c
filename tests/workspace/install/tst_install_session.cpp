/*
 * Drives whole install sessions of the developer workspace on fake command-line tools and compares
 * the emitted progress events, the recorded tool calls and the files left on disk with exact
 * expectations. A test fills an InstallFixture with tools, platform, served scripts and privileged
 * shell first and calls build() after that, then collects the session's events until it ends or
 * cancels it at a chosen message. The fake programs are shell scripts, and for Docker they share
 * two marker files, so that a start or a group change made by one program is seen by the next.
 * Table-driven tests take their rows from the _data function of the same name. Messages are
 * compared word for word, so a changed German text in the installer must be changed here too.
 */
#include "install_fixture.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/install/developer_installs.h"
#include "workspace/install/install_step_runner.h"
#include "workspace/install/tool_installer.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/mac_os_privileged_shell_service.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/tools/developer_tools.h"
#include "workspace/tools/tool_check_entry.h"

#include "core/shell_quote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace corvane::workspace;
using corvane::core::shellQuote;
using corvane::testing::awaitTask;
using corvane::testing::collect;
using corvane::testing::collectCancellingAt;
using corvane::testing::FakeToolKit;
using corvane::testing::InstallFixture;
using corvane::testing::messages;
using corvane::testing::startedSteps;
using State = DeveloperToolInstallState;
using Platform = ProcessContext::Platform;

// Qt Test accepts a type as a data column only when it is known to the meta-type system, and
// several tables have a column of this enum. The macro specialises a Qt template, so it stands at
// global scope with the full name, before the namespaces and the first addColumn<State>.
Q_DECLARE_METATYPE(corvane::workspace::DeveloperToolInstallState)

namespace {

// Step labels are shared because they are checked in two forms: bare in the resolved step list,
// and behind "Starte: " in the event messages.
const QString xcodeClt = QStringLiteral("Xcode Command Line Tools sicherstellen");
// Said only after this session itself added the user. A user who was a member before gets another
// sentence ("ist Mitglied der Gruppe docker ..."), so dockerEngineOnLinux can tell the two cases
// apart by looking for this exact line.
const QString joinedGroupLine = QStringLiteral(
    "Der Benutzer ist jetzt in der Gruppe docker. Das gilt ab der nächsten Anmeldung: bitte ab- und wieder anmelden.");
const QString homebrew = QStringLiteral("Homebrew sicherstellen");

// Keeps order and duplicates, so comparing the result with an expected list also fails when two
// steps are swapped or one is resolved twice.
QStringList labels(const InstallSteps& steps)
{
    QStringList list;
    for (const InstallStep& step : steps)
        list.append(step.label);
    return list;
}

// Puts a cv that answers every call with a version below the home folder. It writes no shell
// profile: a test that wants the folder on the PATH adds the .zshrc lines itself, which is how
// resolvesSteps separates "answers" from "answers on PATH".
void addCv(InstallFixture& f)
{
    f.kit.makeFile(f.homeFile(QStringLiteral(".local/bin/cv")), "#!/bin/bash\necho 'cv 1.2.3'\n", true);
}

// The queue takes a status next to the function that starts the session. One built from the id
// alone is enough for that, as the queue test does not look at its version or state.
DeveloperToolStatus status(const QString& id)
{
    return DeveloperToolStatus({ .name = id, .executable = id });
}

// The status of one catalogue row, inspected alone: what its card shows.
QCoro::Task<DeveloperToolStatus> inspect(DeveloperWorkspaceService& service, QString id)
{
    // The id is taken by value because a coroutine outlives the call expression: a reference to a
    // temporary string could dangle after the first suspension. The service is held by reference
    // and has to live until the task is done, which inspectRow ensures by waiting for it.
    for (const ToolCheckEntry& entry : service.developerTools().entries({})) {
        if (entry.executable() == id)
            co_return co_await entry.inspect();
    }
    // Ends the whole test program, since an id without a row is a mistake in the test and not a
    // result to compare. It does not return, so the coroutine needs no co_return after it.
    qFatal("no row %s", qPrintable(id));
}

// Blocks until the inspection has finished, so both references stay valid for the coroutine's
// whole life.
DeveloperToolStatus inspectRow(DeveloperWorkspaceService& service, const QString& id)
{
    return awaitTask(inspect(service, id));
}

// Docker's engine on Linux, on fakes. docker lies at the given place and
// answers as the engine does: "ready", "denied" (it refuses the user), or
// "stopped" (until systemctl starts the service); with "none" it is missing
// until a package manager installs it. id tells the groups, and docker once
// usermod or gpasswd added the user. The programs (a name, or "name=code"
// for one that fails with that code) lie on the user's PATH and, for the
// scripts that run as root, in the system's folder.
void addLinuxDocker(
    InstallFixture& f, const QString& docker, const QString& engine, const QString& groups, const QStringList& programs)
{
    // These two files are the entire state of the fake machine. While docker-active exists, a
    // stopped engine answers and "systemctl is-active" succeeds; while in-group-docker exists, id
    // lists the group docker. dockerCardAndItsActionAgree creates them by the same names to
    // imitate a change from outside, so a renamed file must be renamed there as well.
    const QString active = shellQuote(f.kit.temporaryFolder() + QStringLiteral("/docker-active"));
    const QString inGroup = shellQuote(f.kit.temporaryFolder() + QStringLiteral("/in-group-docker"));
    // Every value other than "ready" and "denied" gets the last script, "none" included. A freshly
    // installed docker therefore refuses to answer until the service is started, which is why the
    // rows that install the engine expect "systemctl start docker" as their last call.
    const QString answer = engine == QLatin1String("ready") ? QStringLiteral("echo 26.1.5; exit 0")
        : engine == QLatin1String("denied")
        ? QStringLiteral("echo 'permission denied while trying to connect to the Docker daemon socket at "
                         "unix:///var/run/docker.sock: Get \"http://%2Fvar%2Frun%2Fdocker.sock/v1.45/info\": dial "
                         "unix /var/run/docker.sock: connect: permission denied' >&2; exit 1")
        : QStringLiteral("[ -f %1 ] && { echo 26.1.5; exit 0; }\n"
                         "echo 'Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker "
                         "daemon running?' >&2; exit 1")
              .arg(active);
    // A missing engine: the package's docker, put in place by the install.
    const QString path
        = engine == QLatin1String("none") ? f.kit.temporaryFolder() + QStringLiteral("/package/docker") : docker;
    // Only the exact info call tells the engine's state. Any other call, such as one for the
    // version, succeeds even with a stopped engine, so the code under test cannot take a version
    // line as proof that Docker runs. The answer is inserted by the last arg() call: the refusal
    // contains "%2Fvar", and a further arg() would take its "%2" for a place marker.
    f.kit.addTool(path).runs(QStringLiteral("if [ \"$*\" = 'info --format {{.ServerVersion}}' ]; then %1; fi\n"
                                            "echo 'Docker version 26.1.5+dfsg1, build a72d7cd'")
                                 .arg(answer));
    // Answers by the first argument only, so "id -nG corvane-test" and "id -nG" say the same. The
    // user id is 0 when the variable that marks a fake root run is set, else 1000. With groups
    // "corvane-test" the last case prints "corvane-test" at first, and "corvane-test docker" once
    // the marker file is there.
    f.kit.addTool(QStringLiteral("/usr/bin/id"))
        .runs(QStringLiteral("case \"$1\" in\n"
                             "  -u) if [ -n \"${%1:-}\" ]; then echo 0; else echo 1000; fi ;;\n"
                             "  -un) echo corvane-test ;;\n"
                             "  -nG) if [ -f %2 ]; then echo '%3 docker'; else echo '%3'; fi ;;\n"
                             "esac")
                  .arg(FakeToolKit::asRootVariable, inGroup, groups));
    // Collects the names that root's folder gets at the end. env is a real program linked in and
    // not a fake, so it is listed by hand; the loop adds the others.
    QStringList names { QStringLiteral("env") };
    f.kit.linkRealTools({ QStringLiteral("env") });
    for (const QString& program : programs) {
        // "usermod=6" splits into the name usermod and the outcome 6. A bare "usermod" has an
        // empty outcome, which toInt() turns into 0, so it succeeds.
        const QString name = program.section(QLatin1Char('='), 0, 0);
        const QString outcome = program.section(QLatin1Char('='), 1, 1);
        // "name=noop": it says it succeeded, and changes nothing.
        const bool noEffect = outcome == QLatin1String("noop");
        const int exitCode = noEffect ? 0 : outcome.toInt();
        names << name;
        // A program without effect runs ":" in place of its change. Leaving the place empty would
        // not do: in "[ 0 -ne 0 ] && exit 0; " the false test would be the last command, and the
        // script would end with status 1 instead of the promised success.
        const auto effect = [noEffect](const QString& code) { return noEffect ? QStringLiteral(":") : code; };
        // The default for programs that need no state. "getent=2" thus reports that it found no
        // group, and a plain groupadd just succeeds; both are still recorded as calls.
        QString code = QStringLiteral("exit %1").arg(exitCode);
        // The exit code applies to "start" alone, and it is tested before the marker is written:
        // "systemctl=5" leaves with 5 and the service stays inactive. "is-active" goes by the
        // marker only and exits with 3 without it, so with "noop" the start reports success while
        // the later query still says no.
        if (name == QLatin1String("systemctl")) {
            // Active once started.
            code = QStringLiteral("case \"$1\" in\n"
                                  "  start) [ %1 -ne 0 ] && exit %1; %2 ;;\n"
                                  "  is-active) [ -f %3 ] || exit 3 ;;\n"
                                  "esac")
                       .arg(exitCode)
                       .arg(effect(QStringLiteral(": > ") + active), active);
        } else if (name == QLatin1String("usermod") || name == QLatin1String("gpasswd")) {
            // Both programs write the same marker, as both lead to the same membership. With
            // "usermod=127" the first exits before it writes anything, and gpasswd is then the one
            // that makes id list the group.
            code = QStringLiteral("[ %1 -ne 0 ] && exit %1; %2")
                       .arg(exitCode)
                       .arg(effect(QStringLiteral(": > ") + inGroup));
        } else if (QStringList { "apt-get", "dnf", "zypper", "pacman" }.contains(name)) {
            // The install is a copy of the prepared docker from the package folder into the folder
            // of the fake programs. cp is named by its full path because it is not among the
            // programs handed to root.
            const QString install
                = QStringLiteral("/bin/cp %1 %2")
                      .arg(shellQuote(path), shellQuote(f.kit.binFolder() + QStringLiteral("/docker")));
            // Only an installing call brings docker. "apt-get update" matches neither pattern and
            // changes nothing, "zypper --non-interactive install docker" matches the first, and
            // "pacman -S --needed ..." the second. A set exit code holds for every call of the
            // program, so for apt-get it would already end the update.
            code = QStringLiteral("[ %1 -ne 0 ] && exit %1\n"
                                  "case \"$*\" in *install*|-S*) %2 ;; esac\n"
                                  "exit 0")
                       .arg(exitCode)
                       .arg(effect(install));
        }
        f.kit.addTool(name).runs(code);
    }
    // Comes after the loop, when the list of names is complete and the fakes exist. The privileged
    // scripts look in the system's folder and would not find a program that lies on the user's
    // PATH alone.
    f.provideToRoot(names);
}

// The calls that changed the system, in order: package managers, the
// service's start, the group's changes.
QStringList systemChanges(const FakeToolKit& kit)
{
    // getent is left out because it only reads. A program that is not listed here never shows up
    // in the expected work, so a new system-changing tool has to be added before a row can check
    // it.
    static const QStringList changing { "apt-get", "dnf", "zypper", "pacman", "systemctl", "usermod", "gpasswd",
        "groupadd" };
    QStringList done;
    for (const corvane::testing::ToolInvocation& call : kit.allInvocations()) {
        const QString tool = QFileInfo(call.tool).fileName();
        // Starting the service and asking for it are both calls of systemctl, and the question
        // changes nothing. value(0) gives an empty string for a call without arguments, where
        // at(0) would be out of range.
        if (!changing.contains(tool) || call.arguments.value(0) == QLatin1String("is-active"))
            continue;
        done << (tool + QLatin1Char(' ') + call.arguments.join(QLatin1Char(' ')));
    }
    return done;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once for each
// row of its _data slot. Every test makes its own fixture, so no state passes from one row to the
// next. As the class is defined in a source file, its moc output is included at the very end.
class InstallSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gateStopsBeforeAnyStep_data();
    void gateStopsBeforeAnyStep();
    void resolvesSteps_data();
    void resolvesSteps();
    void idWithoutStepsFails_data();
    void idWithoutStepsFails();
    void runsStepsAndEndsInSuccess();
    void failingStepStopsTheList();
    void linuxbrewOffPathServesHomebrewInstalls();
    void cancelStopsTheScriptAndItsGroup_data();
    void cancelStopsTheScriptAndItsGroup();
    void extensionPhaseAfterAnEditor_data();
    void extensionPhaseAfterAnEditor();
    void extensionSession_data();
    void extensionSession();
    void queueRunsSessionsAndACancelInTheTerminalWaitFreesIt();
    void missingProgramsEndTheStepWithAMessage_data();
    void missingProgramsEndTheStepWithAMessage();
    void xcodeIsNotAvailableOffMacOs_data();
    void xcodeIsNotAvailableOffMacOs();
    void cancelDuringTheAdministratorRunSaysItRunsOn();
    void dockerEngineOnLinux_data();
    void dockerEngineOnLinux();
    void dockerCardAndItsActionAgree_data();
    void dockerCardAndItsActionAgree();
};

// The last row lacks both tools and expects the message about Homebrew, which pins the order of
// the two gates. In the second row Homebrew is present, so only the asdf gate can be what stops
// the session.
void InstallSessionTest::gateStopsBeforeAnyStep_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("withHomebrew");
    QTest::addColumn<bool>("withAsdf");
    QTest::addColumn<QString>("message");
    QTest::newRow("git without Homebrew") << "git" << false << true << "Homebrew muss zuerst installiert werden.";
    QTest::newRow("plug-in without asdf")
        << "asdf-plugin-ruby" << true << false << "asdf muss zuerst installiert werden.";
    QTest::newRow("Homebrew's gate first") << "claude" << false << false << "Homebrew muss zuerst installiert werden.";
}

// A closed gate yields one final event and nothing else: no step is announced and brew is not
// called. The brew check says most in the plug-in row, where a brew is there that could have been
// run.
void InstallSessionTest::gateStopsBeforeAnyStep()
{
    QFETCH(QString, id);
    QFETCH(bool, withHomebrew);
    QFETCH(bool, withAsdf);
    QFETCH(QString, message);
    InstallFixture f;
    if (withHomebrew)
        f.addHomebrew();
    if (withAsdf)
        f.addAsdf();
    const QList<ToolInstallProgress> events = collect(f.build().installTool(id));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().state(), State::failure);
    QCOMPARE(events.first().message(), message);
    QVERIFY(startedSteps(events).isEmpty());
    QVERIFY(f.kit.invocations(QStringLiteral("brew")).isEmpty());
}

// The steps depend on the platform and on what is already installed, so the table varies both. Off
// macOS the Xcode step in front disappears, and Docker goes from three steps to the single engine
// step.
void InstallSessionTest::resolvesSteps_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("macOs");
    QTest::addColumn<QString>("cv"); // "missing", "answers", "answers on PATH"
    QTest::addColumn<QStringList>("expected");
    const QString cvInstall = QStringLiteral("cv CLI installieren");
    const QString cvPath = QStringLiteral("cv CLI in der Standard-Shell einrichten");
    QTest::newRow("brew on macOS") << "brew" << true << "missing" << QStringList { xcodeClt, homebrew };
    QTest::newRow("brew elsewhere") << "brew" << false << "missing" << QStringList { homebrew };
    QTest::newRow("xcode-clt once") << "xcode-clt" << true << "missing" << QStringList { xcodeClt };
    QTest::newRow("cv missing") << "cv" << true << "missing" << QStringList { xcodeClt, cvInstall, cvPath };
    QTest::newRow("cv missing elsewhere") << "cv" << false << "missing" << QStringList { cvInstall, cvPath };
    // cv answers and .zshrc has its PATH lines, so asking for cv again means an update. The PATH
    // step is still in the list.
    QTest::newRow("cv update") << "cv" << true << "answers on PATH"
                               << QStringList { QStringLiteral("cv CLI aktualisieren"), cvPath };
    // The program is there but the shell does not find it. Only the PATH is repaired, without
    // another download.
    QTest::newRow("cv PATH repair") << "cv" << true << "answers" << QStringList { cvPath };
    QTest::newRow("hugo plug-in") << "asdf-plugin-hugo" << true << "missing"
                                  << QStringList { xcodeClt, homebrew, QStringLiteral("asdf sicherstellen"),
                                         QStringLiteral("Hugo Plugin installieren") };
    QTest::newRow("claude") << "claude" << false << "missing"
                            << QStringList { homebrew, QStringLiteral("asdf und Plugins sicherstellen"),
                                   QStringLiteral("Node Runtime über asdf sicherstellen"),
                                   QStringLiteral("Claude Code CLI installieren") };
    // The longest chain shows that the order follows the needs: asdf comes before the Java
    // plug-in, that before the Java set-up, and the SDK last.
    QTest::newRow("android-sdk") << "android-sdk" << true << "missing"
                                 << QStringList { xcodeClt, homebrew, QStringLiteral("Android Studio installieren"),
                                        QStringLiteral("asdf sicherstellen"),
                                        QStringLiteral("Java Plugin installieren"),
                                        QStringLiteral("Java für Android-Builds einrichten"),
                                        QStringLiteral("Android SDK und Emulator einrichten") };
    QTest::newRow("xcode") << "xcode" << true << "missing"
                           << QStringList { xcodeClt, homebrew, QStringLiteral("Xcode und iOS-Tools installieren") };
    QTest::newRow("docker") << "docker" << true << "missing"
                            << QStringList { xcodeClt, homebrew,
                                   QStringLiteral("Docker Desktop installieren und starten") };
    QTest::newRow("docker elsewhere") << "docker" << false << "missing"
                                      << QStringList { QStringLiteral("Docker Engine einrichten") };
    // An id without steps resolves to an empty list here. The session turns such a case into a
    // failure, which idWithoutStepsFails checks.
    QTest::newRow("unknown id") << "fvm" << true << "missing" << QStringList {};
}

// Resolves the plan without running it, so it can test macOS and other platforms on the same
// machine. No event is collected and no step is started.
void InstallSessionTest::resolvesSteps()
{
    QFETCH(QString, id);
    QFETCH(bool, macOs);
    QFETCH(QString, cv);
    QFETCH(QStringList, expected);
    InstallFixture f;
    f.platform = macOs ? Platform::macOs : Platform::otherUnix;
    if (cv != QLatin1String("missing"))
        addCv(f);
    // "answers on PATH" passes both conditions: the program comes from the one above, the profile
    // lines from this one. Either alone would be a different case of the table.
    if (cv == QLatin1String("answers on PATH"))
        f.kit.makeFile(
            f.homeFile(QStringLiteral(".zshrc")), "# cv CLI (Corvane)\nexport PATH=\"$HOME/.local/bin:$PATH\"\n");
    const ToolInstaller& installer = f.build().developerInstalls().installer();
    const InstallSteps steps = awaitTask(installer.resolveInstallationSteps(id));
    QCOMPARE(labels(steps), expected);
    for (const InstallStep& step : steps) {
        // The comparison works in both directions. A Homebrew label with another runner fails, and
        // so does the Homebrew runner under another label; the same holds for the two Docker
        // runners. A wrong runner would otherwise go unseen, as the list above compares labels
        // only.
        QCOMPARE(step.runner == InstallStep::Runner::homebrew, step.label == homebrew);
        QCOMPARE(
            step.runner == InstallStep::Runner::dockerDesktop, step.label.startsWith(QLatin1String("Docker Desktop")));
        QCOMPARE(
            step.runner == InstallStep::Runner::dockerEngine, step.label.startsWith(QLatin1String("Docker Engine")));
    }
}

void InstallSessionTest::idWithoutStepsFails_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("Git token") << "gitlab-token";
    // The Windows installer of nvm has no counterpart here: no success for
    // an install that did not happen.
    QTest::newRow("nvm") << "nvm";
}

// The fixture has neither Homebrew nor asdf, and the message is still the one about the missing
// procedure, not about a tool to be installed first. The list holds a single failure, so no
// success can follow it.
void InstallSessionTest::idWithoutStepsFails()
{
    QFETCH(QString, id);
    InstallFixture f;
    const QList<ToolInstallProgress> events = collect(f.build().installTool(id));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().state(), State::failure);
    QCOMPARE(events.first().message(), QStringLiteral("Für \"%1\" ist keine Installation hinterlegt.").arg(id));
}

// The complete message list is compared, so a line too many fails as well. It also fixes how
// output is cleaned: "  Homebrew 4.4.0  " arrives without its outer spaces, and the empty line
// between the two xcodebuild lines produces no event.
void InstallSessionTest::runsStepsAndEndsInSuccess()
{
    InstallFixture f;
    f.kit.addTool(QStringLiteral("xcode-select"))
        .answersTo({ QStringLiteral("-p") }, 0, "/Library/Developer/CommandLineTools\n");
    f.kit.addTool(QStringLiteral("xcodebuild")).answers(0, "Xcode 16.0\n\nBuild version 16A242d\n");
    f.kit.addTool(QStringLiteral("brew")).answers(0, "  Homebrew 4.4.0  \n");
    const QList<ToolInstallProgress> events = collect(f.build().installTool(QStringLiteral("brew")));
    QCOMPARE(messages(events),
        QStringList({ "Starte: " + xcodeClt,
            "Xcode Command Line Tools bereits installiert: /Library/Developer/CommandLineTools", "Xcode 16.0",
            "Build version 16A242d", "Starte: " + homebrew, "Homebrew 4.4.0", "Installation abgeschlossen." }));
    QCOMPARE(events.last().state(), State::success);
    // Only the last event may carry the outcome. The lines before it are plain progress: running,
    // with no step list and no request to the user. The empty terminal list below shows that a
    // Homebrew which is already there needs no installer.
    for (const ToolInstallProgress& event : events.mid(0, events.size() - 1)) {
        QCOMPARE(event.state(), State::running);
        QVERIFY(event.steps().isEmpty());
        QVERIFY(!event.userAction());
    }
    QVERIFY(f.shell->terminalCommands.isEmpty());
}

// addHomebrew lets the gate and the first step pass, and the more specific answer for "install
// asdf" makes the second fail with code 3. The text on the error stream has to reach the user as a
// message, and the code has to appear in the final one.
void InstallSessionTest::failingStepStopsTheList()
{
    InstallFixture f;
    f.platform = Platform::otherUnix;
    f.addHomebrew();
    f.kit.tool(QStringLiteral("brew"))
        .answersTo({ QStringLiteral("install"), QStringLiteral("asdf") }, 3, {}, "Error: no bottle\n");
    const QList<ToolInstallProgress> events = collect(f.build().installTool(QStringLiteral("asdf")));
    QCOMPARE(startedSteps(events), QStringList({ homebrew, QStringLiteral("asdf über Brew installieren") }));
    QVERIFY(messages(events).contains(QStringLiteral("Error: no bottle")));
    QCOMPARE(events.last().state(), State::failure);
    QCOMPARE(events.last().message(), QStringLiteral("Fehlgeschlagen bei: asdf über Brew installieren (Exit-Code 3)"));
    QVERIFY(!QFile::exists(f.homeFile(QStringLiteral(".zshrc")))); // the shell set-up never ran
}

// A Linuxbrew that is not on the app's search path is Homebrew all the same:
// the install gate finds it, and so must the Homebrew step (the
// administrator path would only fail: there is nothing to install).
void InstallSessionTest::linuxbrewOffPathServesHomebrewInstalls()
{
    InstallFixture f;
    f.platform = Platform::otherUnix;
    // Matters only if the step takes the wrong way to the terminal: the wait there then ends after
    // 200 ms and the test fails quickly.
    f.setup.privilegedTiming.terminalDeadline = std::chrono::milliseconds(200);
    const QString brew = QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew");
    const QString bin = f.kit.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin"));
    // shellenv prints the folder as it lies below the fixture root, so that a shell evaluating it
    // finds this fake and no real Homebrew. --prefix fails on purpose, and calls not named in the
    // case, such as "install git", succeed in silence.
    f.kit.addTool(brew).runs(QStringLiteral("case \"$1\" in\n"
                                            "  shellenv) echo 'export PATH=\"%1:$PATH\"' ;;\n"
                                            "  --version) echo 'Homebrew 4.4.0' ;;\n"
                                            "  --prefix) exit 1 ;;\n"
                                            "esac\n"
                                            "exit 0")
                                 .arg(bin));
    const QList<ToolInstallProgress> events = collect(f.build().installTool(QStringLiteral("git")));
    QVERIFY2(events.last().state() == State::success, qPrintable(messages(events).join(QLatin1Char('\n'))));
    QCOMPARE(startedSteps(events), QStringList({ homebrew, QStringLiteral("Git installieren") }));
    QVERIFY(f.callsOf(brew).contains({ QStringLiteral("install"), QStringLiteral("git") }));
    QVERIFY(f.shell->terminalCommands.isEmpty());
}

// The cancel stops the step's script with everything it started; nothing
// follows the cancelled event. A cancel that comes while the script is
// starting (its start not yet reported) stops it too, as soon as it runs.
void InstallSessionTest::cancelStopsTheScriptAndItsGroup_data()
{
    QTest::addColumn<QString>("cancelAt");
    QTest::newRow("while the script runs") << QStringLiteral("Downloading cocoapods");
    // The last event before the script starts; the script is started in the
    // same turn of the event loop, its start is reported in a later one.
    QTest::newRow("while the script starts") << QStringLiteral("Starte: CocoaPods installieren");
}

// The fake install starts a background sleeper, writes down its process id and waits for it. This
// gives the cancel two targets, the shell and its child, and each leaves its own trace if it
// survives.
void InstallSessionTest::cancelStopsTheScriptAndItsGroup()
{
    QFETCH(QString, cancelAt);
    InstallFixture f;
    f.platform = Platform::otherUnix;
    f.addHomebrew();
    const QString pidFile = f.kit.root() + QStringLiteral("/sleeper.pid");
    const QString ranToItsEnd = f.kit.root() + QStringLiteral("/install-ended");
    // If the cancel killed only the sleeper, "wait" would return and the shell would print "late
    // line" and create the second file. If it killed only the shell, the sleeper would live on
    // under the recorded id. The checks below need both to be gone.
    f.kit.tool(QStringLiteral("brew"))
        .runs(QStringLiteral("if [ \"$1\" = install ]; then\n"
                             "  /bin/sleep 30 &\n"
                             "  echo $! > '%1'\n"
                             "  echo 'Downloading cocoapods'\n"
                             "  wait\n"
                             "  echo 'late line'\n"
                             "  echo > '%2'\n"
                             "  exit 1\n"
                             "fi\n"
                             "echo 'Homebrew 4.4.0'")
                  .arg(pidFile, ranToItsEnd));
    const ToolInstallSession session = f.build().installTool(QStringLiteral("pod"));
    const QList<ToolInstallProgress> events = collectCancellingAt(session, cancelAt);

    QCOMPARE(messages(events).last(), QStringLiteral("Installation abgebrochen."));
    // Counts the final events instead of looking at the last one alone, since a cancel could race
    // with the script's own failure (it ends with exit 1) and produce two outcomes.
    int finals = 0;
    for (const ToolInstallProgress& event : events)
        finals += event.isFinal() ? 1 : 0;
    QCOMPARE(finals, 1);
    QCOMPARE(events.last().state(), State::cancelled);
    QVERIFY(!messages(events).contains(QStringLiteral("late line")));
    QVERIFY(!QFile::exists(ranToItsEnd));

    // A script stopped while it started may not have come to the sleeper.
    QFile pid(pidFile);
    if (!pid.exists())
        return;
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const qint64 sleeper = pid.readAll().trimmed().toLongLong();
    // Polls, because a signalled process does not vanish at the moment the cancelled event is
    // delivered.
    QTRY_VERIFY_WITH_TIMEOUT(!FakeToolKit::processIsAlive(sleeper), 30000);
}

// results is what the fake extension installer reports for each editor. An empty list still ends
// in success here, because the editor itself was installed; in extensionSession, where the
// extension is the whole purpose, the same empty list is a failure. One failed result makes the
// session fail although the editor's own step went well.
void InstallSessionTest::extensionPhaseAfterAnEditor_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("announcement");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("message");
    const QString fromVsix = QStringLiteral("Installiere Corvane-Extension aus VSIX...");
    QTest::newRow("editor tool not found")
        << "cursor" << QStringList() << fromVsix << State::success << "Installation abgeschlossen.";
    QTest::newRow("installed") << "code" << QStringList { "code: Corvane-Extension installiert." } << fromVsix
                               << State::success << "Installation abgeschlossen.";
    QTest::newRow("extension failed")
        << "antigravity" << QStringList { "antigravity: Extension-Installation fehlgeschlagen (Zeitüberschreitung)" }
        << fromVsix << State::failure
        << "Installation fehlgeschlagen: Corvane-Extension konnte nicht installiert werden.";
    QTest::newRow("code-server") << "code-server" << QStringList { "code-server: Corvane-Extension installiert." }
                                 << "Installiere Corvane-Extension in Code-Server..." << State::success
                                 << "Installation abgeschlossen.";
}

// Goes through the editor's real install steps first, so the Xcode tools and Homebrew have to
// answer, and code-server needs its installer script served. The extension phase follows, on the
// fake that returns the row's results.
void InstallSessionTest::extensionPhaseAfterAnEditor()
{
    QFETCH(QString, id);
    QFETCH(QStringList, results);
    QFETCH(QString, announcement);
    QFETCH(State, state);
    QFETCH(QString, message);
    InstallFixture f; // macOS: the editors install as casks there only
    f.kit.addTool(QStringLiteral("xcode-select"))
        .answersTo({ QStringLiteral("-p") }, 0, "/Library/Developer/CommandLineTools\n");
    f.kit.addTool(QStringLiteral("xcodebuild")).answers(0, "Xcode 16.0\n");
    f.addHomebrew();
    f.extensions->installResults = results;
    // code-server's installer: a standalone release below ~/.local.
    f.serve(f.setup.sources.codeServerInstallerUrl,
        "mkdir -p \"$HOME/.local/bin\"\nprintf '#!/bin/sh\\necho 4.96.2\\n' > \"$HOME/.local/bin/code-server\"\n"
        "chmod +x \"$HOME/.local/bin/code-server\"\n");
    const QList<ToolInstallProgress> events = collect(f.build().installTool(id));
    QCOMPARE(events.last().state(), state);
    QCOMPARE(events.last().message(), message);
    const QStringList lines = messages(events);
    const qsizetype announced = lines.indexOf(announcement);
    QVERIFY(announced >= 0);
    // The results must follow the announcement directly and in their order. For the row without
    // results mid() returns an empty list, and the comparison holds.
    QCOMPARE(lines.mid(announced + 1, results.size()), results);
    // After an editor's install only that editor gets the extension, not every editor on the
    // machine. The single true in the next check means one call, and a forced one.
    QCOMPARE(f.extensionEditorLists.last(), QStringList { id });
    QCOMPARE(f.extensions->installs, QList<bool> { true });
}

void InstallSessionTest::extensionSession_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("no editor") << false << QStringList() << State::failure
                               << "Kein unterstützter Editor (VS Code, Cursor, Antigravity, Code-Server) gefunden.";
    QTest::newRow("all installed") << true
                                   << QStringList { "code: Corvane-Extension installiert.",
                                          "cursor: Corvane-Extension installiert." }
                                   << State::success << "Extension-Installation abgeschlossen.";
    QTest::newRow("one failed") << false
                                << QStringList { "code: Corvane-Extension installiert.",
                                       "cursor: Extension-Installation fehlgeschlagen" }
                                << State::failure << "Extension konnte nicht in allen Editoren installiert werden.";
}

// Installs the extension alone, without an editor. Such a session cannot be cancelled, it passes
// the force flag on unchanged, and it asks for all four editors in a fixed order whether or not
// they are there.
void InstallSessionTest::extensionSession()
{
    QFETCH(bool, force);
    QFETCH(QStringList, results);
    QFETCH(State, state);
    QFETCH(QString, message);
    InstallFixture f;
    f.extensions->installResults = results;
    const ToolInstallSession session = f.build().installCorvaneExtension(force);
    QVERIFY(!session.canCancel());
    const QList<ToolInstallProgress> events = collect(session);
    QCOMPARE(events.first().message(),
        force
            ? QStringLiteral("Installiere Corvane-Extension erneut in VS Code, Cursor, Antigravity und Code-Server...")
            : QStringLiteral("Installiere Corvane-Extension in VS Code, Cursor, Antigravity und Code-Server..."));
    QCOMPARE(events.last().state(), state);
    QCOMPARE(events.last().message(), message);
    QCOMPARE(f.extensions->installs, QList<bool> { force });
    QCOMPARE(f.extensionEditorLists.first(),
        QStringList({ QStringLiteral("code"), QStringLiteral("cursor"), QStringLiteral("antigravity"),
            QStringLiteral("code-server") }));
}

// Homebrew missing and no administrator dialog: the installer goes to the
// Terminal, and the step waits (here up to ten minutes) for Homebrew to
// appear. A cancel must end that wait, or the queue stays blocked.
void InstallSessionTest::queueRunsSessionsAndACancelInTheTerminalWaitFreesIt()
{
    InstallFixture f;
    f.platform = Platform::otherUnix;
    addCv(f);
    DeveloperWorkspaceService& service = f.build();
    // Declared after the fixture and so destroyed before it. The queued functions hold a reference
    // to the fixture's service, which therefore has to outlive the queue.
    ToolInstallQueueService queue;
    // The queue gets a function and not a session, so the install is created when its turn comes.
    // The uninstall of cv is queued behind it and can only run once the first task gives the queue
    // free.
    const auto brewTask = queue.enqueue(
        QStringLiteral("Homebrew"), [&service] { return service.installTool(QStringLiteral("brew")); },
        status(QStringLiteral("brew")));
    const auto cvTask = queue.enqueue(
        QStringLiteral("cv CLI"), [&service] { return service.uninstallTool(QStringLiteral("cv")); },
        status(QStringLiteral("cv")), ToolInstallTask::Operation::uninstall);
    const QString waiting = QStringLiteral("Warte auf Abschluss der Homebrew-Installation im Terminal...");
    // The cancel must fall into the wait for the terminal, so the test first waits for the message
    // that marks it. Cancelling earlier would test a different moment. One terminal command shows
    // that the installer was indeed handed over.
    QTRY_VERIFY_WITH_TIMEOUT(brewTask->lastMessage() == waiting, 10000);
    QCOMPARE(f.shell->terminalCommands.size(), 1);

    queue.cancel(brewTask);
    // The second task finishing is the proof that the cancelled wait is over. The removed cv file
    // at the end shows that it did its work and did not just report success.
    QTRY_VERIFY_WITH_TIMEOUT(cvTask->isFinished(), corvane::testing::conditionWaitMs);
    QCOMPARE(brewTask->status(), ToolInstallTaskStatus::cancelled);
    QCOMPARE(brewTask->lastMessage(), QStringLiteral("Installation abgebrochen."));
    QCOMPARE(cvTask->status(), ToolInstallTaskStatus::success);
    QCOMPARE(cvTask->lastMessage(), QStringLiteral("Deinstallation abgeschlossen."));
    QVERIFY(!QFile::exists(f.homeFile(QStringLiteral(".local/bin/cv"))));
}

// No sudo, no password dialog (osascript or pkexec) and no terminal, as on
// this build machine: the Homebrew step ends with a failure event that
// names what is missing, never with an error that closes the session
// without one. Before that it says that the Terminal takes over, naming
// the installer.
void InstallSessionTest::missingProgramsEndTheStepWithAMessage_data()
{
    // The fixture's root folder exists only once the test runs, so the table writes "@" for it and
    // the test puts the path in.
    QTest::addColumn<bool>("macOs");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("missing"); // "@" stands for the fixture root
    QTest::addColumn<QString>("fallback");
    const QString docker = QStringLiteral("Docker Desktop installieren und starten");
    const QString brewFallback = QStringLiteral(
        "Administrator-Dialog nicht verfügbar oder abgebrochen. Terminal wird mit dem Homebrew-Installer geöffnet.");
    QTest::newRow("Homebrew, macOS") << true << "brew" << homebrew << "osascript nicht gefunden (@/usr/bin/osascript)."
                                     << brewFallback;
    QTest::newRow("Homebrew, Linux") << false << "brew" << homebrew << "sudo nicht gefunden (@/usr/bin/sudo)."
                                     << brewFallback;
    QTest::newRow("Docker, macOS") << true << "docker" << docker << "osascript nicht gefunden (@/usr/bin/osascript)."
                                   << "Administrator-Dialog nicht verfügbar oder abgebrochen. Terminal wird mit dem "
                                      "Docker-Desktop-Installer geöffnet.";
    // The engine is there but stopped: its start needs the rights.
    QTest::newRow("Docker, Linux") << false << "docker" << QStringLiteral("Docker Engine einrichten")
                                   << "sudo nicht gefunden (@/usr/bin/sudo)."
                                   << "Keine Passwortabfrage verfügbar. Ein Terminal wird geöffnet, das nach dem "
                                      "Passwort fragt.";
}

void InstallSessionTest::missingProgramsEndTheStepWithAMessage()
{
    QFETCH(bool, macOs);
    QFETCH(QString, id);
    QFETCH(QString, step);
    QFETCH(QString, missing);
    QFETCH(QString, fallback);
    InstallFixture f;
    f.platform = macOs ? Platform::macOs : Platform::otherUnix;
    // Without a shell from the fixture the service uses the one for the chosen platform, which
    // looks for sudo or osascript below the fixture root and finds nothing there.
    f.setup.privilegedShell = nullptr; // the platform's own
    f.kit.addTool(QStringLiteral("xcode-select"))
        .answersTo({ QStringLiteral("-p") }, 0, "/Library/Developer/CommandLineTools\n");
    f.kit.addTool(QStringLiteral("xcodebuild")).answers(0, "Xcode 16.0\n");
    // For the id brew, Homebrew has to be absent, or its step would have nothing to install and
    // would succeed. The Docker rows need it present so that the failure comes from Docker's step
    // and not from an earlier one.
    if (id != QLatin1String("brew"))
        f.addHomebrew();
    if (!macOs && id == QLatin1String("docker")) {
        f.kit.addTool(QStringLiteral("docker"))
            .answersTo({ QStringLiteral("info"), QStringLiteral("--format"), QStringLiteral("{{.ServerVersion}}") }, 1,
                {}, "Cannot connect to the Docker daemon at unix:///var/run/docker.sock.\n");
    }
    const QList<ToolInstallProgress> events = collect(f.build().installTool(id));
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.last().state(), State::failure);
    QCOMPARE(events.last().message(), QStringLiteral("Fehlgeschlagen bei: %1 (Exit-Code 1)").arg(step));
    const QStringList lines = messages(events);
    // replace() changes the fetched string in place; QFETCH gives each row its own copy, so the
    // table stays as it is.
    QVERIFY2(
        lines.contains(missing.replace(QLatin1Char('@'), f.kit.root())), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(fallback), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.contains(QStringLiteral("Terminal konnte nicht geöffnet werden.")));
}

void InstallSessionTest::xcodeIsNotAvailableOffMacOs_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("Xcode") << "xcode";
    QTest::newRow("Command Line Tools") << "xcode-clt";
}

// Homebrew is present, so the single failure cannot come from its gate. The session ends with the
// reason before it announces a step or calls brew.
void InstallSessionTest::xcodeIsNotAvailableOffMacOs()
{
    QFETCH(QString, id);
    InstallFixture f;
    f.platform = Platform::otherUnix;
    f.addHomebrew();
    const QList<ToolInstallProgress> events = collect(f.build().installTool(id));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().state(), State::failure);
    QCOMPARE(
        events.first().message(), QStringLiteral("Xcode ist auf diesem System nicht verfügbar (nur unter macOS)."));
    QVERIFY(f.kit.invocations(QStringLiteral("brew")).isEmpty());
}

// The script behind macOS's administrator dialog runs as root, which the app
// cannot signal: a cancel then says so instead of claiming it stopped.
void InstallSessionTest::cancelDuringTheAdministratorRunSaysItRunsOn()
{
    InstallFixture f;
    f.platform = Platform::otherUnix; // no Xcode step in front; the shell is macOS's
    // Two platforms are mixed here. The session plans its steps for another Unix, which leaves out
    // the Xcode step, while the privileged shell gets a process context switched to macOS and goes
    // through the fake osascript.
    f.setup.privilegedShell
        = std::make_shared<MacOsPrivilegedShellService>(f.kit.processContext().withPlatform(Platform::macOs),
            HomebrewShell(f.kit.systemPaths()), std::chrono::milliseconds(20));
    f.kit.linkRealTools({ QStringLiteral("env") });
    f.kit.addOsascript();
    f.kit.addTool(QStringLiteral("/usr/bin/id")).answers(0, "staff admin\n");
    // The script prints a line to cancel at and then sleeps, so it is certainly still running as
    // root when the cancel arrives. The programs given to root below are the ones this route may
    // use; they are listed one by one since root does not see the user's PATH.
    f.serve(HomebrewShell::defaultInstallerUrl(), "echo 'Homebrew-Installer läuft'\n/bin/sleep 30\n");
    f.provideToRoot({ QStringLiteral("env"), QStringLiteral("mktemp"), QStringLiteral("curl"), QStringLiteral("cat"),
        QStringLiteral("rm") });
    const ToolInstallSession session = f.build().installTool(QStringLiteral("brew"));
    const QList<ToolInstallProgress> events = collectCancellingAt(session, QStringLiteral("Homebrew-Installer läuft"));
    QCOMPARE(events.last().state(), State::cancelled);
    QCOMPARE(events.last().message(), InstallStepRunner::cancelBeyondReachMessage);
    // The message must be the last event and also the only one of its kind, so it is not sent as a
    // progress line first and repeated as the outcome.
    QCOMPARE(messages(events).count(InstallStepRunner::cancelBeyondReachMessage), 1);
}

// The Docker row on Linux does the Linux job through the privileged shell
// (fake pkexec, sudo and terminal): it reads the engine's state as the user,
// then gives the user access, starts the service, or installs the engine
// from the system's packages and starts it. Docker Desktop's procedure never
// runs: no brew, and Docker's files below /usr/local/bin stay.
void InstallSessionTest::dockerEngineOnLinux_data()
{
    QTest::addColumn<QString>("docker"); // none, ready, denied, stopped
    QTest::addColumn<QString>("groups"); // what "id -nG corvane-test" says
    QTest::addColumn<QStringList>("programs"); // managers and tools there; "name=code" fails with code
    QTest::addColumn<QString>("rights"); // dialog, dismissed, cached sudo, terminal
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("lines"); // among the messages
    QTest::addColumn<QStringList>("work"); // the calls that change the system, in order

    // The programs of an ordinary system with systemd. Rows that need a failing or absent program
    // write their own list, as a second entry of the same name would set up the fake twice.
    const QStringList base { "systemctl", "usermod", "gpasswd" };
    const QString start = QStringLiteral("systemctl start docker");
    const QString loginLine = joinedGroupLine;
    const QString failed = QStringLiteral("Fehlgeschlagen bei: Docker Engine einrichten (Exit-Code %1)");

    QTest::newRow("ready") << "ready"
                           << "corvane-test docker" << base << "dialog" << State::success
                           << QStringList { "Docker-Engine läuft.", "Docker version 26.1.5+dfsg1, build a72d7cd" }
                           << QStringList {};
    QTest::newRow("no access: the group, then a new login")
        << "denied"
        << "corvane-test" << base << "dialog" << State::success
        << QStringList { "Die Docker-Engine verweigert corvane-test den Zugriff (nicht in der Gruppe docker).",
               "Füge corvane-test der Gruppe docker hinzu...", loginLine }
        << QStringList { "usermod -aG docker corvane-test" };
    // getent's code 2 tells that the group docker does not exist. The order of the work counts:
    // groupadd has to come first, because usermod cannot add a user to a group that is not there.
    QTest::newRow("no access, no group yet: created first")
        << "denied"
        << "corvane-test" << (base + QStringList { "getent=2", "groupadd" }) << "dialog" << State::success
        << QStringList { "Lege die Gruppe docker an...", loginLine }
        << QStringList { "groupadd docker", "usermod -aG docker corvane-test" };
    // 127 is the shell's status for a command it cannot find. The fake still records the call, so
    // usermod appears in the work although it changed nothing, and gpasswd follows as the second
    // way.
    QTest::newRow("no access, without usermod: gpasswd")
        << "denied"
        << "corvane-test" << QStringList { "systemctl", "usermod=127", "gpasswd" } << "dialog" << State::success
        << QStringList { loginLine }
        << QStringList { "usermod -aG docker corvane-test", "gpasswd -a corvane-test docker" };
    // The tools fail with 6 and 3, but the session reports 1: their own codes do not reach the
    // final message.
    QTest::newRow("no access, group refused")
        << "denied"
        << "corvane-test" << QStringList { "systemctl", "usermod=6", "gpasswd=3" } << "dialog" << State::failure
        << QStringList { "corvane-test konnte nicht der Gruppe docker hinzugefügt werden.", failed.arg(1) }
        << QStringList { "usermod -aG docker corvane-test", "gpasswd -a corvane-test docker" };
    // id already names the group while the engine still refuses, as a running login keeps its old
    // groups. No second change is made, and the session counts as a success with the advice to log
    // in again.
    QTest::newRow("in the group, not yet logged in again")
        << "denied"
        << "corvane-test docker" << base << "dialog" << State::success
        << QStringList { "corvane-test ist Mitglied der Gruppe docker. Das gilt erst nach einer neuen Anmeldung: "
                         "bitte ab- und wieder anmelden." }
        << QStringList {};
    QTest::newRow("stopped: the service starts")
        << "stopped"
        << "corvane-test" << base << "dialog" << State::success
        << QStringList { "Docker ist installiert, aber der Docker-Dienst läuft nicht.",
               "Starte den Docker-Dienst (systemctl start docker)...", "Docker-Dienst gestartet." }
        << QStringList { start };
    QTest::newRow("stopped, with cached sudo rights")
        << "stopped"
        << "corvane-test" << base << "cached sudo" << State::success << QStringList { "Docker-Dienst gestartet." }
        << QStringList { start };
    QTest::newRow("stopped, no dialog: the terminal")
        << "stopped"
        << "corvane-test" << base << "terminal" << State::success
        << QStringList { "Installation im Terminal abgeschlossen erkannt." } << QStringList { start };
    // pkexec ends with 126 when the user dismisses the dialog, and this code is passed on. A
    // refusal is an answer, so no other way to the rights is tried; a terminal opens only where no
    // dialog exists, as in the row above.
    QTest::newRow("stopped, dialog dismissed: nothing runs, no terminal")
        << "stopped"
        << "corvane-test" << base << "dismissed" << State::failure
        << QStringList { "Passwortabfrage abgebrochen.", failed.arg(126) } << QStringList {};
    QTest::newRow("stopped, the start fails")
        << "stopped"
        << "corvane-test" << QStringList { "systemctl=5" } << "dialog" << State::failure
        << QStringList { "Der Docker-Dienst konnte nicht gestartet werden.", failed.arg(1) } << QStringList { start };
    QTest::newRow("stopped, no systemd")
        << "stopped"
        << "corvane-test" << QStringList {} << "dialog" << State::failure
        << QStringList { "systemctl nicht gefunden: Der Docker-Dienst lässt sich hier nicht starten.", failed.arg(1) }
        << QStringList {};
    QTest::newRow("nothing: apt-get") << "none"
                                      << "corvane-test" << (base + QStringList { "apt-get" }) << "dialog"
                                      << State::success
                                      << QStringList { "Docker ist nicht installiert: Installation über apt-get.",
                                             "Installiere Docker über apt-get (Paket docker.io)...",
                                             "Docker-Dienst gestartet." }
                                      << QStringList { "apt-get update", "apt-get install -y docker.io", start };
    QTest::newRow("nothing: dnf") << "none"
                                  << "corvane-test" << (base + QStringList { "dnf" }) << "dialog" << State::success
                                  << QStringList { "Docker-Dienst gestartet." }
                                  << QStringList { "dnf install -y moby-engine", start };
    QTest::newRow("nothing: zypper") << "none"
                                     << "corvane-test" << (base + QStringList { "zypper" }) << "dialog"
                                     << State::success << QStringList { "Docker-Dienst gestartet." }
                                     << QStringList { "zypper --non-interactive install docker", start };
    QTest::newRow("nothing: pacman") << "none"
                                     << "corvane-test" << (base + QStringList { "pacman" }) << "dialog"
                                     << State::success << QStringList { "Docker-Dienst gestartet." }
                                     << QStringList { "pacman -S --needed --noconfirm docker", start };
    // The work ends with the failed package call. The service is not started after it, as there is
    // nothing to start.
    QTest::newRow("nothing: the package fails")
        << "none"
        << "corvane-test" << (base + QStringList { "dnf=1" }) << "dialog" << State::failure
        << QStringList { "Docker konnte nicht installiert werden.", failed.arg(1) }
        << QStringList { "dnf install -y moby-engine" };
    QTest::newRow("nothing, and no package manager")
        << "none"
        << "corvane-test" << base << "dialog" << State::failure
        << QStringList { "Docker ist nicht installiert, und hier gibt es keinen unterstützten Paketmanager (apt-get, "
                         "dnf, zypper oder pacman).",
               failed.arg(1) }
        << QStringList {};
    // What the commands say is checked afterwards: only the change itself
    // counts.
    QTest::newRow("no access: usermod says yes, the group is unchanged")
        << "denied"
        << "corvane-test" << QStringList { "systemctl", "usermod=noop", "gpasswd" } << "dialog" << State::failure
        << QStringList { "Der Benutzer ist danach nicht in der Gruppe docker: Die Änderung hat nicht gewirkt.",
               failed.arg(1) }
        << QStringList { "usermod -aG docker corvane-test" };
    QTest::newRow("stopped: the start says yes, the service does not run")
        << "stopped"
        << "corvane-test" << QStringList { "systemctl=noop" } << "dialog" << State::failure
        << QStringList { "Der Docker-Dienst läuft nach dem Start nicht.", failed.arg(1) } << QStringList { start };
    // apt-get reports success, so the start is still tried and even works, since the fake service
    // does not depend on docker. The final check then fails on the docker command alone, which no
    // one copied into place.
    QTest::newRow("nothing: the package manager says yes, no docker")
        << "none"
        << "corvane-test" << (base + QStringList { "apt-get=noop" }) << "dialog" << State::failure
        << QStringList { "Docker ist nach der Installation nicht bereit: Der docker-Befehl fehlt oder der "
                         "Docker-Dienst läuft nicht.",
               failed.arg(1) }
        << QStringList { "apt-get update", "apt-get install -y docker.io", start };
}

void InstallSessionTest::dockerEngineOnLinux()
{
    QFETCH(QString, docker);
    QFETCH(QString, groups);
    QFETCH(QStringList, programs);
    QFETCH(QString, rights);
    QFETCH(State, state);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, work);
    InstallFixture f;
    f.platform = Platform::otherUnix;
    f.setup.privilegedShell = nullptr; // Linux's own, on the fakes below
    f.addHomebrew();
    // Docker Desktop's links (into an app that is not there), which its
    // procedure removed as root.
    QStringList desktopLinks;
    for (const QString& name : { QStringLiteral("docker"), QStringLiteral("docker-compose") }) {
        const QString link = f.kit.path(QStringLiteral("/usr/local/bin/") + name);
        QDir().mkpath(QFileInfo(link).absolutePath());
        // The links point to files that do not exist. QFile::link does not mind that, but it needs
        // the folder around the link, hence the mkpath before it.
        QVERIFY(
            QFile::link(f.kit.path(QStringLiteral("/Applications/Docker.app/Contents/Resources/bin/") + name), link));
        desktopLinks << link;
    }
    addLinuxDocker(f, QStringLiteral("docker"), docker, groups, programs);
    // The app's environment names sudo's user id 0: every route still acts
    // for the account of the app's user id (the kit's corvane-test).
    f.kit.setUser(QStringLiteral("#0"));
    // sudo is there in every row, with cached rights in one only. The other routes are set up by
    // what is added: with pkexec there is a dialog, and without it a terminal has to ask for the
    // password. Two of them in one row would hide which one was used.
    f.kit.addSudo(rights == QLatin1String("cached sudo"));
    if (rights == QLatin1String("dialog") || rights == QLatin1String("dismissed"))
        f.kit.addPkexec(rights == QLatin1String("dismissed"));
    if (rights == QLatin1String("terminal")) {
        f.kit.addTerminal(QStringLiteral("/usr/bin/x-terminal-emulator"));
        f.kit.setEnvironmentValue(QStringLiteral("SHELL"), f.kit.addTool(QStringLiteral("user-shell")).path());
    }

    const QList<ToolInstallProgress> events = collect(f.build().installTool(QStringLiteral("docker")));
    const QStringList shown = messages(events);
    QVERIFY2(events.last().state() == state, qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(startedSteps(events), QStringList { QStringLiteral("Docker Engine einrichten") });
    // Looks for each line anywhere in the output, since a row lists only the messages that matter
    // to it. The separator keeps the wanted line apart from the real output when the check fails.
    for (const QString& line : lines)
        QVERIFY2(shown.contains(line), qPrintable(line + QStringLiteral("\n--\n") + shown.join(QLatin1Char('\n'))));
    if (state == State::success)
        QCOMPARE(events.last().message(), QStringLiteral("Installation abgeschlossen."));
    // The new group is said only once it holds.
    const bool groupChanged = std::any_of(work.cbegin(), work.cend(), [](const QString& call) {
        return call.startsWith(QLatin1String("usermod")) || call.startsWith(QLatin1String("gpasswd"));
    });
    // An equality, so it also forbids the line. In the "group refused" row the work contains
    // usermod but the state is failure, and the line must be absent. In the "ready" row the state
    // is success but no group changed, and it must be absent again.
    QCOMPARE(shown.contains(joinedGroupLine), state == State::success && groupChanged);

    // Compares the full list in order, so an extra change to the system fails the row as much as
    // one left out.
    QCOMPARE(systemChanges(f.kit), work);
    // Without this variable a package could stop the install with a question that no one sees. For
    // rows without apt-get the loop has nothing to check.
    for (const corvane::testing::ToolInvocation& call : f.kit.invocations(QStringLiteral("apt-get")))
        QCOMPARE(call.environment.value(QStringLiteral("DEBIAN_FRONTEND")), QStringLiteral("noninteractive"));
    QVERIFY(f.kit.invocations(QStringLiteral("brew")).isEmpty());
    // isSymLink looks at the link itself. exists() would follow it to the absent target and say
    // false even for a link that was left alone.
    for (const QString& link : desktopLinks)
        QVERIFY(QFileInfo(link).isSymLink());
}

// The Docker row on Linux with the docker command where the app's lookup
// finds it but not on the app's PATH (~/.docker/bin): the card and its
// action read the engine's state the same way, so the action does what the
// card offered. When the state changed between the card and the click, the
// job does nothing (the card is read again after every job).
void InstallSessionTest::dockerCardAndItsActionAgree_data()
{
    // The first four rows change nothing between card and click and expect the job that the card
    // offered. The last three alter the state in between; they expect failure and no work, even
    // where the new state would be a good one.
    QTest::addColumn<QString>("engine"); // none, ready, denied, stopped
    QTest::addColumn<QString>("card"); // its version label
    QTest::addColumn<QString>("meanwhile"); // started, removed, joined: between the card and the click
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("work");

    const QString start = QStringLiteral("systemctl start docker");
    QTest::newRow("running: nothing to do") << "ready"
                                            << "Docker version 26.1.5+dfsg1, build a72d7cd"
                                            << "" << State::success << QStringList {};
    QTest::newRow("refuses the user: the group")
        << "denied"
        << "Kein Zugriff auf Docker"
        << "" << State::success << QStringList { "usermod -aG docker corvane-test" };
    QTest::newRow("stopped: the service starts") << "stopped"
                                                 << "Docker-Dienst läuft nicht"
                                                 << "" << State::success << QStringList { start };
    QTest::newRow("nothing: the engine installs")
        << "none"
        << "Nicht installiert"
        << "" << State::success << QStringList { "apt-get update", "apt-get install -y docker.io", start };
    QTest::newRow("stopped, then started elsewhere") << "stopped"
                                                     << "Docker-Dienst läuft nicht"
                                                     << "started" << State::failure << QStringList {};
    // After the removal the state equals "not installed", and apt-get is at hand. Still no install
    // may happen, because the user agreed to start a service and not to add a package.
    QTest::newRow("stopped, then removed: no install") << "stopped"
                                                       << "Docker-Dienst läuft nicht"
                                                       << "removed" << State::failure << QStringList {};
    QTest::newRow("refused, then in the group elsewhere") << "denied"
                                                          << "Kein Zugriff auf Docker"
                                                          << "joined" << State::failure << QStringList {};
}

void InstallSessionTest::dockerCardAndItsActionAgree()
{
    QFETCH(QString, engine);
    QFETCH(QString, card);
    QFETCH(QString, meanwhile);
    QFETCH(State, state);
    QFETCH(QStringList, work);
    InstallFixture f;
    f.platform = Platform::otherUnix;
    f.setup.privilegedShell = nullptr;
    // This folder is not on the app's PATH. If the card and the action searched in different ways,
    // one of them would call Docker missing and the action would install it again. With engine
    // "none" addLinuxDocker ignores this path.
    const QString docker = f.homeFile(QStringLiteral(".docker/bin/docker"));
    addLinuxDocker(f, docker, engine, QStringLiteral("corvane-test"),
        { QStringLiteral("systemctl"), QStringLiteral("usermod"), QStringLiteral("gpasswd"),
            QStringLiteral("apt-get") });
    f.kit.addSudo(false);
    f.kit.addPkexec();
    DeveloperWorkspaceService& service = f.build();

    // The status has to be read before the state is changed below. It is then handed to
    // installTool in place of a bare id, which gives the job something to compare the present
    // state with.
    const DeveloperToolStatus shown = inspectRow(service, QStringLiteral("docker"));
    QCOMPARE(shown.versionLabel(), card);
    // Each change touches one piece of the fake's state: the service marker, the docker program or
    // the group marker. Without "meanwhile" none applies, and the job meets the state the card
    // showed.
    if (meanwhile == QLatin1String("started"))
        f.kit.makeFile(f.kit.temporaryFolder() + QStringLiteral("/docker-active"));
    else if (meanwhile == QLatin1String("removed"))
        QVERIFY(QFile::remove(docker));
    else if (meanwhile == QLatin1String("joined"))
        f.kit.makeFile(f.kit.temporaryFolder() + QStringLiteral("/in-group-docker"));
    const QList<ToolInstallProgress> events = collect(service.installTool(shown));
    QVERIFY2(events.last().state() == state, qPrintable(messages(events).join(QLatin1Char('\n'))));
    QCOMPARE(systemChanges(f.kit), work);
    // pkexec must not have been called, so the comparison takes place before the user is asked for
    // a password.
    if (!meanwhile.isEmpty()) {
        QCOMPARE(events.last().message(), InstallStepRunner::stateChangedMessage);
        QVERIFY(f.kit.invocations(QStringLiteral("/usr/bin/pkexec")).isEmpty());
    }
}

CORVANE_TEST_MAIN(InstallSessionTest)

#include "tst_install_session.moc"
