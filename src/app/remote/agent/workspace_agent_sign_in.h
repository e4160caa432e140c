#pragma once

#include "core/workspace_context.h"

#include <QCoroTask>

#include <functional>

namespace corvane::core {
class WorkspaceContextService;
} // namespace corvane::core
namespace corvane::session {
class AuthSessionService;
}

namespace corvane::remote {

// Makes sure the agent has a signed-in session before it clones a project
// or renders the overview: the current session, else the stored one, else
// (in workspace mode) the bootstrap token the provisioning left.
class WorkspaceAgentSignIn final {
public:
    WorkspaceAgentSignIn(core::WorkspaceContextService& contextService, std::function<core::WorkspaceContext()> context,
        session::AuthSessionService& session);

    // True when the session holds a token and a user now. Never raises:
    // failures are logged and give false.
    QCoro::Task<bool> ensureAuthenticated();

private:
    core::WorkspaceContextService& m_contextService;
    std::function<core::WorkspaceContext()> m_context;
    session::AuthSessionService& m_session;
};

} // namespace corvane::remote
