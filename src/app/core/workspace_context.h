#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

enum class WorkspaceRuntimeMode { local, workspace };

// Where this process runs: on a developer's computer, or inside a workspace
// that the hosted service provisioned, with what the provisioning left.
struct WorkspaceContext {
    WorkspaceRuntimeMode mode = WorkspaceRuntimeMode::local;
    std::optional<QString> workspaceCorvaneId;
    std::optional<QString> backendUrl;
    std::optional<QString> agentTokenPath;
    std::optional<QString> bootstrapTokenPath;

    bool isWorkspace() const { return mode == WorkspaceRuntimeMode::workspace; }
    static WorkspaceContext localContext() { return {}; }

    friend bool operator==(const WorkspaceContext&, const WorkspaceContext&) = default;
};

} // namespace corvane::core
