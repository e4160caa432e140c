#pragma once

#include "session/user_organization.h"
#include "session/user_project.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_identity.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace corvane::workspace {

// How a snapshot is built: the Git identity the tool statuses are checked
// against, and the snapshot whose tools are kept (none: the stored or
// freshly inspected ones).
struct WorkspaceSnapshotOptions {
    std::optional<GitIdentity> expectedGitIdentity;
    std::optional<DeveloperWorkspaceSnapshot> reuseToolsFrom;
};

// Where the snapshots of the workspace come from, for the main window's
// snapshot and organization switch and for the start-up sequence.
// DeveloperWorkspaceService is the app's.
class WorkspaceSnapshotSource {
public:
    virtual ~WorkspaceSnapshotSource() = default;

    // Whether a valid tool status cache of an earlier run is stored.
    virtual QCoro::Task<bool> hasPersistedToolStatuses() = 0;
    // The snapshot of the organization's projects. organization: the
    // selected one, none without a selection; userProjects: its projects as
    // the session loaded them.
    virtual QCoro::Task<DeveloperWorkspaceSnapshot> loadSnapshot(std::optional<session::UserOrganization> organization,
        QList<session::UserProject> userProjects, WorkspaceSnapshotOptions options = {})
        = 0;
    // Every tool inspected anew; root and projects kept.
    virtual QCoro::Task<DeveloperWorkspaceSnapshot> refreshToolStatuses(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity = {})
        = 0;
};

// Hears of the snapshot the main window holds: the workspace agent, which
// serves its projects.
class WorkspaceSnapshotListener {
public:
    virtual ~WorkspaceSnapshotListener() = default;

    virtual void updateLocalSnapshot(const DeveloperWorkspaceSnapshot& snapshot) = 0;
};

} // namespace corvane::workspace
