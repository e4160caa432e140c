#pragma once

#include "workspace/models/git_connection_status.h"
#include "workspace/models/git_identity.h"
#include "workspace/models/gitlab_cli_connection_status.h"
#include "workspace/models/native_app_git_token_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::workspace {

// What the Git set-up and Git-token dialogs read and do: the workspace folder
// and its Git identity, the Git server token stored on this computer and what
// the Git server says of it, and the backend's token for this computer,
// stored here. DeveloperWorkspaceService is the app's.
class GitSetupOperations {
public:
    virtual ~GitSetupOperations() = default;

    virtual QString workspaceRoot() const = 0;
    virtual QCoro::Task<GitIdentity> loadGitIdentity() = 0;
    virtual QCoro::Task<std::optional<QString>> loadLocalGitAccessToken() = 0;
    virtual QCoro::Task<GitConnectionStatus> inspectGitToken(QString token) = 0;
    virtual QCoro::Task<GitlabCliConnectionStatus> inspectGitlabCliConnection(QString token) = 0;
    virtual QCoro::Task<NativeAppGitTokenResult> ensureNativeAppGitToken() = 0;
    virtual QCoro::Task<> storeGitAccessTokenLocally(QString token, QString username) = 0;
};

} // namespace corvane::workspace
