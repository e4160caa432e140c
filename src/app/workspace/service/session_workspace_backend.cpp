#include "session_workspace_backend.h"

#include "core/service_registry.h"
#include "session/auth_session_service.h"

namespace corvane::workspace {

SessionWorkspaceBackend::SessionWorkspaceBackend(core::ServiceRegistry& registry)
    : m_registry(registry)
{
}

QString SessionWorkspaceBackend::apiBaseUrl() const
{
    return m_registry.get<session::AuthSessionService>().backendUrl();
}

QCoro::Task<ProjectCloneRepositoriesPayload> SessionWorkspaceBackend::fetchProjectCloneRepositories(QString projectId)
{
    session::AuthSessionService& session = m_registry.get<session::AuthSessionService>();
    const QJsonObject answer = co_await session.fetchProjectCloneRepositories(std::move(projectId));
    co_return ProjectCloneRepositoriesPayload::fromJson(answer);
}

} // namespace corvane::workspace
