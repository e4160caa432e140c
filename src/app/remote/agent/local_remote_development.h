#pragma once

#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/service/workspace_snapshot_source.h"

#include <QCoroTask>

namespace corvane::remote {

// Remote development of this computer as the remote-development section
// switches it: the workspace agent's server with the projects it serves.
// WorkspaceAgentService is the app's.
class LocalRemoteDevelopment : public workspace::WorkspaceSnapshotListener {
public:
    virtual bool isServerRunning() const = 0;
    // Serves the snapshot's projects, starts the server and ensures the
    // tunnel; a failure reaches the caller, what was started before it stays.
    virtual QCoro::Task<> startLocalRemoteDevelopment(workspace::DeveloperWorkspaceSnapshot snapshot) = 0;
    virtual QCoro::Task<> stopLocalRemoteDevelopment() = 0;
    // Only while remote development is on or the server runs: opens the
    // server again at the new bind address.
    virtual QCoro::Task<> restartForNetworkAccessChange(workspace::DeveloperWorkspaceSnapshot snapshot) = 0;
};

} // namespace corvane::remote
