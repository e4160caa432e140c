#pragma once

#include "workspace/models/project_clone_repositories_payload.h"

#include <QCoroTask>
#include <QString>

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
};

} // namespace corvane::workspace
