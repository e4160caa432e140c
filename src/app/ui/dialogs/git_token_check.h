#pragma once

#include "workspace/models/git_connection_status.h"
#include "workspace/models/gitlab_cli_connection_status.h"

#include <QCoroTask>

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class GitSetupOperations;
}

namespace corvane::ui {

// The token checks of the Git set-up and Git-token dialogs, on the workspace's
// Git set-up operations.
//
// The first status of a dialog only reads the token stored on this computer
// and asks the Git server about it; it never calls the backend. A check asks
// the backend for this computer's token first and stores it when one comes
// back and the session has a user (the trimmed e-mail is the credential's
// user name), then reads and inspects the stored token as the first status
// does. Errors are raised (the backend refuses, the Git server's settings
// cannot be loaded).
class GitTokenCheck final {
public:
    GitTokenCheck() = delete;

    static QCoro::Task<workspace::GitConnectionStatus> inspectStoredToken(workspace::GitSetupOperations& workspace);
    static QCoro::Task<workspace::GitlabCliConnectionStatus> inspectStoredGitlabToken(
        workspace::GitSetupOperations& workspace);

    // Asks the backend for this computer's token and stores it.
    static QCoro::Task<> ensureAndStoreToken(
        session::AuthSessionService& session, workspace::GitSetupOperations& workspace);
};

} // namespace corvane::ui
