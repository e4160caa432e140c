#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace corvane::remote {
class CodeServers;
}

namespace corvane::ui {

// What remote development needs on this computer before it can be switched
// on: code-server (found by the controller, or installed by the snapshot)
// and the editor extension.
class RemoteDevelopmentPrerequisites final {
public:
    RemoteDevelopmentPrerequisites() = delete;

    // The missing code-server first, then the missing extension; empty when
    // both are there.
    static QCoro::Task<QList<workspace::DeveloperToolStatus>> missing(
        const remote::CodeServers& codeServers, workspace::DeveloperWorkspaceSnapshot snapshot);

    // None when the controller finds code-server; else the snapshot's status
    // marked as not installed, or the built-in one.
    static QCoro::Task<std::optional<workspace::DeveloperToolStatus>> missingCodeServerTool(
        const remote::CodeServers& codeServers, workspace::DeveloperWorkspaceSnapshot snapshot);
    static std::optional<workspace::DeveloperToolStatus> missingCorvaneExtensionTool(
        const workspace::DeveloperWorkspaceSnapshot& snapshot);
};

} // namespace corvane::ui
