#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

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

    // The token file's whole text, trimmed (possibly empty); none for a
    // blank path or a missing file. Raises core::AppException when the file
    // exists but cannot be read.
    static std::optional<QString> readTokenFile(const QString& tokenPath);
    // Deletes the file at the trimmed path when there is one; raises
    // core::AppException when it stays.
    static void removeTokenFile(const QString& tokenPath);
};

} // namespace corvane::session
