#pragma once

#include "workspace/models/project_clone_repositories_payload.h"

#include "core/ordered_json_object.h"
#include "session/backend_answer.h"
#include "session/user_project.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// What the workspace service needs of the signed-in session: the API base URL
// in force and the project calls made with the session's credentials. The
// session service stands behind it in the app; tests give a fake.
class WorkspaceBackend {
public:
    virtual ~WorkspaceBackend() = default;

    // The session's API base URL: the workspace override when set, else the
    // compiled one.
    virtual QString apiBaseUrl() const = 0;

    // The project's repositories for cloning. Raises what the backend call
    // raises.
    virtual QCoro::Task<ProjectCloneRepositoriesPayload> fetchProjectCloneRepositories(QString projectId) = 0;

    // Git token and cloning.
    // The session's bearer token; none when not signed in.
    virtual std::optional<QString> accessToken() const = 0;
    // Reloads the selected organization's projects (never raises) and gives
    // the session's project list afterwards.
    virtual QCoro::Task<QList<session::UserProject>> refreshProjectsForSelectedOrganization() = 0;
    // POSTs the JSON body on the session's authenticated path (time limit,
    // token refresh, retry after 401) and gives the answer whatever its
    // status, for callers with error texts of their own. Raises what the
    // transport raises.
    virtual QCoro::Task<session::BackendAnswer> postForAnswer(QString path, core::OrderedJsonObject body) = 0;
};

} // namespace corvane::workspace
