#pragma once

#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>

#include <optional>

namespace corvane::remote {

// The start of the workspace agent by the start-up sequence in workspace
// mode. WorkspaceAgentService is the app's.
class WorkspaceAgentStart {
public:
    virtual ~WorkspaceAgentStart() = default;

    // Keeps the snapshot when given and starts the agent once; raises what
    // fails.
    virtual QCoro::Task<> startIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot = std::nullopt)
        = 0;
};

} // namespace corvane::remote
