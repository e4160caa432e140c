/*
 * Sets up a pretend machine for tool installation tests, where stub commands, canned downloads and
 * recording fakes take the place of the network, the password dialog and the editors. The
 * constructor fills the tool kit and the install settings, and build() copies those settings into
 * a new service, so a test has to change them before that call. Install sessions are then drained
 * into event lists by the free functions at the end, which can also cancel midway or reduce the
 * events to their texts.
 */
#include "install_fixture.h"

#include "support/await_task.h"

#include "workspace/service/workspace_service_harness.h"

#include "core/secure_store/memory_credential_store.h"
#include "core/shell_quote.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/shell_script_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane::testing {

namespace {

// Takes the session by value so the coroutine frame holds its own copy across suspensions. An
// empty optional from next() marks the end of the stream.
QCoro::Task<QList<workspace::ToolInstallProgress>> readAll(workspace::ToolInstallSession session)
{
    QList<workspace::ToolInstallProgress> events;
    while (const std::optional<workspace::ToolInstallProgress> event = co_await session.next())
        events.append(*event);
    co_return events;
}

// Keeps reading after the cancel, so the result also holds whatever the session reports while
// winding down. If the message never turns up, nothing is cancelled and the session is read to its
// normal end.
QCoro::Task<QList<workspace::ToolInstallProgress>> readCancellingAt(
    workspace::ToolInstallSession session, QString message)
{
    QList<workspace::ToolInstallProgress> events;
    while (const std::optional<workspace::ToolInstallProgress> event = co_await session.next()) {
        events.append(*event);
        if (event->message() == message) {
            session.cancel();
            // The second call exercises cancelling a session that has already been cancelled.
            session.cancel();
        }
    }
    co_return events;
}

QCoro::Task<InstallFixture::ScriptRun> runWith(workspace::ShellScriptRunner runner, QString script)
{
    InstallFixture::ScriptRun run;
    // Capturing run by reference works because it lives in the coroutine frame, which stays alive
    // while the script is awaited.
    const workspace::LineCallback onLine = [&run](const QString& line) { run.lines.append(line); };
    run.exitCode = co_await runner.runShellScript(script, onLine, {});
    co_return run;
}

} // namespace

// Reports exit code 1 without running the script or calling either callback, so elevated execution
// fails for every caller.
QCoro::Task<int> FakePrivilegedShell::runElevatedShellScript(
    QString, workspace::LineCallback, workspace::ProcessCallback)
{
    co_return 1;
}

// Records the command and claims the terminal opened, but executes nothing. Any effect the command
// would have had must be produced by the test itself.
QCoro::Task<bool> FakePrivilegedShell::openElevatedTerminalScript(QString, QString command, workspace::LineCallback)
{
    terminalCommands.append(command);
    co_return true;
}

QCoro::Task<bool> FakePrivilegedShell::canUsePrivilegedDialog()
{
    co_return false;
}

QCoro::Task<bool> FakePrivilegedShell::isAdministrator()
{
    co_return false;
}

QCoro::Task<bool> FakePrivilegedShell::hasCachedSudoCredentials()
{
    co_return false;
}

QCoro::Task<bool> FakePrivilegedShell::openManualHomebrewInstallTerminal()
{
    ++manualHomebrewTerminals;
    co_return true;
}

QString FakePrivilegedShell::passwordDialogNotice(const QString& subject) const
{
    return subject + QStringLiteral(" wird installiert (Passwortdialog).");
}

QCoro::Task<QStringList> FakeExtensionInstallation::installInAvailableEditors(
    bool forceReinstall, ProgressCallback onProgress)
{
    installs.append(forceReinstall);
    // Iterates over a copy, so a progress callback that changes installResults affects neither
    // this loop nor the returned list.
    QStringList results = installResults;
    for (const QString& line : results)
        onProgress(line);
    co_return results;
}

QCoro::Task<QStringList> FakeExtensionInstallation::uninstallFromAvailableEditors(ProgressCallback onProgress)
{
    ++removals;
    QStringList results = removalResults;
    for (const QString& line : results)
        onProgress(line);
    co_return results;
}

InstallFixture::InstallFixture()
{
    kit.linkRealTools({ QStringLiteral("cat"), QStringLiteral("chmod"), QStringLiteral("flock"), QStringLiteral("grep"),
        QStringLiteral("ls"), QStringLiteral("mkdir"), QStringLiteral("mktemp"), QStringLiteral("mv"),
        QStringLiteral("rm"), QStringLiteral("sed"), QStringLiteral("sh"), QStringLiteral("sha256sum"),
        QStringLiteral("sleep"), QStringLiteral("tr"), QStringLiteral("unzip"), QStringLiteral("which"),
        QStringLiteral("yes") });
    // The system's python3 (a version manager's shim on PATH would need its
    // own environment).
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The folder has to exist before the link is made, since QFile::link does not create missing
    // parents.
    QDir().mkpath(kit.binFolder());
    if (python.isEmpty() || !QFile::link(python, kit.binFolder() + QStringLiteral("/python3")))
        qFatal("InstallFixture: no python3");
    kit.addTool(QStringLiteral("id")).answersTo({ QStringLiteral("-un") }, 0, "corvane-test\n");
    setMachine(QStringLiteral("Darwin"), QStringLiteral("arm64"));
    // Until serve() installs its script, each curl call fails like an HTTP 404, with exit code 22.
    kit.addTool(QStringLiteral("curl")).answers(22, {}, "curl: (22) The requested URL returned error: 404\n");
    kit.setEnvironmentValue(QStringLiteral("SHELL"), QStringLiteral("/bin/zsh"));

    setup.privilegedShell = shell;
    setup.privilegedTiming.terminalPollInterval = std::chrono::milliseconds(20);
    // Far longer than the 60 seconds collect() waits, so a stuck terminal step hits the test's
    // timeout first.
    setup.privilegedTiming.terminalDeadline = std::chrono::minutes(10);
    setup.sources.cvCliManifestUrl = manifestUrl;
    setup.sources.asdfPluginHost = QStringLiteral("https://plugins.test/");
    setup.sources.codeServerInstallerUrl = QStringLiteral("https://code-server.test/install.sh");
    setup.sources.androidRepositoryUrl = QStringLiteral("https://android.test/repository/");
    setup.sources.xcodeCltPollInterval = std::chrono::milliseconds(50);
    setup.sources.xcodeCltWaitLimit = std::chrono::seconds(30);
    // Hands out the same fake whatever editors are requested, and logs each request. The lambda
    // captures this, so the fixture must outlive its use.
    setup.extensions = [this](const QStringList& editors) -> std::shared_ptr<workspace::EditorExtensionInstallation> {
        extensionEditorLists.append(editors);
        return extensions;
    };
}

InstallFixture::~InstallFixture() = default;

// A second call replaces the service, which invalidates the reference returned earlier.
workspace::DeveloperWorkspaceService& InstallFixture::build()
{
    workspace::DeveloperWorkspaceService::Setup serviceSetup;
    serviceSetup.preferences = &preferences;
    // The platform comes from its own field; setMachine() changes only what uname prints.
    serviceSetup.processContext = kit.processContext().withPlatform(platform);
    serviceSetup.backend = std::make_unique<FakeWorkspaceBackend>();
    serviceSetup.credentials = std::make_shared<core::MemoryCredentialStore>();
    serviceSetup.installs = setup;
    m_service = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(serviceSetup));
    return *m_service;
}

void InstallFixture::serve(const QString& url, const QByteArray& body, int exitCode)
{
    // The counter gives each body its own file, starting at downloads/1, so serving a URL again
    // does not overwrite the earlier body.
    const QString file = kit.makeFile(kit.root() + QStringLiteral("/downloads/%1").arg(++m_served), body);
    m_downloads.insert(url, { file, exitCode });
    // The URL is read as the last argument, before the loop shifts the arguments away while
    // looking for the output file.
    QString code = QStringLiteral("out=\"\"\nurl=\"${@: -1}\"\n"
                                  "while [ $# -gt 0 ]; do\n"
                                  "  case \"$1\" in -o|--output) out=\"$2\" ;; esac\n"
                                  "  shift\n"
                                  "done\n"
                                  "case \"$url\" in\n");
    // The whole script is rebuilt from the map on each call, so earlier URLs keep working and a
    // repeated URL takes its newest body and exit code.
    for (auto it = m_downloads.cbegin(); it != m_downloads.cend(); ++it) {
        // The body is written before the exit, so a nonzero exit code imitates a transfer that
        // fails but leaves a file behind.
        code += QStringLiteral("  %1) /bin/cat %2 > \"$out\"; exit %3 ;;\n")
                    .arg(core::shellQuote(it.key()), core::shellQuote(it->first))
                    .arg(it->second);
    }
    code += QStringLiteral("esac\necho 'curl: (22) The requested URL returned error: 404' >&2\nexit 22");
    kit.tool(QStringLiteral("curl")).runs(code);
}

// Lists requested URLs, including those that failed. A call without arguments yields an empty
// string, because value() tolerates the index -1.
QStringList InstallFixture::downloadedUrls() const
{
    QStringList urls;
    for (const ToolInvocation& call : kit.invocations(QStringLiteral("curl")))
        urls.append(call.arguments.value(call.arguments.size() - 1));
    return urls;
}

// Flags other than -s and -m print nothing and still succeed.
void InstallFixture::setMachine(const QString& kernel, const QString& machine)
{
    kit.addTool(QStringLiteral("uname"))
        .runs(QStringLiteral("case \"$1\" in\n  -s) echo %1 ;;\n  -m) echo %2 ;;\nesac")
                  .arg(core::shellQuote(kernel), core::shellQuote(machine)));
}

void InstallFixture::addHomebrew()
{
    // Exit code 1 tells callers that Homebrew has no asdf installed.
    kit.addTool(QStringLiteral("brew")).answersTo({ QStringLiteral("--prefix"), QStringLiteral("asdf") }, 1);
}

void InstallFixture::addAsdf()
{
    kit.addTool(QStringLiteral("asdf"));
}

// Runs a script directly against the kit, with no service and without applying the platform field.
InstallFixture::ScriptRun InstallFixture::runScript(const QString& script)
{
    const workspace::ShellScriptRunner runner(kit.processContext(), workspace::HomebrewShell(kit.systemPaths()));
    return awaitTask(runWith(runner, script), std::chrono::seconds(60));
}

void InstallFixture::provideToRoot(const QStringList& names)
{
    for (const QString& name : names) {
        const QString link = kit.path(QStringLiteral("/usr/bin/") + name);
        QDir().mkpath(QFileInfo(link).absolutePath());
        // QFile::link refuses to replace an existing file, so a link from an earlier call is
        // removed first.
        QFile::remove(link);
        if (!QFile::link(kit.binFolder() + QLatin1Char('/') + name, link))
            qFatal("InstallFixture: cannot link %s", qPrintable(link));
    }
}

QList<QStringList> InstallFixture::callsOf(const QString& tool) const
{
    QList<QStringList> calls;
    for (const ToolInvocation& call : kit.invocations(tool))
        calls.append(call.arguments);
    return calls;
}

// A missing file and an empty one both give an empty array.
QByteArray InstallFixture::readHomeFile(const QString& relativePath) const
{
    QFile file(homeFile(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<workspace::ToolInstallProgress> collect(const workspace::ToolInstallSession& session)
{
    return awaitTask(readAll(session), std::chrono::seconds(60));
}

QList<workspace::ToolInstallProgress> collectCancellingAt(
    const workspace::ToolInstallSession& session, const QString& message)
{
    // The coroutine gets copies of both arguments, and the limit is 20 seconds instead of the 60
    // in collect().
    return awaitTask(readCancellingAt(session, message), std::chrono::seconds(20));
}

QStringList messages(const QList<workspace::ToolInstallProgress>& events)
{
    QStringList list;
    for (const workspace::ToolInstallProgress& event : events)
        list.append(event.message());
    return list;
}

QStringList startedSteps(const QList<workspace::ToolInstallProgress>& events)
{
    QStringList list;
    for (const workspace::ToolInstallProgress& event : events) {
        // The prefix is 8 characters long including its trailing space, so "Starte: Node" becomes
        // "Node". Other events are dropped and the order is kept.
        if (event.message().startsWith(QLatin1String("Starte: ")))
            list.append(event.message().mid(8));
    }
    return list;
}

} // namespace corvane::testing
