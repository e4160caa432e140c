#pragma once

#include "session/user_organization.h"
#include "session/user_project.h"

#include "workspace/install/tool_install_setup.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_identity.h"
#include "workspace/models/gitlab_public_config.h"
#include "workspace/process/process_context.h"
#include "workspace/progress/progress_stream.h"
#include "workspace/progress/tool_check_progress.h"
#include "workspace/progress/tool_install_session.h"
#include "workspace/tools/tool_inspection_setup.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::core {
class WorkspaceContextService;
}
namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::workspace {

class DeveloperInstalls;
class DeveloperTools;
class GitlabPublicConfigLoader;
class MacOsICloudPath;
class NativePlatformShell;
class ProjectLastOpenedStore;
class ToolStatusCache;
class WorkspaceBackend;
class WorkspaceProjectBuilder;
class WorkspaceRoot;

// The one service of the developer workspace: where the workspace folder
// lies, the snapshot of tools and projects, the Git server's public settings
// and the file-manager helpers. It composes the classes that do the work.
class DeveloperWorkspaceService final : public QObject {
    Q_OBJECT
public:
    struct Setup {
        platform::PreferenceStore* preferences = nullptr;
        // The fixed system paths and the children's environment.
        ProcessContext processContext;
        std::unique_ptr<WorkspaceBackend> backend;
        // None: never in the workspace runtime.
        core::WorkspaceContextService* workspaceContext = nullptr;
        // The neighbours of the tool inspection; empty members take the
        // built-in ones.
        ToolInspectionSetup tools;
        // The neighbours of the tool installs, likewise.
        ToolInstallSetup installs;
    };

    struct SnapshotOptions {
        std::optional<GitIdentity> expectedGitIdentity;
        std::optional<DeveloperWorkspaceSnapshot> reuseToolsFrom;
    };

    explicit DeveloperWorkspaceService(Setup setup, QObject* parent = nullptr);
    ~DeveloperWorkspaceService() override;
    Q_DISABLE_COPY_MOVE(DeveloperWorkspaceService)

    // Reads the stored default launcher and workspace root.
    QCoro::Task<> initialize();
    // Records whether the app runs in a workspace; there, without a stored
    // root, stores the workspace-mode root and creates its folder.
    QCoro::Task<> ensureWorkspaceDefaults();

    QString workspaceRoot() const;
    QString suggestedWorkspaceRoot() const;
    QString workspaceModeSuggestedRoot() const;
    bool isWorkspaceRuntimeMode() const;
    // False (nothing changed) for a folder in the cloud-synced documents area.
    QCoro::Task<bool> setWorkspaceRoot(QString path);
    QCoro::Task<bool> isWorkspaceRootICloudSynced();

    const std::optional<QString>& defaultProjectToolExecutable() const { return m_defaultProjectToolExecutable; }

    // organization: the selected one, none without a selection; userProjects:
    // its projects as the session loaded them.
    QCoro::Task<DeveloperWorkspaceSnapshot> loadSnapshot(std::optional<session::UserOrganization> organization,
        QList<session::UserProject> userProjects, SnapshotOptions options = {});
    QCoro::Task<QHash<QString, QDateTime>> loadProjectLastOpenedMap(QStringList projectIds);

    QCoro::Task<GitlabPublicConfig> ensureGitlabPublicConfigLoaded();
    GitlabPublicConfig gitlabPublicConfig() const;

    MacOsICloudPath& iCloudPath() { return *m_iCloudPath; }
    NativePlatformShell& platformShell() { return *m_platformShell; }

    void setGitlabConfigTimeLimitForTesting(std::chrono::milliseconds limit);

    // Developer tools: the tool status cache, the refreshes (each returns a
    // new snapshot with the old root and projects and the gated, persisted
    // tool list), the first-run tool check and the version managers.
    DeveloperTools& developerTools() { return *m_tools; }
    QCoro::Task<std::optional<QList<DeveloperToolStatus>>> loadPersistedToolStatuses();
    QCoro::Task<bool> hasPersistedToolStatuses();
    QCoro::Task<> persistToolStatuses(QList<DeveloperToolStatus> tools);
    // The local time of the cached tool list, once it was read or written.
    std::optional<QDateTime> toolStatusCacheSavedAt() const;
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshToolStatuses(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity = {});
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshSingleToolStatus(
        DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity = {});
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshRelatedToolStatuses(
        DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity = {});
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshGitToolStatus(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity = {});
    ProgressStream<ToolCheckProgress> inspectToolsWithProgress(std::optional<GitIdentity> expectedGitIdentity = {});
    QCoro::Task<QStringList> loadManagedToolVersions(DeveloperToolStatus tool);
    QCoro::Task<QStringList> loadAsdfPluginVersions(QString plugin);

    // Tool installs and removals: sessions that start at once (the install
    // queue runs them), the extension's own sessions, the automatic cv CLI
    // install and the Terminal hand-off of the Homebrew installer.
    DeveloperInstalls& developerInstalls() { return *m_installs; }
    ToolInstallSession installTool(const QString& toolId);
    ToolInstallSession installCorvaneExtension(bool forceReinstall);
    QCoro::Task<bool> revealDockerDesktopOnWindows();
    bool supportsToolUninstall(const QString& toolId) const;
    ToolInstallSession uninstallTool(const QString& toolId);
    ToolInstallSession uninstallCorvaneExtension();
    QCoro::Task<QList<DeveloperToolStatus>> autoInstallCvCliIfNeeded(QList<DeveloperToolStatus> tools);
    QCoro::Task<bool> openManualHomebrewInstallTerminal();

private:
    QCoro::Task<bool> isWorkspaceRuntime();
    QCoro::Task<QList<DeveloperToolStatus>> loadSnapshotTools(const SnapshotOptions& options);

    platform::PreferenceStore& m_preferences;
    core::WorkspaceContextService* m_workspaceContext;
    std::unique_ptr<WorkspaceBackend> m_backend;
    std::unique_ptr<WorkspaceRoot> m_root;
    std::unique_ptr<MacOsICloudPath> m_iCloudPath;
    std::unique_ptr<NativePlatformShell> m_platformShell;
    std::unique_ptr<ProjectLastOpenedStore> m_lastOpened;
    std::unique_ptr<ToolStatusCache> m_toolStatusCache;
    std::unique_ptr<GitlabPublicConfigLoader> m_gitlabConfig;
    std::unique_ptr<WorkspaceProjectBuilder> m_projectBuilder;
    std::optional<QString> m_defaultProjectToolExecutable;
    std::unique_ptr<DeveloperTools> m_tools;
    std::unique_ptr<DeveloperInstalls> m_installs;
};

} // namespace corvane::workspace
