/*
 * Declares the start-up's services as one class that adds no fields of its own. Methods that
 * return a task or a stream have to be awaited or read to get their result, while the others
 * answer directly. The calls build on each other: the backend URL comes before the session, and
 * the session before the organization, the tools and the snapshot.
 */
#pragma once

#include "startup_services.h"

namespace corvane::ui {

// The start-up sequence's services as the registry holds them.
class RegistryStartupServices final : public StartupServices {
public:
    QCoro::Task<std::optional<update::AppVersionCheckResult>> checkForUpdate() override;
    QCoro::Task<std::optional<update::AppUpdateFailureInfo>> consumePendingUpdateFailure() override;
    update::AppUpdateSession installUpdate(update::RemoteAppUpdateAsset asset) override;

    core::WorkspaceContext loadContext() override;
    void configureWorkspaceBackendUrl() override;
    QCoro::Task<bool> restoreWorkspaceBootstrapSession(QString token, QString deviceId) override;
    QCoro::Task<> restoreSession() override;
    QCoro::Task<bool> selectOrganizationForWorkspaceCorvaneId(QString workspaceId) override;
    bool isSignedIn() const override;
    std::optional<session::AuthenticatedUser> user() const override;

    QCoro::Task<bool> hasPersistedToolStatuses() override;
    workspace::ProgressStream<workspace::ToolCheckProgress> inspectToolsWithProgress(
        workspace::GitIdentity expectedGitIdentity) override;
    QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) override;
    QCoro::Task<> ensureEditorTrustConfigured() override;
    // The sequence passes the user's e-mail for both the e-mail and the credential user name.
    QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools) override;

    QCoro::Task<> ensureWorkspaceDefaults() override;
    QCoro::Task<workspace::DeveloperWorkspaceSnapshot> loadSelectedOrganizationSnapshot() override;
    // The snapshot may be empty: the sequence passes none when nobody is signed in.
    QCoro::Task<> startWorkspaceAgentIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot) override;
};

} // namespace corvane::ui
