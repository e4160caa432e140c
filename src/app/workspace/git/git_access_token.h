#pragma once

#include "git_credential_vault.h"

#include "workspace/models/native_app_git_token_result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::workspace {

class GitCommands;
class GitlabPublicConfigLoader;
class WorkspaceBackend;
class WorkspaceGitSetup;

// The Git server's personal access token of this computer: asked of the
// backend, kept in the secure credential store (one item for "https" and the
// Git server's host), handed to Git only through the workspace credential
// helper and read back directly from the store. The token travels to Git on
// standard input only; it never stands in an argument, a configuration file
// or a log line.
class GitAccessToken final {
public:
    static inline const QString ensureNativeAppPath = QStringLiteral("/my/gitlab-tokens/ensure-native-app");

    using HostName = std::function<QString()>;

    // Everything must outlive the token.
    GitAccessToken(const GitCommands& git, const WorkspaceGitSetup& setup, GitlabPublicConfigLoader& gitlabConfig,
        WorkspaceBackend& backend, core::SecureCredentialStore& store, HostName hostName);
    Q_DISABLE_COPY_MOVE(GitAccessToken)

    // Makes the token the stored credential for the signed-in user and
    // configures the workspace for it. Raises ProcessException (Git missing,
    // no Git server host, a failing git) or the store's error.
    QCoro::Task<> storeGitAccessTokenLocally(QString token, QString username);
    // Hands one credential to "git credential approve" through the given
    // helper only (every other configured helper is cleared for this run),
    // then checks that the secure store holds it. Raises ProcessException
    // when git fails, the store does not hold it afterwards, or a value holds
    // a line break (which would add attributes to Git's input).
    QCoro::Task<> storeGitCredential(QString helper, QString git, QString host, QString token, QString username);

    // The stored token for the Git server, trimmed; none when absent or
    // blank, or when the Git server's host is unknown.
    QCoro::Task<std::optional<QString>> loadLocalGitAccessToken();
    QCoro::Task<bool> hasLocalGitAccessToken();
    // The local token; without one the backend's, which is then stored.
    QCoro::Task<std::optional<QString>> resolveGitAccessTokenForOperations(QString username);
    // Asks the backend for this computer's token. Raises
    // BackendRequestException ("Nicht angemeldet." without a session).
    QCoro::Task<NativeAppGitTokenResult> ensureNativeAppGitToken();

private:
    QCoro::Task<> moveLegacyCredential(QString host);

    const GitCommands& m_git;
    const WorkspaceGitSetup& m_setup;
    GitlabPublicConfigLoader& m_gitlabConfig;
    WorkspaceBackend& m_backend;
    GitCredentialVault m_vault;
    HostName m_hostName;
};

} // namespace corvane::workspace
