/*
 * Joins the session and the workspace's snapshot source for the main window. Loads and tool
 * refreshes pass what the session holds on to the workspace and hand its task back, while finished
 * snapshots go the other way, to the listener. The functions that return tasks are plain forwards
 * without co_await, so the session is read when they are called, not when the result is awaited.
 */
#include "session_snapshot_source.h"

#include "session/auth_session_service.h"
#include "workspace/service/workspace_snapshot_source.h"

namespace corvane::ui {

workspace::GitIdentity sessionGitIdentity(const session::AuthSessionService& session)
{
    const std::optional<session::AuthenticatedUser>& user = session.user();
    // A signed-out session still gives an identity, with both fields empty, so callers need no
    // case of their own.
    if (!user)
        return workspace::GitIdentity(QString(), QString());
    return workspace::GitIdentity(user->name.trimmed(), user->email.trimmed());
}

SessionSnapshotSource::SessionSnapshotSource(session::AuthSessionService& session,
    workspace::WorkspaceSnapshotSource& workspace, workspace::WorkspaceSnapshotListener* agent)
    : m_session(session)
    , m_workspace(workspace)
    , m_agent(agent)
{
}

QCoro::Task<bool> SessionSnapshotSource::hasPersistedToolStatuses()
{
    return m_workspace.hasPersistedToolStatuses();
}

QCoro::Task<SessionSnapshotSource::Snapshot> SessionSnapshotSource::loadForSession(
    std::optional<Snapshot> reuseToolsFrom)
{
    workspace::WorkspaceSnapshotOptions options;
    options.expectedGitIdentity = sessionGitIdentity(m_session);
    options.reuseToolsFrom = std::move(reuseToolsFrom);
    return m_workspace.loadSnapshot(m_session.selectedOrganization(), m_session.projects(), std::move(options));
}

QCoro::Task<SessionSnapshotSource::Snapshot> SessionSnapshotSource::refreshTools(Snapshot snapshot)
{
    return m_workspace.refreshToolStatuses(std::move(snapshot), sessionGitIdentity(m_session));
}

SnapshotContext SessionSnapshotSource::context() const
{
    return SnapshotContext::of(m_session);
}

void SessionSnapshotSource::handToWorkspaceAgent(const Snapshot& snapshot)
{
    // The listener may be null; the snapshot is then dropped here.
    if (m_agent)
        m_agent->updateLocalSnapshot(snapshot);
}

} // namespace corvane::ui
