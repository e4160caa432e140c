#pragma once

#include "workspace/backend/workspace_backend.h"

#include <functional>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::workspace {

// The workspace service's backend in the app: the signed-in session, found
// at each call so that building the workspace service does not build the
// session (or a session given at once).
class SessionWorkspaceBackend final : public WorkspaceBackend {
public:
    using FindSession = std::function<session::AuthSessionService&()>;

    // Finds (or builds) the session service at each call.
    explicit SessionWorkspaceBackend(FindSession findSession);
    // The session outlives the backend.
    explicit SessionWorkspaceBackend(session::AuthSessionService& session);
    Q_DISABLE_COPY_MOVE(SessionWorkspaceBackend)

    QString apiBaseUrl() const override;
    QCoro::Task<ProjectCloneRepositoriesPayload> fetchProjectCloneRepositories(QString projectId) override;
    std::optional<QString> accessToken() const override;
    QCoro::Task<QList<session::UserProject>> refreshProjectsForSelectedOrganization() override;
    QCoro::Task<session::BackendAnswer> postForAnswer(QString path, core::OrderedJsonObject body) override;

private:
    FindSession m_session;
};

} // namespace corvane::workspace
