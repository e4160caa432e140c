#include "docker_inspector.h"

#include "workspace/process/child_process.h"
#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"

#include <QFileInfo>

namespace corvane::workspace {

namespace {

const QString dockerId = QStringLiteral("docker");
const QString desktopInstallInfo = QStringLiteral("Installiert Docker Desktop über Homebrew, entfernt konfliktierende "
                                                  "CLI-Formeln und startet den Docker-Daemon.");

} // namespace

DockerInspector::DockerInspector(ToolProbes probes, std::chrono::milliseconds daemonLimit)
    : m_probes(probes)
    , m_daemonLimit(daemonLimit)
{
}

ToolDescription DockerInspector::description()
{
    return { QStringLiteral("Docker Desktop"), dockerId, DeveloperToolCategory::system,
        QStringLiteral("Docker Desktop installieren"), QStringLiteral("Startet lokale Container und Projekt-Services"),
        false };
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
    co_return run && run->succeeded();
}

QCoro::Task<DeveloperToolStatus> DockerInspector::inspect() const
{
    const bool appPresent
        = QFileInfo(m_probes.lookup.context().path(QStringLiteral("/Applications/Docker.app"))).isDir();
    const bool cliFound = co_await m_probes.lookup.commandExists(dockerId);
    const bool running = co_await daemonReachable();

    DeveloperToolStatus::Fields fields = description().fields();
    fields.infoText = desktopInstallInfo;
    if (running) {
        fields.installed = true;
        const std::optional<QString> version
            = co_await m_probes.runner.runCommand(dockerId, QStringList(QStringLiteral("--version")));
        fields.versionLabel = versionLine(version);
        fields.executablePath = co_await m_probes.lookup.resolveExecutable(dockerId);
    } else if (appPresent) {
        fields.installed = true;
        fields.versionLabel = QStringLiteral("Docker Desktop nicht gestartet");
        fields.installLabel = QStringLiteral("Docker Desktop starten");
        fields.needsAttention = true;
    } else if (cliFound) {
        fields.versionLabel = QStringLiteral("Nur Docker-CLI installiert");
        fields.needsAttention = true;
        fields.infoText = desktopInstallInfo
            + QStringLiteral(" Die Homebrew-CLI-Formel reicht nicht aus – es wird Docker Desktop benötigt.");
    } else {
        fields.versionLabel = QStringLiteral("Nicht installiert");
    }
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
