/*
 * Builds the status row for Docker by one of two routes, chosen by the host platform. On macOS the
 * row follows from three probes: the app bundle, the docker command and an answering daemon.
 * Elsewhere a bash script reports the engine's state as its exit code, and that number picks the
 * label, the action and the info text. Both routes start from description() and hand an answering
 * engine to running(), which adds version and path. The object itself keeps no result between
 * calls.
 */
#include "docker_inspector.h"

#include "workspace/process/child_process.h"
#include "workspace/process/command_runner.h"
#include "workspace/process/docker_engine_scripts.h"
#include "workspace/process/executable_lookup.h"

#include <QFileInfo>

namespace corvane::workspace {

namespace {

// Serves both as the tool's id in its description and as the command that is looked up and run.
const QString dockerId = QStringLiteral("docker");
const QString desktopInstallInfo = QStringLiteral("Installiert Docker Desktop über Homebrew, entfernt konfliktierende "
                                                  "CLI-Formeln und startet den Docker-Daemon.");
const QString engineInstallInfo
    = QStringLiteral("Installiert die Docker Engine mit dem Paketmanager des Systems und startet den Docker-Dienst.");

} // namespace

DockerInspector::DockerInspector(ToolProbes probes, std::chrono::milliseconds daemonLimit)
    : m_probes(probes)
    , m_daemonLimit(daemonLimit)
{
}

ToolDescription DockerInspector::description() const
{
    // The name also forms the install label, so macOS offers "Docker Desktop installieren" and
    // other hosts "Docker installieren".
    const QString name
        = m_probes.lookup.context().isMacOs() ? QStringLiteral("Docker Desktop") : QStringLiteral("Docker");
    return { name, dockerId, DeveloperToolCategory::system, name + QStringLiteral(" installieren"),
        QStringLiteral("Startet lokale Container und Projekt-Services"), false };
}

// Reverses the stateName() text that inspectEngine() stores, so writer and reader must keep using
// the same key.
std::optional<int> DockerInspector::shownEngineState(const DeveloperToolStatus& status)
{
    return DockerEngineScripts::stateNamed(status.metadata().value(engineStateKey));
}

QCoro::Task<bool> DockerInspector::daemonReachable() const
{
    const std::optional<QString> docker = co_await m_probes.lookup.resolveExecutable(dockerId);
    if (!docker)
        co_return false;
    const QStringList arguments
        = { QStringLiteral("info"), QStringLiteral("--format"), QStringLiteral("{{.ServerVersion}}") };
    const std::optional<ProcessRun> run
        = co_await tryRunProgram(m_probes.lookup.context(), *docker, arguments, m_daemonLimit);
    // A run without a result counts as unreachable, the same as one that did not succeed. The
    // printed server version is not read; only the outcome matters.
    co_return run && run->succeeded();
}

QCoro::Task<DeveloperToolStatus> DockerInspector::inspect() const
{
    if (m_probes.lookup.context().isMacOs())
        co_return co_await inspectDesktop();
    co_return co_await inspectEngine();
}

// Completes fields that the caller has already filled, so the info text and, on the engine route,
// the state in the metadata survive into the result.
QCoro::Task<DeveloperToolStatus> DockerInspector::running(DeveloperToolStatus::Fields fields) const
{
    fields.installed = true;
    const std::optional<QString> version
        = co_await m_probes.runner.runCommand(dockerId, QStringList(QStringLiteral("--version")));
    fields.versionLabel = versionLine(version);
    fields.executablePath = co_await m_probes.lookup.resolveExecutable(dockerId);
    co_return DeveloperToolStatus(std::move(fields));
}

QString DockerInspector::desktopAppPath() const
{
    return m_probes.lookup.context().path(QStringLiteral("/Applications/Docker.app"));
}

// Goes through a whole inspect() so that "installed" means the same here as in the row, at the
// cost of running its probes again.
QCoro::Task<std::optional<QString>> DockerInspector::installedAt() const
{
    const DeveloperToolStatus status = co_await inspect();
    if (!status.installed())
        co_return std::nullopt;
    // The bundle is checked first because inspectDesktop() sets no executable path for an app that
    // is there but not started.
    if (m_probes.lookup.context().isMacOs() && QFileInfo(desktopAppPath()).isDir())
        co_return desktopAppPath();
    // The bare command name stands in when an installed status carries no path, so an installed
    // Docker never yields none.
    co_return status.executablePath().value_or(dockerId);
}

QCoro::Task<DeveloperToolStatus> DockerInspector::inspectDesktop() const
{
    const bool appPresent = QFileInfo(desktopAppPath()).isDir();
    const bool cliFound = co_await m_probes.lookup.commandExists(dockerId);
    const bool reachable = co_await daemonReachable();

    DeveloperToolStatus::Fields fields = description().fields();
    fields.infoText = desktopInstallInfo;
    // The order of the branches decides. An answering daemon counts as installed even without the
    // app bundle, and a bundle outranks a lone docker command. With bundle and command present but
    // no answer, the row reads "Docker Desktop nicht gestartet".
    if (reachable) {
        co_return co_await running(std::move(fields));
    } else if (appPresent) {
        fields.installed = true;
        fields.versionLabel = QStringLiteral("Docker Desktop nicht gestartet");
        fields.installLabel = QStringLiteral("Docker Desktop starten");
        fields.needsAttention = true;
    } else if (cliFound) {
        // The installed flag is not set here although a docker command exists, since the row asks
        // for Docker Desktop itself.
        fields.versionLabel = QStringLiteral("Nur Docker-CLI installiert");
        fields.needsAttention = true;
        fields.infoText = desktopInstallInfo
            + QStringLiteral(" Die Homebrew-CLI-Formel reicht nicht aus – es wird Docker Desktop benötigt.");
    } else {
        fields.versionLabel = QStringLiteral("Nicht installiert");
    }
    co_return DeveloperToolStatus(std::move(fields));
}

// Runs the script through "bash -c" and passes its exit code on as the state. With the default
// daemon limit the whole run may take 8 seconds plus the context's probeLimit().
QCoro::Task<std::optional<int>> DockerInspector::engineState(QString script) const
{
    const ProcessContext& context = m_probes.lookup.context();
    const QStringList arguments { QStringLiteral("-c"), script };
    // "docker info" has its own limit inside the script, where the system
    // has "timeout"; the probe's limit comes on top.
    const std::optional<ProcessRun> run = co_await tryRunProgram(
        context, context.path(QStringLiteral("/bin/bash")), arguments, m_daemonLimit + context.probeLimit());
    // A run that timed out or crashed has no exit code that stands for a state, so it must not
    // reach the caller as a number.
    if (!run || run->timedOut || run->crashed)
        co_return std::nullopt;
    co_return run->exitCode;
}

QCoro::Task<DeveloperToolStatus> DockerInspector::inspectEngine() const
{
    // Read as the install step reads it, which then finds the same state.
    const DockerEngineScripts scripts(m_probes.lookup.context().paths());
    const DockerEngineScripts::StateReading reading = co_await scripts.readingFor(m_probes.lookup, m_daemonLimit);
    const std::optional<int> answer = co_await engineState(reading.script);
    // A script without an answer reads as not running, unless the reading found no docker command
    // either; then it reads as missing. A timeout with a docker path at hand therefore shows
    // "Docker-Dienst läuft nicht", not "Nicht installiert".
    int state = DockerEngineScripts::notRunning;
    if (answer)
        state = *answer;
    else if (!reading.docker)
        state = DockerEngineScripts::missing;

    DeveloperToolStatus::Fields fields = description().fields();
    fields.infoText = engineInstallInfo;
    // Stored before the early returns below, so that the ready, missing and cannotInstall rows
    // carry their state too.
    fields.metadata.insert(engineStateKey, DockerEngineScripts::stateName(state));
    if (state == DockerEngineScripts::ready)
        co_return co_await running(std::move(fields));
    if (state == DockerEngineScripts::missing) {
        fields.versionLabel = QStringLiteral("Nicht installiert");
        co_return DeveloperToolStatus(std::move(fields));
    }
    // Unlike missing, this state also disables the action, as no supported package manager was
    // found to carry it out.
    if (state == DockerEngineScripts::cannotInstall) {
        fields.installEnabled = false;
        fields.versionLabel = cannotInstallLabel;
        fields.infoText = QStringLiteral("Kein unterstützter Paketmanager gefunden (apt-get, dnf, zypper oder "
                                         "pacman). Installiere die Docker Engine selbst.");
        co_return DeveloperToolStatus(std::move(fields));
    }
    // The engine is there and needs the user: what the row says and offers.
    struct Attention {
        QString label;
        QString action;
        QString info;
        // False only for loginNeeded, where the info text asks for a new login instead of offering
        // an action.
        bool enabled = true;
    };
    // noAccess and loginNeeded have texts of their own; any other value still left at this point
    // takes the last entry and reads as not running.
    const Attention attention = state == DockerEngineScripts::noAccess
        ? Attention { noAccessLabel, QStringLiteral("Docker-Zugriff einrichten"),
              QStringLiteral("Die Docker Engine läuft, verweigert aber deinem Benutzer den Zugriff. Die Aktion nimmt "
                             "ihn in die Gruppe docker auf; das gilt ab der nächsten Anmeldung.") }
        : state == DockerEngineScripts::loginNeeded
        ? Attention { loginNeededLabel, QStringLiteral("Neu anmelden"),
              QStringLiteral("Dein Benutzer ist in der Gruppe docker. Das gilt ab der nächsten Anmeldung: Melde dich "
                             "ab und wieder an."),
              false }
        : Attention { engineNotRunningLabel, QStringLiteral("Docker starten"),
              QStringLiteral("Docker ist installiert, aber der Docker-Dienst läuft nicht. Die Aktion startet ihn "
                             "(systemctl start docker).") };
    fields.installed = true;
    fields.needsAttention = true;
    fields.installEnabled = attention.enabled;
    fields.versionLabel = attention.label;
    fields.installLabel = attention.action;
    fields.infoText = attention.info;
    // Comes from the same reading as the script, without a second lookup, and may be none;
    // installedAt() then falls back to the command name.
    fields.executablePath = reading.docker;
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
