#include "developer_workspace_service.h"

#include "gitlab_public_config_loader.h"
#include "mac_os_icloud_path.h"
#include "native_platform_shell.h"
#include "project_last_opened_store.h"
#include "tool_status_cache.h"
#include "workspace_backend.h"
#include "workspace_project_builder.h"
#include "workspace_root.h"

#include "workspace/install/cv_cli_installation.h"
#include "workspace/install/developer_installs.h"
#include "workspace/install/tool_installer.h"
#include "workspace/install/tool_uninstaller.h"
#include "workspace/process/privileged_install_steps.h"
#include "workspace/tools/asdf_commands.h"
#include "workspace/tools/developer_tools.h"
#include "workspace/tools/install_prerequisites.h"
#include "workspace/tools/managed_tool_versions.h"
#include "workspace/tools/tool_inspection.h"

#include "core/workspace_context_service.h"
#include "platform/plugins/preference_store.h"

namespace corvane::workspace {

namespace {

const QString defaultProjectToolKey = QStringLiteral("corvane_default_project_tool");

} // namespace

DeveloperWorkspaceService::DeveloperWorkspaceService(Setup setup, QObject* parent)
    : QObject(parent)
    , m_preferences(*setup.preferences)
    , m_workspaceContext(setup.workspaceContext)
    , m_backend(std::move(setup.backend))
    , m_root(std::make_unique<WorkspaceRoot>(m_preferences))
    , m_iCloudPath(std::make_unique<MacOsICloudPath>(setup.processContext))
    , m_platformShell(std::make_unique<NativePlatformShell>(setup.processContext))
    , m_lastOpened(std::make_unique<ProjectLastOpenedStore>(m_preferences))
    , m_toolStatusCache(std::make_unique<ToolStatusCache>(m_preferences))
    , m_gitlabConfig(std::make_unique<GitlabPublicConfigLoader>(*m_backend))
    , m_projectBuilder(std::make_unique<WorkspaceProjectBuilder>(*m_backend))
    // Without a Git identity source the tools read the workspace identity as
    // empty; the workspace Git set-up hands in its loadGitIdentity here.
    , m_tools(std::make_unique<DeveloperTools>(setup.processContext, *m_toolStatusCache, std::move(setup.tools)))
    , m_installs(std::make_unique<DeveloperInstalls>(
          setup.processContext, *m_tools, *m_toolStatusCache, std::move(setup.installs)))
{
    Q_ASSERT(setup.preferences && m_backend);
}

DeveloperWorkspaceService::~DeveloperWorkspaceService() = default;

QCoro::Task<> DeveloperWorkspaceService::initialize()
{
    m_defaultProjectToolExecutable = m_preferences.value(defaultProjectToolKey);
    m_root->loadStored();
    // The reconciliation of the default launcher with the installed tools and
    // the workspace Git hooks join here with the launcher and Git set-up.
    co_return;
}

QCoro::Task<> DeveloperWorkspaceService::ensureWorkspaceDefaults()
{
    const bool workspaceRuntime = co_await isWorkspaceRuntime();
    m_root->applyRuntimeMode(workspaceRuntime);
}

QCoro::Task<bool> DeveloperWorkspaceService::isWorkspaceRuntime()
{
    const bool workspace = m_workspaceContext && m_workspaceContext->load().isWorkspace();
    co_return workspace;
}

QString DeveloperWorkspaceService::workspaceRoot() const
{
    return m_root->current();
}

QString DeveloperWorkspaceService::suggestedWorkspaceRoot() const
{
    return WorkspaceRoot::suggested();
}

QString DeveloperWorkspaceService::workspaceModeSuggestedRoot() const
{
    return WorkspaceRoot::workspaceModeSuggested();
}

bool DeveloperWorkspaceService::isWorkspaceRuntimeMode() const
{
    return m_root->isWorkspaceRuntimeMode();
}

QCoro::Task<bool> DeveloperWorkspaceService::setWorkspaceRoot(QString path)
{
    const QString trimmed = path.trimmed();
    if (!trimmed.isEmpty() && trimmed != WorkspaceRoot::suggested()) {
        const bool cloudSynced = co_await m_iCloudPath->isICloudSyncedPath(trimmed);
        if (cloudSynced)
            co_return false;
    }
    m_root->choose(trimmed);
    // The workspace Git hooks follow the new root once Git set-up is here.
    co_return true;
}

QCoro::Task<bool> DeveloperWorkspaceService::isWorkspaceRootICloudSynced()
{
    co_return co_await m_iCloudPath->isICloudSyncedPath(workspaceRoot());
}

QCoro::Task<DeveloperWorkspaceSnapshot> DeveloperWorkspaceService::loadSnapshot(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> userProjects,
    SnapshotOptions options)
{
    co_await ensureGitlabPublicConfigLoaded();
    const QString root = workspaceRoot();
    QList<DeveloperToolStatus> tools = co_await loadSnapshotTools(options);

    QStringList ids;
    for (const session::UserProject& project : userProjects)
        ids.append(project.id);
    QHash<QString, QDateTime> lastOpened = co_await loadProjectLastOpenedMap(ids);

    const QString slug = organization ? organization->slug.trimmed() : QString();
    QList<WorkspaceProject> projects;
    if (!slug.isEmpty()) {
        const WorkspaceProjectBuilder::Placement placement { root, slug, isWorkspaceRuntimeMode() };
        projects = co_await m_projectBuilder->buildAll(placement, std::move(userProjects), std::move(lastOpened));
    }
    co_return DeveloperWorkspaceSnapshot(root, std::move(tools), std::move(projects));
}

QCoro::Task<QList<DeveloperToolStatus>> DeveloperWorkspaceService::loadSnapshotTools(const SnapshotOptions& options)
{
    const InstallPrerequisites& gate = m_tools->prerequisites();
    if (options.reuseToolsFrom)
        co_return co_await gate.apply(options.reuseToolsFrom->tools());
    const bool workspaceRuntime = co_await isWorkspaceRuntime();
    if (!workspaceRuntime) {
        std::optional<QList<DeveloperToolStatus>> cached = m_toolStatusCache->load();
        if (cached)
            co_return co_await gate.apply(std::move(*cached));
    }
    co_return co_await m_tools->inspection().inspectTools(options.expectedGitIdentity);
}

QCoro::Task<QHash<QString, QDateTime>> DeveloperWorkspaceService::loadProjectLastOpenedMap(QStringList projectIds)
{
    co_return m_lastOpened->load(projectIds);
}

QCoro::Task<GitlabPublicConfig> DeveloperWorkspaceService::ensureGitlabPublicConfigLoaded()
{
    co_return co_await m_gitlabConfig->ensureLoaded();
}

GitlabPublicConfig DeveloperWorkspaceService::gitlabPublicConfig() const
{
    return m_gitlabConfig->current();
}

void DeveloperWorkspaceService::setGitlabConfigTimeLimitForTesting(std::chrono::milliseconds limit)
{
    m_gitlabConfig->setTimeLimit(limit);
}

QCoro::Task<std::optional<QList<DeveloperToolStatus>>> DeveloperWorkspaceService::loadPersistedToolStatuses()
{
    co_return m_toolStatusCache->load();
}

QCoro::Task<bool> DeveloperWorkspaceService::hasPersistedToolStatuses()
{
    co_return m_toolStatusCache->load().has_value();
}

QCoro::Task<> DeveloperWorkspaceService::persistToolStatuses(QList<DeveloperToolStatus> tools)
{
    m_toolStatusCache->persist(tools);
    co_return;
}

std::optional<QDateTime> DeveloperWorkspaceService::toolStatusCacheSavedAt() const
{
    return m_toolStatusCache->savedAt();
}

QCoro::Task<DeveloperWorkspaceSnapshot> DeveloperWorkspaceService::refreshToolStatuses(
    DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity)
{
    co_return co_await m_tools->inspection().refreshToolStatuses(std::move(snapshot), std::move(expectedGitIdentity));
}

QCoro::Task<DeveloperWorkspaceSnapshot> DeveloperWorkspaceService::refreshSingleToolStatus(
    DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity)
{
    co_return co_await m_tools->inspection().refreshSingleToolStatus(
        std::move(snapshot), std::move(executable), std::move(expectedGitIdentity));
}

QCoro::Task<DeveloperWorkspaceSnapshot> DeveloperWorkspaceService::refreshRelatedToolStatuses(
    DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity)
{
    co_return co_await m_tools->inspection().refreshRelatedToolStatuses(
        std::move(snapshot), std::move(executable), std::move(expectedGitIdentity));
}

QCoro::Task<DeveloperWorkspaceSnapshot> DeveloperWorkspaceService::refreshGitToolStatus(
    DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity)
{
    co_return co_await m_tools->inspection().refreshGitToolStatus(std::move(snapshot), std::move(expectedGitIdentity));
}

ProgressStream<ToolCheckProgress> DeveloperWorkspaceService::inspectToolsWithProgress(
    std::optional<GitIdentity> expectedGitIdentity)
{
    return m_tools->inspectToolsWithProgress(std::move(expectedGitIdentity));
}

QCoro::Task<QStringList> DeveloperWorkspaceService::loadManagedToolVersions(DeveloperToolStatus tool)
{
    co_return co_await m_tools->managedToolVersions().load(std::move(tool));
}

QCoro::Task<QStringList> DeveloperWorkspaceService::loadAsdfPluginVersions(QString plugin)
{
    co_return co_await m_tools->asdf().loadAsdfPluginVersions(std::move(plugin));
}

ToolInstallSession DeveloperWorkspaceService::installTool(const QString& toolId)
{
    return m_installs->installer().installTool(toolId);
}

ToolInstallSession DeveloperWorkspaceService::installCorvaneExtension(bool forceReinstall)
{
    return m_installs->installer().installCorvaneExtension(forceReinstall);
}

QCoro::Task<bool> DeveloperWorkspaceService::revealDockerDesktopOnWindows()
{
    co_return co_await m_installs->installer().revealDockerDesktopOnWindows();
}

bool DeveloperWorkspaceService::supportsToolUninstall(const QString& toolId) const
{
    return m_installs->uninstaller().supportsToolUninstall(toolId);
}

ToolInstallSession DeveloperWorkspaceService::uninstallTool(const QString& toolId)
{
    return m_installs->uninstaller().uninstallTool(toolId);
}

ToolInstallSession DeveloperWorkspaceService::uninstallCorvaneExtension()
{
    return m_installs->uninstaller().uninstallCorvaneExtension();
}

QCoro::Task<QList<DeveloperToolStatus>> DeveloperWorkspaceService::autoInstallCvCliIfNeeded(
    QList<DeveloperToolStatus> tools)
{
    co_return co_await m_installs->cvCli().autoInstallCvCliIfNeeded(std::move(tools));
}

QCoro::Task<bool> DeveloperWorkspaceService::openManualHomebrewInstallTerminal()
{
    co_return co_await m_installs->privilegedSteps().openManualHomebrewInstallTerminal();
}

} // namespace corvane::workspace
