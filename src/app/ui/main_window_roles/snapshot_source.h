#pragma once

#include "snapshot_context.h"

#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>

#include <optional>

namespace corvane::ui {

// What the main window's snapshot notifier and organization switch load:
// snapshots of the organization and projects the session holds when a load
// starts, and where a snapshot the window takes goes on to.
class SnapshotSource {
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;

    virtual ~SnapshotSource() = default;

    // Whether tool statuses of an earlier run are stored.
    virtual QCoro::Task<bool> hasPersistedToolStatuses() = 0;
    // A full load (none) or the projects rebuilt with the tools of the
    // given snapshot kept.
    virtual QCoro::Task<Snapshot> loadForSession(std::optional<Snapshot> reuseToolsFrom) = 0;
    // Every tool inspected anew, root and projects kept.
    virtual QCoro::Task<Snapshot> refreshTools(Snapshot snapshot) = 0;
    // What the session holds now.
    virtual SnapshotContext context() const = 0;
    // Hands a snapshot the window took to the workspace agent; raises what
    // the agent raises.
    virtual void handToWorkspaceAgent(const Snapshot& snapshot) = 0;
};

} // namespace corvane::ui
