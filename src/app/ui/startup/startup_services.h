#pragma once

#include "core/workspace_context.h"
#include "session/authenticated_user.h"
#include "update/app_update_failure_info.h"
#include "update/app_update_session.h"
#include "update/app_version_check_result.h"
#include "update/remote_app_update_asset.h"
#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_identity.h"
#include "workspace/progress/progress_stream.h"
#include "workspace/progress/tool_check_progress.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::ui {

// What the start-up sequence asks of the app's services, in one place: the
// app's implementation forwards to the services of the registry
// (RegistryStartupServices), tests give their own. Each call fails as the
// service behind it fails.
class StartupServices {
public:
    using ToolList = QList<workspace::DeveloperToolStatus>;

    virtual ~StartupServices() = default;

    // Updates: the check answers a result only when a newer version exists,
    // and none on any error.
    virtual QCoro::Task<std::optional<update::AppVersionCheckResult>> checkForUpdate() = 0;
    virtual QCoro::Task<std::optional<update::AppUpdateFailureInfo>> consumePendingUpdateFailure() = 0;
    virtual update::AppUpdateSession installUpdate(update::RemoteAppUpdateAsset asset) = 0;

    // The runtime context and the session.
    virtual core::WorkspaceContext loadContext() = 0;
    virtual void configureWorkspaceBackendUrl() = 0;
    virtual QCoro::Task<bool> restoreWorkspaceBootstrapSession(QString token, QString deviceId) = 0;
    virtual QCoro::Task<> restoreSession() = 0;
    virtual QCoro::Task<bool> selectOrganizationForWorkspaceCorvaneId(QString workspaceId) = 0;
    // A bearer token and a user.
    virtual bool isSignedIn() const = 0;
    virtual std::optional<session::AuthenticatedUser> user() const = 0;

    // The first-run tool check and what follows it.
    virtual QCoro::Task<bool> hasPersistedToolStatuses() = 0;
    virtual workspace::ProgressStream<workspace::ToolCheckProgress> inspectToolsWithProgress(
        workspace::GitIdentity expectedGitIdentity)
        = 0;
    virtual QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) = 0;
    // The editors' workspace-trust settings, on a new settings service.
    virtual QCoro::Task<> ensureEditorTrustConfigured() = 0;
    virtual QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools)
        = 0;

    // Workspace mode: the folder defaults, the snapshot of the selected
    // organization's projects, and the workspace agent.
    virtual QCoro::Task<> ensureWorkspaceDefaults() = 0;
    virtual QCoro::Task<workspace::DeveloperWorkspaceSnapshot> loadSelectedOrganizationSnapshot() = 0;
    virtual QCoro::Task<> startWorkspaceAgentIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot)
        = 0;
};

} // namespace corvane::ui
