#pragma once

#include "session/authenticated_user.h"
#include "session/user_organization.h"
#include "session/user_project.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::core {
class WorkspaceContextSource;
}

namespace corvane::session {

// What the start-up sequence does with the session: the workspace's API base
// URL, the bootstrap sign-in, the stored session, the workspace's
// organization, and what it holds then. AuthSessionService is the app's.
class SessionRestore {
public:
    virtual ~SessionRestore() = default;

    virtual void configureWorkspaceBackendUrl(core::WorkspaceContextSource& context) = 0;
    virtual QCoro::Task<bool> restoreWorkspaceBootstrapSession(QString token, QString deviceId) = 0;
    virtual QCoro::Task<> restoreSession() = 0;
    virtual QCoro::Task<bool> selectOrganizationForWorkspaceCorvaneId(QString workspaceId) = 0;
    // A bearer token and a user.
    virtual bool isSignedIn() const = 0;
    virtual const std::optional<AuthenticatedUser>& user() const = 0;
    virtual std::optional<UserOrganization> selectedOrganization() const = 0;
    virtual const QList<UserProject>& projects() const = 0;
};

} // namespace corvane::session
