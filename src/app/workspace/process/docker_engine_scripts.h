#pragma once

#include "core/system_paths.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::workspace {

class ExecutableLookup;

// The scripts of the Docker engine on Linux. The state script runs as the
// user and tells by its exit code what the engine needs; the tool
// inspection reads the same script. Three scripts run with administrator
// rights: access for the user (the group docker), the start of the service,
// and the install from the system's packages followed by the start. As root
// (the password dialog, the terminal's sudo) they run their commands
// directly, as the user with cached sudo rights through "sudo -n"; either
// way they find them in the system's folders only. They end with 0 or 1
// only, and they never delete a file.
class DockerEngineScripts final {
public:
    // Exit codes of the state script.
    enum State : int {
        // The engine answers the user.
        ready = 0,
        // The engine refuses the user (permission denied on its socket), who
        // is not in the group docker.
        noAccess = 20,
        // The same, but the user is in the group already: it counts from the
        // next login.
        loginNeeded = 21,
        // The docker command is there, the engine does not answer.
        notRunning = 22,
        // No docker command; a package manager is there.
        missing = 23,
        // No docker command and no package manager the scripts know.
        cannotInstall = 24,
    };

    static constexpr std::chrono::milliseconds defaultEngineLimit = std::chrono::seconds(8);

    explicit DockerEngineScripts(core::SystemPaths paths);

    // How the tool's card and the install step both read the state, so that
    // the step finds the state the card showed: the state script with the
    // docker that the app's lookup finds (a docker that only the lookup
    // knows, such as ~/.docker/bin/docker, counts as there).
    struct StateReading {
        // None: the lookup found none.
        std::optional<QString> docker;
        QString script;
    };
    QCoro::Task<StateReading> readingFor(
        const ExecutableLookup& lookup, std::chrono::milliseconds engineLimit = defaultEngineLimit) const;
    // The state script; the docker's folder, when given, first on PATH.
    // engineLimit: how long "docker info" may take (where the system has
    // "timeout").
    QString stateScript(
        const std::optional<QString>& docker, std::chrono::milliseconds engineLimit = defaultEngineLimit) const;
    // The states by name, as the tool's status keeps the one it showed.
    static QString stateName(int state);
    static std::optional<int> stateNamed(const QString& name);
    // The exit code is one of the states (not a fault of the script, nor a
    // stop).
    static bool isState(int exitCode);
    // Adds the user (USER) to the group docker, which it creates first when
    // the system has none.
    QString accessScript() const;
    // "systemctl start docker".
    QString startScript() const;
    // Installs the engine with apt-get (docker.io), dnf (moby-engine),
    // zypper or pacman (docker), the first that exists, then starts it.
    QString installScript() const;

    // Tests, as the user, whether each script's work is done: the user is in
    // the group docker (by the group database, not this login's groups); the
    // service is active; the docker command is there and the service active.
    QString inGroupTest() const;
    QString serviceActiveTest() const;
    QString installedTest() const;

    // What a state of the state script needs done with administrator
    // rights: what is being done (said before the password dialog), the
    // script, the test of its result (run afterwards: what the script's
    // commands say does not count alone), and what is said when the test
    // fails.
    struct Remedy {
        QString subject;
        QString script;
        QString doneTest;
        QString notDone;
    };
    // None for the states that need nothing (ready, new login) or where
    // nothing can be done (no package manager).
    std::optional<Remedy> remedyFor(int state) const;

private:
    // The root search path and the function corvane_root.
    QString asRootFunction() const;
    QString word(const QString& absolutePath) const;

    core::SystemPaths m_paths;
};

} // namespace corvane::workspace
