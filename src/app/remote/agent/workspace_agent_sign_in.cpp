/*
 * Answers whether the agent has a usable session, trying one source after another and stopping at
 * the first that gives one. Each source works on the shared AuthSessionService, and the same check
 * of that service decides every true answer.
 */
#include "workspace_agent_sign_in.h"

#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "core/workspace_context_service.h"
#include "session/auth_session_service.h"
#include "session/workspace_bootstrap_sign_in.h"

namespace corvane::remote {

namespace {

bool hasSession(const session::AuthSessionService& session)
{
    // A missing token counts as an empty one, so none, "" and "  " all fail, as does a token
    // without a user.
    return !session.accessToken().value_or(QString()).trimmed().isEmpty() && session.user().has_value();
}

} // namespace

WorkspaceAgentSignIn::WorkspaceAgentSignIn(core::WorkspaceContextService& contextService,
    std::function<core::WorkspaceContext()> context, session::AuthSessionService& session)
    : m_contextService(contextService)
    , m_context(std::move(context))
    , m_session(session)
{
}

QCoro::Task<bool> WorkspaceAgentSignIn::ensureAuthenticated()
{
    session::AuthSessionService& session = m_session;
    if (hasSession(session))
        co_return true;
    // Carries the exception out of the handler; every path through the try block returns, so only
    // a failure reaches the log call.
    std::exception_ptr failure;
    try {
        session.configureWorkspaceBackendUrl(m_contextService);
        co_await session.restoreSession();
        if (hasSession(session))
            co_return true;
        // Fetched on each call, and only once the restore has given no session.
        const core::WorkspaceContext context = m_context();
        if (!context.isWorkspace())
            co_return false;
        const bool exchanged = co_await session::WorkspaceBootstrapSignIn::exchangeTokenFile(
            session, context.bootstrapTokenPath.value_or(QString()));
        // A successful exchange alone is not enough: the session must now hold both token and
        // user.
        co_return exchanged&& hasSession(session);
    } catch (...) {
        failure = std::current_exception();
    }
    core::QbLogger::error(QStringLiteral("[WorkspaceAgent] ensure authenticated for agent ops failed"), failure,
        core::currentStackTrace());
    co_return false;
}

} // namespace corvane::remote
