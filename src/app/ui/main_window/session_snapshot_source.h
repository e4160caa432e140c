#pragma once

#include "ui/main_window_roles/snapshot_source.h"

#include "workspace/models/git_identity.h"

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class WorkspaceSnapshotListener;
class WorkspaceSnapshotSource;
} // namespace corvane::workspace

namespace corvane::ui {

// The main window's snapshots in the app: the workspace's snapshot source
// called with what the session holds at the call (its organization, its
// projects and the user's Git identity), and the workspace agent as the
// listener of the snapshots the window takes (none: nobody hears). The
// three outlive it.
class SessionSnapshotSource final : public SnapshotSource {
public:
    SessionSnapshotSource(session::AuthSessionService& session, workspace::WorkspaceSnapshotSource& workspace,
        workspace::WorkspaceSnapshotListener* agent);

    QCoro::Task<bool> hasPersistedToolStatuses() override;
    QCoro::Task<Snapshot> loadForSession(std::optional<Snapshot> reuseToolsFrom) override;
    QCoro::Task<Snapshot> refreshTools(Snapshot snapshot) override;
    SnapshotContext context() const override;
    void handToWorkspaceAgent(const Snapshot& snapshot) override;

private:
    session::AuthSessionService& m_session;
    workspace::WorkspaceSnapshotSource& m_workspace;
    workspace::WorkspaceSnapshotListener* m_agent;
};

// The signed-in user's name and e-mail, trimmed (empty without a user).
workspace::GitIdentity sessionGitIdentity(const session::AuthSessionService& session);

} // namespace corvane::ui
