#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::session {

class AuthSessionService;

// The sign-in of a workspace machine with the one-time bootstrap token that
// the provisioning leaves in a file: start-up does it before the first
// screen, the start-up screen again, and the workspace agent when it needs a
// session; all three through exchangeTokenFile.
class WorkspaceBootstrapSignIn final {
public:
    // Exchanges a token for a session: true when it gave one. Raises on a
    // transport error or when the session cannot be kept.
    using Exchange = std::function<QCoro::Task<bool>(QString token, QString deviceId)>;

    WorkspaceBootstrapSignIn() = delete;

    // "<host name>-<user>-local-client" (USER, else USERNAME, else "user").
    static QString deviceIdentifier();

    // Exchanges the file's token for a session. False without a file (or a
    // blank path), with a blank token, or when the exchange did not succeed;
    // the file then stays for the next try. After a successful exchange the
    // used token's file goes; a file that cannot be deleted is logged and the
    // session stays (the backend refuses a used token anyway). A file that
    // exists but cannot be read, and the exchange's own errors, raise.
    static QCoro::Task<bool> exchangeTokenFile(QString tokenPath, Exchange exchange);
    // The same with the session's own exchange.
    static QCoro::Task<bool> exchangeTokenFile(AuthSessionService& session, QString tokenPath);

    // The token file's whole text, trimmed (possibly empty); none for a
    // blank path or a missing file. Raises core::AppException when the file
    // exists but cannot be read.
    static std::optional<QString> readTokenFile(const QString& tokenPath);
};

} // namespace corvane::session
