#pragma once

#include "workspace/models/workspace_project.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

namespace corvane::l10n {
class AppLocalizations;
}
namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}

namespace corvane::remote {

// The clone the agent runs before it starts a project that has no
// repositories yet: the same clone session as the main window's, read to its
// end.
class AgentProjectClone final {
public:
    AgentProjectClone() = delete;

    struct Outcome {
        bool success = false;
        QString message; // the last non-blank message of the session
    };

    // Refusals (not a member, no Git token, a clone that failed or was
    // cancelled) come back as an outcome with their text; a failed reload of
    // the projects, a failure to read the token and errors of the session's
    // stream raise.
    static QCoro::Task<Outcome> cloneProjectForAgent(session::AuthSessionService& session,
        workspace::DeveloperWorkspaceService& workspace, workspace::WorkspaceProject project,
        const l10n::AppLocalizations& messages);
    static QCoro::Task<Outcome> waitForInstallSession(workspace::ToolInstallSession session);
};

} // namespace corvane::remote
