#pragma once

#include "core/workspace_context.h"

#include <QCoroTask>

#include <functional>

namespace corvane::core {
class ServiceRegistry;
class WorkspaceContextService;
} // namespace corvane::core

namespace corvane::remote {

// Makes sure the agent has a signed-in session before it clones a project
// or renders the overview: the current session, else the stored one, else
// (in workspace mode) the bootstrap token the provisioning left.
class WorkspaceAgentSignIn final {
public:
    WorkspaceAgentSignIn(core::WorkspaceContextService& contextService, std::function<core::WorkspaceContext()> context,
        core::ServiceRegistry& registry);

    // True when the session holds a token and a user now. Never raises:
    // failures are logged and give false.
    QCoro::Task<bool> ensureAuthenticated();

private:
    core::WorkspaceContextService& m_contextService;
    std::function<core::WorkspaceContext()> m_context;
    core::ServiceRegistry& m_registry;
};

} // namespace corvane::remote
