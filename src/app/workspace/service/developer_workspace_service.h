#pragma once

#include "git_setup_operations.h"
#include "project_operations.h"
#include "tool_jobs.h"
#include "workspace_folder_defaults.h"
#include "workspace_settings.h"
#include "workspace_snapshot_source.h"

#include "session/user_organization.h"
#include "session/user_project.h"

#include "workspace/desktop/desktop_shell.h"
#include "workspace/install/tool_install_setup.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_connection_status.h"
#include "workspace/models/git_identity.h"
#include "workspace/models/gitlab_cli_connection_status.h"
#include "workspace/models/gitlab_public_config.h"
#include "workspace/models/native_app_git_token_result.h"
#include "workspace/models/project_launch_tool_option.h"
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
#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {
class SecureCredentialStore;
class WorkspaceContextService;
} // namespace corvane::core
namespace corvane::l10n {
class AppLocalizations;
}
namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::workspace {

class CodeServerExtensionHost;
class CorvaneExtensionService;
class CvCliVersionCheckService;
class DefaultProjectTool;
class DeveloperInstalls;
class DeveloperTools;
class GitAccessToken;
class GitCommands;
class GitIdentityConfigurator;
class GitTokenInspector;
class GitlabPublicConfigLoader;
class ProjectCloner;
class ProjectLauncher;
class ShellScriptRunner;
class WorkspaceGitGuard;
class WorkspaceGitSetup;
class NativePlatformShell;
class ProjectLastOpenedStore;
class ToolStatusCache;
class VscodePluginVersionCheckService;
class WorkspaceBackend;
class WorkspaceProjectBuilder;
class WorkspaceRoot;

// The one service of the developer workspace: where the workspace folder
// lies, the snapshot of tools and projects, the Git server's public settings
// and the file-manager helpers. It composes the classes that do the work,
// and plays the roles the screens call it in: the snapshot source, the
// first-run tool check, the tool jobs, the project operations, the workspace
// folder defaults, the settings and the Git dialogs' operations.
class DeveloperWorkspaceService final : public QObject,
                                        public WorkspaceSnapshotSource,
                                        public FirstRunToolCheck,
                                        public ToolJobs,
                                        public ProjectOperations,
                                        public WorkspaceFolderDefaults,
                                        public WorkspaceSettings,
                                        public GitSetupOperations {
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
        // built-in ones (the Git identity: the workspace Git set-up's).
        ToolInspectionSetup tools;
        // Where the Git access token is kept (required).
        std::shared_ptr<core::SecureCredentialStore> credentials;
        // The absolute path of the app's Git credential helper program.
        QString gitCredentialHelperPath;
        // The neighbours of the tool installs, likewise.
        ToolInstallSetup installs;
        // How the screens ask for a folder (the Linux desktop's folder
        // chooser is Qt's own dialog); none: no folder can be chosen there.
        FolderDialog folderDialog;
        // The desktop's own programs; none: those of the process context's
        // platform.
        std::shared_ptr<DesktopShell> desktop;
        // Remote development's code-server for the editor extension, looked
        // up at each use (it comes after this service); none: there is none.
        std::function<CodeServerExtensionHost*()> codeServerHost;
    };

    using SnapshotOptions = WorkspaceSnapshotOptions;

    explicit DeveloperWorkspaceService(Setup setup, QObject* parent = nullptr);
    ~DeveloperWorkspaceService() override;
    Q_DISABLE_COPY_MOVE(DeveloperWorkspaceService)

    // Reads the stored default launcher and workspace root.
    QCoro::Task<> initialize();
    // Records whether the app runs in a workspace; there, without a stored
    // root, stores the workspace-mode root and creates its folder.
    QCoro::Task<> ensureWorkspaceDefaults() override;

    QString workspaceRoot() const override;
    QString suggestedWorkspaceRoot() const;
    QString workspaceModeSuggestedRoot() const;
    bool isWorkspaceRuntimeMode() const;
    // False (nothing changed) for a folder in the cloud-synced documents area.
    QCoro::Task<bool> setWorkspaceRoot(QString path) override;
    QCoro::Task<bool> isWorkspaceRootICloudSynced() override;

    const std::optional<QString>& defaultProjectToolExecutable() const override;

    // organization: the selected one, none without a selection; userProjects:
    // its projects as the session loaded them.
    QCoro::Task<DeveloperWorkspaceSnapshot> loadSnapshot(std::optional<session::UserOrganization> organization,
        QList<session::UserProject> userProjects, SnapshotOptions options = {}) override;
    QCoro::Task<QHash<QString, QDateTime>> loadProjectLastOpenedMap(QStringList projectIds);

    QCoro::Task<GitlabPublicConfig> ensureGitlabPublicConfigLoaded();
    GitlabPublicConfig gitlabPublicConfig() const override;

    NativePlatformShell& platformShell() override { return *m_platformShell; }

    void setGitlabConfigTimeLimitForTesting(std::chrono::milliseconds limit);

    // Developer tools: the tool status cache, the refreshes (each returns a
    // new snapshot with the old root and projects and the gated, persisted
    // tool list), the first-run tool check and the version managers.
    DeveloperTools& developerTools() { return *m_tools; }
    QCoro::Task<std::optional<QList<DeveloperToolStatus>>> loadPersistedToolStatuses();
    QCoro::Task<bool> hasPersistedToolStatuses() override;
    QCoro::Task<> persistToolStatuses(QList<DeveloperToolStatus> tools);
    // The local time of the cached tool list, once it was read or written.
    std::optional<QDateTime> toolStatusCacheSavedAt() const override;
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshToolStatuses(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity = {}) override;
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshSingleToolStatus(DeveloperWorkspaceSnapshot snapshot,
        QString executable, std::optional<GitIdentity> expectedGitIdentity = {}) override;
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshRelatedToolStatuses(DeveloperWorkspaceSnapshot snapshot,
        QString executable, std::optional<GitIdentity> expectedGitIdentity = {}) override;
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshGitToolStatus(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity = {}) override;
    ProgressStream<ToolCheckProgress> inspectToolsWithProgress(
        std::optional<GitIdentity> expectedGitIdentity = {}) override;
    QCoro::Task<QStringList> loadManagedToolVersions(DeveloperToolStatus tool) override;
    QCoro::Task<QStringList> loadAsdfPluginVersions(QString plugin);

    // Opening projects in tools.
    QCoro::Task<QList<ProjectLaunchToolOption>> installedProjectLaunchTools() override;
    ProjectLaunchToolOption defaultProjectToolOption() const override;
    QCoro::Task<> reconcileDefaultProjectToolWithInstalled() override;
    QCoro::Task<> setDefaultProjectToolExecutable(QString toolId) override;
    QCoro::Task<bool> launchToolForProject(QString toolId, QString projectPath) override;
    QCoro::Task<> markProjectOpened(QString projectId) override;
    // A project's folder in a terminal or the file manager (a missing folder
    // is not created), and a path shown in the file manager.
    QCoro::Task<bool> openProjectFolderInTerminal(QString path) override;
    QCoro::Task<bool> openProjectFolderInFileManager(QString path) override;
    QCoro::Task<bool> revealPathInFileManager(QString path) override;

    // Git set-up for the workspace.
    QCoro::Task<> ensureWorkspaceGitHooksConfigured();
    QCoro::Task<GitIdentity> loadGitIdentity() override;
    ToolInstallSession configureGitIdentitySession(QString email, QString credentialUsername, QString name) override;
    QCoro::Task<QList<DeveloperToolStatus>> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, QList<DeveloperToolStatus> tools) override;

    // The Git access token.
    QCoro::Task<> storeGitAccessTokenLocally(QString token, QString username) override;
    QCoro::Task<std::optional<QString>> loadLocalGitAccessToken() override;
    QCoro::Task<bool> hasLocalGitAccessToken();
    QCoro::Task<std::optional<QString>> resolveGitAccessTokenForOperations(QString username) override;
    QCoro::Task<NativeAppGitTokenResult> ensureNativeAppGitToken() override;
    QCoro::Task<GitConnectionStatus> inspectGitToken(QString token) override;
    QCoro::Task<GitlabCliConnectionStatus> inspectGitlabCliConnection(QString token) override;

    // Cloning a project's repositories.
    ToolInstallSession cloneProjectGroup(
        WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations) override;

    WorkspaceGitSetup& gitSetup() { return *m_gitSetup; }

    // Tool installs and removals: sessions that start at once (the install
    // queue runs them), the extension's own sessions, the automatic cv CLI
    // install and the Terminal hand-off of the Homebrew installer.
    DeveloperInstalls& developerInstalls() { return *m_installs; }
    // Without a card: what the tool's state needs.
    ToolInstallSession installTool(const QString& toolId);
    ToolInstallSession installTool(const DeveloperToolStatus& shown) override;
    ToolInstallSession installCorvaneExtension(bool forceReinstall) override;
    QCoro::Task<bool> revealDockerDesktopOnWindows();
    bool supportsToolUninstall(const QString& toolId) const override;
    ToolInstallSession uninstallTool(const QString& toolId) override;
    ToolInstallSession uninstallCorvaneExtension();
    QCoro::Task<QList<DeveloperToolStatus>> autoInstallCvCliIfNeeded(QList<DeveloperToolStatus> tools) override;
    QCoro::Task<bool> openManualHomebrewInstallTerminal() override;

private:
    ToolInspectionSetup withWorkspaceGitIdentity(ToolInspectionSetup tools);
    static ToolInstallSetup withEditorExtensionInstalls(ToolInstallSetup installs, const ProcessContext& context,
        const std::function<CodeServerExtensionHost*()>& codeServerHost);
    ToolInspectionSetup withEditorExtension(ToolInspectionSetup tools) const;
    QCoro::Task<bool> isWorkspaceRuntime();
    QCoro::Task<QList<DeveloperToolStatus>> loadSnapshotTools(const SnapshotOptions& options);
    QCoro::Task<QList<DeveloperToolStatus>> loadSnapshotToolsAfterGitServerSettings(SnapshotOptions options);
    QCoro::Task<QList<WorkspaceProject>> buildSnapshotProjects(
        std::optional<session::UserOrganization> organization, QList<session::UserProject> userProjects, QString root);

    platform::PreferenceStore& m_preferences;
    core::WorkspaceContextService* m_workspaceContext;
    std::unique_ptr<WorkspaceBackend> m_backend;
    std::unique_ptr<WorkspaceRoot> m_root;
    std::unique_ptr<NativePlatformShell> m_platformShell;
    std::unique_ptr<ProjectLastOpenedStore> m_lastOpened;
    std::unique_ptr<ToolStatusCache> m_toolStatusCache;
    std::unique_ptr<GitlabPublicConfigLoader> m_gitlabConfig;
    std::unique_ptr<WorkspaceProjectBuilder> m_projectBuilder;
    // The Corvane editor extension in the editors found, and the version
    // checks of the extension and the cv CLI; the tool inspection uses them
    // unless its setup brings its own.
    std::shared_ptr<CorvaneExtensionService> m_extensionService;
    std::shared_ptr<VscodePluginVersionCheckService> m_extensionVersionCheck;
    std::shared_ptr<CvCliVersionCheckService> m_cvCliVersionCheck;
    std::unique_ptr<DeveloperTools> m_tools;

    // Launchers, Git, token and cloning.
    std::shared_ptr<core::SecureCredentialStore> m_credentials;
    std::unique_ptr<ShellScriptRunner> m_scriptRunner;
    std::unique_ptr<DeveloperInstalls> m_installs;
    std::unique_ptr<DefaultProjectTool> m_defaultTool;
    std::unique_ptr<ProjectLauncher> m_launcher;
    std::unique_ptr<GitCommands> m_gitCommands;
    std::unique_ptr<WorkspaceGitSetup> m_gitSetup;
    std::unique_ptr<WorkspaceGitGuard> m_gitGuard;
    std::unique_ptr<GitAccessToken> m_gitToken;
    std::unique_ptr<GitTokenInspector> m_gitTokenInspector;
    std::unique_ptr<GitIdentityConfigurator> m_gitIdentity;
    std::unique_ptr<ProjectCloner> m_cloner;
};

} // namespace corvane::workspace
