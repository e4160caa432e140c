#pragma once

#include "core/host_platform.h"
#include "core/system_paths.h"

#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::workspace {

// What the workspace's child processes run with: where the fixed system paths
// lie, the environment they inherit (the app's own unless a test hands in
// another one) and how long a probe may take. The environment is read anew at
// every use, so a changed HOME or PATH counts at once.
class ProcessContext final {
public:
    using EnvironmentSource = std::function<QProcessEnvironment()>;

    // The desktop the children run on: it chooses the platform's own
    // programs (osascript and open on macOS; the user's terminal, the
    // desktop's file manager, sudo and pkexec on Linux). Tests choose either
    // to run it against fakes.
    using Platform = core::Platform;
    static Platform hostPlatform() { return core::hostPlatform(); }

    static constexpr std::chrono::milliseconds defaultProbeLimit = std::chrono::seconds(15);

    // An empty source means the app's own environment.
    explicit ProcessContext(core::SystemPaths paths = core::SystemPaths::system(), EnvironmentSource environment = {},
        std::chrono::milliseconds probeLimit = defaultProbeLimit);

    const core::SystemPaths& paths() const { return m_paths; }
    // The location of a fixed absolute path on this system.
    QString path(const QString& absolutePath) const { return m_paths.path(absolutePath); }
    std::chrono::milliseconds probeLimit() const { return m_probeLimit; }
    Platform platform() const { return m_platform; }
    bool isMacOs() const { return m_platform == Platform::macOs; }
    // The same context for another platform.
    ProcessContext withPlatform(Platform platform) const;
    // The same context whose children inherit another environment.
    ProcessContext withEnvironment(EnvironmentSource environment) const;
    // The account the user's processes run as: the account entry of this
    // process's real user id, never the environment's USER; empty when the
    // id has no entry. A context for a machine made of fixtures names that
    // machine's account instead (withAccountName).
    QString accountName() const;
    ProcessContext withAccountName(QString name) const;

    QProcessEnvironment environment() const;
    // None when the variable is not set (an empty value is set).
    std::optional<QString> environmentValue(const QString& name) const;
    // The executable of that name on the environment's PATH, or empty. A
    // missing or empty PATH finds nothing.
    QString findOnSearchPath(const QString& name) const;

private:
    core::SystemPaths m_paths;
    EnvironmentSource m_environment;
    std::chrono::milliseconds m_probeLimit;
    Platform m_platform = hostPlatform();
    std::optional<QString> m_accountName;
};

} // namespace corvane::workspace
