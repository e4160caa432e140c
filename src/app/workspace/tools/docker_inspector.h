#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include <QCoroTask>

#include <chrono>

namespace corvane::workspace {

// Docker Desktop: the engine answers, the app is there but not started, only
// Homebrew's docker CLI is there, or nothing.
class DockerInspector final {
public:
    static constexpr std::chrono::milliseconds defaultDaemonLimit = std::chrono::seconds(8);

    DockerInspector(ToolProbes probes, std::chrono::milliseconds daemonLimit = defaultDaemonLimit);

    QCoro::Task<DeveloperToolStatus> inspect() const;
    // "docker info --format {{.ServerVersion}}" ends with 0 within the
    // engine's own time limit.
    QCoro::Task<bool> daemonReachable() const;

    static ToolDescription description();

private:
    ToolProbes m_probes;
    std::chrono::milliseconds m_daemonLimit;
};

} // namespace corvane::workspace
