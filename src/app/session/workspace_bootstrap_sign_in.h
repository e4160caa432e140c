#pragma once

#include <QCoroTask>
#include <QString>

namespace corvane::session {

class AuthSessionService;

// The sign-in of a workspace machine with the one-time bootstrap token that
// the provisioning leaves in a file: start-up does it before the first
// screen, and the workspace agent again when it needs a session.
class WorkspaceBootstrapSignIn final {
public:
    WorkspaceBootstrapSignIn() = delete;

    // "<host name>-<user>-local-client" (USER, else USERNAME, else "user").
    static QString deviceIdentifier();

    // Exchanges the file's token for a session. The file goes only after the
    // exchange succeeded and its tokens were stored (a failed delete is
    // logged). False without a file (or a blank path), with a blank token,
    // or when the exchange did not succeed. A file that exists but cannot be
    // read and the exchange's own errors raise.
    static QCoro::Task<bool> exchangeTokenFile(AuthSessionService& session, QString tokenPath);
};

} // namespace corvane::session
