#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include <QCoroTask>

#include <chrono>

namespace corvane::workspace {

// Docker. On macOS Docker Desktop: the engine answers, the app is there but
// not started, only Homebrew's docker CLI is there, or nothing. On Linux the
// engine of the system's packages, read with the state script of the
// install step (DockerEngineScripts): the engine answers; it refuses the
// user (no access, or access from the next login); it does not run; or
// nothing is there, installable with the system's package manager or not.
class DockerInspector final {
public:
    static constexpr std::chrono::milliseconds defaultDaemonLimit = std::chrono::seconds(8);

    static inline const QString engineNotRunningLabel = QStringLiteral("Docker-Dienst läuft nicht");
    static inline const QString noAccessLabel = QStringLiteral("Kein Zugriff auf Docker");
    static inline const QString loginNeededLabel = QStringLiteral("Neue Anmeldung nötig");
    static inline const QString cannotInstallLabel = QStringLiteral("Hier nicht installierbar");
    // Metadata of the Linux status: the engine's state that the card shows
    // (DockerEngineScripts::stateName), which its action expects to find.
    static inline const QString engineStateKey = QStringLiteral("docker_engine_state");
    // That state of a status; none when it carries none (macOS, or stored
    // by an earlier version).
    static std::optional<int> shownEngineState(const DeveloperToolStatus& status);

    DockerInspector(ToolProbes probes, std::chrono::milliseconds daemonLimit = defaultDaemonLimit);

    QCoro::Task<DeveloperToolStatus> inspect() const;
    // Where Docker is when its row counts it installed (inspect()): on
    // macOS Docker.app when it is there, else the docker command; none when
    // the row reads "not installed". A removal checks with it what is left.
    QCoro::Task<std::optional<QString>> installedAt() const;
    // "docker info --format {{.ServerVersion}}" ends with 0 within the
    // engine's own time limit.
    QCoro::Task<bool> daemonReachable() const;

    // Docker Desktop on macOS; on Linux "Docker", the engine.
    ToolDescription description() const;

private:
    QString desktopAppPath() const;
    QCoro::Task<DeveloperToolStatus> inspectDesktop() const;
    QCoro::Task<DeveloperToolStatus> inspectEngine() const;
    // The exit code of the state script; none when it gave no answer in time.
    QCoro::Task<std::optional<int>> engineState(QString script) const;
    QCoro::Task<DeveloperToolStatus> running(DeveloperToolStatus::Fields fields) const;

    ToolProbes m_probes;
    std::chrono::milliseconds m_daemonLimit;
};

} // namespace corvane::workspace
