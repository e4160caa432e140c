/*
 * Coroutines over the workspace's Git operations: two load the stored token and hand it to an
 * inspection, and a third asks for a token and stores it. No exception is caught here, so a
 * failure ends the coroutine and reaches whoever awaits it. The services are held by reference and
 * must outlive the waiting coroutine.
 */
#include "git_token_check.h"

#include "session/auth_session_service.h"
#include "workspace/models/native_app_git_token_result.h"
#include "workspace/service/git_setup_operations.h"

namespace corvane::ui {

QCoro::Task<workspace::GitConnectionStatus> GitTokenCheck::inspectStoredToken(workspace::GitSetupOperations& workspace)
{
    const std::optional<QString> token = co_await workspace.loadLocalGitAccessToken();
    // Without a stored token the inspection still runs, on an empty string.
    const QString given = token.value_or(QString());
    co_return co_await workspace.inspectGitToken(given);
}

QCoro::Task<workspace::GitlabCliConnectionStatus> GitTokenCheck::inspectStoredGitlabToken(
    workspace::GitSetupOperations& workspace)
{
    const std::optional<QString> token = co_await workspace.loadLocalGitAccessToken();
    const QString given = token.value_or(QString());
    co_return co_await workspace.inspectGitlabCliConnection(given);
}

QCoro::Task<> GitTokenCheck::ensureAndStoreToken(
    session::AuthSessionService& session, workspace::GitSetupOperations& workspace)
{
    const std::optional<session::AuthenticatedUser>& user = session.user();
    // Copied before the first wait, so a change of user during the backend call does not alter the
    // name stored.
    const QString username = user ? user->email.trimmed() : QString();
    const workspace::NativeAppGitTokenResult result = co_await workspace.ensureNativeAppGitToken();
    const QString token = result.token().value_or(QString()).trimmed();
    if (!token.isEmpty() && !username.isEmpty())
        co_await workspace.storeGitAccessTokenLocally(token, username);
}

} // namespace corvane::ui
