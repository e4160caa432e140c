/*
 * Passes each call of the workspace service on to the session service, which m_session looks up
 * anew every time. Both constructors fill that one member, so the methods need not know whether
 * the session was given or has to be found.
 */
#include "session_workspace_backend.h"

#include "session/auth_session_service.h"

namespace corvane::workspace {

SessionWorkspaceBackend::SessionWorkspaceBackend(FindSession findSession)
    : m_session(std::move(findSession))
{
}

SessionWorkspaceBackend::SessionWorkspaceBackend(session::AuthSessionService& session)
    : m_session([&session]() -> session::AuthSessionService& { return session; })
{
}

QString SessionWorkspaceBackend::apiBaseUrl() const
{
    return m_session().backendUrl();
}

QCoro::Task<ProjectCloneRepositoriesPayload> SessionWorkspaceBackend::fetchProjectCloneRepositories(QString projectId)
{
    // Looked up once before the first suspension.
    session::AuthSessionService& session = m_session();
    const QJsonObject answer = co_await session.fetchProjectCloneRepositories(std::move(projectId));
    co_return ProjectCloneRepositoriesPayload::fromJson(answer);
}

std::optional<QString> SessionWorkspaceBackend::accessToken() const
{
    return m_session().accessToken();
}

QCoro::Task<QList<session::UserProject>> SessionWorkspaceBackend::refreshProjectsForSelectedOrganization()
{
    session::AuthSessionService& session = m_session();
    co_await session.refreshProjectsForSelectedOrganization();
    // Read only after the awaited refresh has ended, so the list is the one the refresh left in
    // the session.
    co_return session.projects();
}

QCoro::Task<session::BackendAnswer> SessionWorkspaceBackend::postForAnswer(QString path, core::OrderedJsonObject body)
{
    co_return co_await m_session().postJsonForAnswer(std::move(path), std::move(body));
}

} // namespace corvane::workspace
