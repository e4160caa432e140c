/*
 * Adapts the main window's service interface to a service registry, so that window code depends on
 * the interface alone. Slow work comes back as a coroutine task to await, installs and clones as a
 * session object, and quick questions as plain values. The object's own state is a single
 * reference to the registry, and the private accessor is the bridge from it to the workspace
 * service.
 */
#pragma once

#include "main_window_services.h"

namespace corvane::core {
// Forward declarations are enough here because both classes appear only as references; code that
// calls into them needs the full headers.
class ServiceRegistry;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}

namespace corvane::ui {

// The main window's services in the app: each call forwards to the service
// of the registry (the process's, unless given), looked up at the call.
class RegistryMainWindowServices final : public MainWindowServices {
public:
    // Explicit, so that a registry is not silently converted into window services where one is
    // passed by mistake.
    explicit RegistryMainWindowServices(core::ServiceRegistry& registry);
    RegistryMainWindowServices();

    QCoro::Task<bool> hasPersistedToolStatuses() override;
    // The arguments come by value because the task may outlive the call expression: a coroutine
    // keeps by-value parameters in its own frame, while a reference could dangle after the first
    // suspension.
    QCoro::Task<Snapshot> loadSnapshot(std::optional<session::UserOrganization> organization,
        QList<session::UserProject> projects, workspace::GitIdentity expectedGitIdentity,
        std::optional<Snapshot> reuseToolsFrom) override;
    QCoro::Task<Snapshot> refreshToolStatuses(Snapshot snapshot, workspace::GitIdentity identity) override;
    QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) override;
    QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools) override;
    QCoro::Task<Snapshot> refreshRelatedToolStatuses(
        Snapshot snapshot, QString executable, workspace::GitIdentity identity) override;
    QCoro::Task<Snapshot> refreshSingleToolStatus(
        Snapshot snapshot, QString executable, workspace::GitIdentity identity) override;
    QCoro::Task<Snapshot> refreshGitToolStatus(Snapshot snapshot, workspace::GitIdentity identity) override;
    std::optional<QDateTime> toolStatusSavedAt() override;
    workspace::ToolInstallSession installTool(QString executable) override;
    workspace::ToolInstallSession installCorvaneExtension(bool forceReinstall) override;
    workspace::ToolInstallSession uninstallTool(QString executable) override;
    bool supportsToolUninstall(const QString& executable) override;
    QCoro::Task<bool> openManualHomebrewInstallTerminal() override;
    QCoro::Task<bool> revealPathInFileManager(QString path) override;
    workspace::ToolInstallSession configureGitIdentitySession(
        QString email, QString credentialUsername, QString name) override;
    QCoro::Task<QStringList> loadManagedToolVersions(workspace::DeveloperToolStatus tool) override;
    void updateWorkspaceAgentSnapshot(const Snapshot& snapshot) override;
    bool remoteDevelopmentUsesCloud() override;

    workspace::ProjectLaunchToolOption defaultProjectToolOption() override;
    QCoro::Task<bool> launchToolForProject(QString toolId, QString projectPath) override;
    QCoro::Task<> markProjectOpened(QString projectId) override;
    workspace::GitlabPublicConfig gitlabPublicConfig() override;
    QCoro::Task<bool> isWorkspaceRootICloudSynced() override;
    // The result is optional, so a caller has to handle the case of no token before it uses the
    // value.
    QCoro::Task<std::optional<QString>> resolveGitAccessTokenForOperations(QString username) override;
    // Unlike the project and the token, the message table comes by reference, so the caller must
    // keep it alive for at least the duration of the call.
    workspace::ToolInstallSession cloneProjectGroup(
        workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations) override;
    QCoro::Task<bool> openPathInTerminal(QString path) override;
    QCoro::Task<bool> openPathInFileManager(QString path) override;

private:
    workspace::DeveloperWorkspaceService& workspaceService();

    // Not owned: the registry must outlive this object. A reference member also rules out
    // assigning one instance to another.
    core::ServiceRegistry& m_registry;
};

} // namespace corvane::ui
