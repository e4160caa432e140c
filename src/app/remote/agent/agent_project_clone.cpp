/*
 * Clones a project in a fixed order: reload the projects, check access, get a Git token, then run
 * the clone and read its progress to the end. A refused step returns its own message, and the
 * clone starts only after the earlier steps have passed.
 */
#include "agent_project_clone.h"

#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "workspace/models/project_access.h"
#include "workspace/service/developer_workspace_service.h"

namespace corvane::remote {

using workspace::DeveloperToolInstallState;

// The project is held by value across the waits, but the references must stay valid until the task
// ends.
QCoro::Task<AgentProjectClone::Outcome> AgentProjectClone::cloneProjectForAgent(session::AuthSessionService& session,
    workspace::DeveloperWorkspaceService& workspace, workspace::WorkspaceProject project,
    const l10n::AppLocalizations& messages)
{
    // Reloaded first, so that the access check below works on the current list.
    co_await session.refreshProjectsForSelectedOrganization();
    if (!workspace::canCloneWorkspaceProject(project, session.projects()))
        co_return Outcome { false, messages.local_clone_membership_required_body(project.name()) };
    const QString email = session.user() ? session.user()->email.trimmed() : QString();
    const std::optional<QString> token = co_await workspace.resolveGitAccessTokenForOperations(email);
    if (!token || token->trimmed().isEmpty())
        co_return Outcome { false, messages.local_clone_git_token_missing() };
    const Outcome outcome = co_await waitForInstallSession(workspace.cloneProjectGroup(project, *token, messages));
    // A failure without any message gets a general text, so refusals are not passed on blank.
    if (outcome.success || !outcome.message.isEmpty())
        co_return outcome;
    co_return Outcome { false, messages.local_remote_agent_clone_failed() };
}

QCoro::Task<AgentProjectClone::Outcome> AgentProjectClone::waitForInstallSession(workspace::ToolInstallSession session)
{
    Outcome outcome;
    for (;;) {
        const std::optional<workspace::ToolInstallProgress> event = co_await session.next();
        // Only the end of the stream stops the loop, not a success event. The last final state
        // decides, and a stream without one counts as failed. Blank messages keep the earlier
        // text.
        if (!event)
            break;
        if (const QString message = event->message().trimmed(); !message.isEmpty())
            outcome.message = message;
        if (event->state() == DeveloperToolInstallState::success)
            outcome.success = true;
        else if (event->state() == DeveloperToolInstallState::failure
            || event->state() == DeveloperToolInstallState::cancelled)
            outcome.success = false;
    }
    co_return outcome;
}

} // namespace corvane::remote
