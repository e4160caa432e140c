/*
 * Builds the helper objects of the workspace and puts one class in front of them; many methods
 * just pass their arguments to one helper. Start-up, a change of the root and the snapshot load
 * have an order of their own. The root is kept in m_root and reaches the Git set-up through a
 * callback, so it has to be set before the hooks are configured or the guard starts.
 * loadSnapshot() starts the project builds, fetches the Git server settings and the tools
 * meanwhile, and joins both results. One tool status cache is shared by the inspection, the
 * installs and the default tool.
 */
#include "developer_workspace_service.h"

#include "native_platform_shell.h"
#include "project_last_opened_store.h"
#include "workspace_project_builder.h"
#include "workspace_root.h"

#include "core/qb_logger.h"
#include "workspace/backend/gitlab_public_config_loader.h"
#include "workspace/backend/workspace_backend.h"
#include "workspace/install/cv_cli_installation.h"
#include "workspace/install/developer_installs.h"
#include "workspace/install/tool_installer.h"
#include "workspace/install/tool_uninstaller.h"
#include "workspace/process/privileged_install_steps.h"
#include "workspace/tools/asdf_commands.h"
#include "workspace/tools/developer_tools.h"
#include "workspace/tools/git_tool_inspector.h"
#include "workspace/tools/install_prerequisites.h"
#include "workspace/tools/managed_tool_versions.h"
#include "workspace/tools/tool_inspection.h"
#include "workspace/tools/tool_status_cache.h"

#include "core/workspace_context_service.h"
#include "platform/plugins/preference_store.h"
#include "workspace/clone/project_cloner.h"
#include "workspace/extension/corvane_extension_setup.h"
#include "workspace/extension/cv_cli_version_check_service.h"
#include "workspace/extension/editor_trust_settings_service.h"
#include "workspace/extension/vscode_plugin_version_check_service.h"
#include "workspace/git/git_access_token.h"
#include "workspace/git/git_commands.h"
#include "workspace/git/git_identity_configurator.h"
#include "workspace/git/git_token_inspector.h"
#include "workspace/git/workspace_git_guard.h"
#include "workspace/git/workspace_git_setup.h"
#include "workspace/launch/default_project_tool.h"
#include "workspace/launch/project_launcher.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/shell_script_runner.h"

#include <QFileInfo>
#include <QSysInfo>

namespace corvane::workspace {

// An identity reader already present in the set-up is kept. The one added here captures this and
// ends in m_gitSetup, which is assigned only in the constructor body, so it must not be called
// while the members are still being initialized.
ToolInspectionSetup DeveloperWorkspaceService::withWorkspaceGitIdentity(ToolInspectionSetup tools)
{
    // The tool inspection reads the identity of the workspace Git
    // configuration, which the Git set-up (built after it) keeps.
    if (!tools.gitIdentity)
        tools.gitIdentity = [this]() { return loadGitIdentity(); };
    return tools;
}

// Fills only the gaps, so a set-up that brings its own services keeps them. It reads three members
// while m_tools is being initialized; they must be declared before m_tools in the class, because
// members are initialized in declaration order, whatever order the initializer list shows.
ToolInspectionSetup DeveloperWorkspaceService::withEditorExtension(ToolInspectionSetup tools) const
{
    if (!tools.editorExtensions)
        tools.editorExtensions = m_extensionService;
    if (!tools.extensionUpdates)
        tools.extensionUpdates = m_extensionVersionCheck;
    if (!tools.cvCliUpdates)
        tools.cvCliUpdates = m_cvCliVersionCheck;
    return tools;
}

ToolInstallSetup DeveloperWorkspaceService::withEditorExtensionInstalls(ToolInstallSetup installs,
    const ProcessContext& context, const std::function<CodeServerExtensionHost*()>& codeServerHost)
{
    if (!installs.extensions)
        installs.extensions = corvaneExtensionInstallations(context, codeServerHost);
    return installs;
}

// Later members are built from earlier ones: m_installs, for example, takes m_tools,
// m_scriptRunner and m_toolStatusCache. Their declaration order has to follow these dependencies.
// The process context and the code-server host are passed to several helpers and so are not moved,
// unlike the parts with a single user. The folder dialog is used only when the set-up brings no
// desktop shell.
DeveloperWorkspaceService::DeveloperWorkspaceService(Setup setup, QObject* parent)
    : QObject(parent)
    , m_preferences(*setup.preferences)
    , m_workspaceContext(setup.workspaceContext)
    , m_backend(std::move(setup.backend))
    , m_root(std::make_unique<WorkspaceRoot>(m_preferences))
    , m_platformShell(std::make_unique<NativePlatformShell>(setup.desktop
              ? std::move(setup.desktop)
              : std::shared_ptr<DesktopShell>(
                  DesktopShell::create(setup.processContext, std::move(setup.folderDialog)))))
    , m_lastOpened(std::make_unique<ProjectLastOpenedStore>(m_preferences))
    , m_toolStatusCache(std::make_unique<ToolStatusCache>(m_preferences))
    , m_gitlabConfig(std::make_unique<GitlabPublicConfigLoader>(*m_backend))
    , m_projectBuilder(std::make_unique<WorkspaceProjectBuilder>(*m_backend))
    , m_extensionService(
          std::make_shared<CorvaneExtensionService>(corvaneExtensionSetup(setup.processContext, setup.codeServerHost)))
    , m_extensionVersionCheck(std::make_shared<VscodePluginVersionCheckService>())
    , m_cvCliVersionCheck(std::make_shared<CvCliVersionCheckService>())
    , m_tools(std::make_unique<DeveloperTools>(setup.processContext, *m_toolStatusCache,
          withEditorExtension(withWorkspaceGitIdentity(std::move(setup.tools)))))
    , m_credentials(std::move(setup.credentials))
    , m_scriptRunner(std::make_unique<ShellScriptRunner>(setup.processContext, m_tools->homebrew()))
    , m_installs(
          std::make_unique<DeveloperInstalls>(setup.processContext, *m_tools, *m_scriptRunner, *m_toolStatusCache,
              withEditorExtensionInstalls(std::move(setup.installs), setup.processContext, setup.codeServerHost)))
{
    Q_ASSERT(setup.preferences && m_backend && m_credentials);

    // The editors trust the projects they open (EditorTrustSettingsService).
    // Their settings are written on a workspace machine only.
    core::WorkspaceContextService* context = m_workspaceContext;
    // Copies the context pointer instead of capturing this. The mode is looked up when the
    // callback runs, not at construction, and without a context service the computer counts as no
    // workspace machine.
    ProjectLauncher::EditorPreparation prepareEditor = [context](QString editor) {
        const bool onWorkspaceMachine = context && context->load().isWorkspace();
        return EditorTrustSettingsService::prepareEditorLaunch(std::move(editor), onWorkspaceMachine);
    };
    // The clone installs the cv CLI when it is missing, and the editor
    // extension into the editors found (its result lines are not examined).
    ProjectCloner::Neighbours cloneNeighbours {
        [this]() { return isWorkspaceRootICloudSynced(); },
        [this](LineCallback log, std::function<bool()> shouldCancel) {
            return m_installs->cvCli().ensureCvCliInstalled(std::move(log), std::move(shouldCancel));
        },
        [this](LineCallback onProgress) {
            return installExtensionWhileCloning(m_extensionService, std::move(onProgress));
        },
    };

    // The Git inspector and the tool status cache of the tool inspection.
    GitIdentityConfigurator::ToolStatusAccess toolStatuses {
        [this](GitIdentity expected) { return m_tools->gitInspector().inspect(std::move(expected)); },
        [this](QList<DeveloperToolStatus> tools) { return persistToolStatuses(std::move(tools)); },
    };

    // The order of the assignments below is a dependency order: the Git set-up needs the Git
    // commands, the guard and the token need both, and the identity configurator needs the token.
    // Moving one up would dereference a pointer that is not yet set.
    const ExecutableLookup& lookup = m_tools->lookup();
    m_defaultTool = std::make_unique<DefaultProjectTool>(m_preferences, lookup, *m_toolStatusCache);
    m_launcher = std::make_unique<ProjectLauncher>(lookup, m_platformShell->desktop(), std::move(prepareEditor));
    m_gitCommands = std::make_unique<GitCommands>(lookup);
    // The root is handed over as a callback because it is not known yet: initialize() loads the
    // stored one later, and setWorkspaceRoot() can change it at any time. A value copied here
    // would go stale.
    m_gitSetup = std::make_unique<WorkspaceGitSetup>(
        *m_gitCommands, setup.gitCredentialHelperPath, [this] { return workspaceRoot(); });
    // Repositories lie in root/<project>/<repository> on a workspace machine,
    // one level deeper (below the organization) on a developer's computer.
    m_gitGuard = std::make_unique<WorkspaceGitGuard>(
        *m_gitCommands, *m_gitSetup, [this] { return m_gitlabConfig->knownWebOrigin(); },
        [this] { return isWorkspaceRuntimeMode() ? 2 : 3; });
    m_gitToken = std::make_unique<GitAccessToken>(*m_gitCommands, *m_gitSetup, *m_gitlabConfig, *m_backend,
        *m_credentials, [] { return QSysInfo::machineHostName(); });
    m_gitTokenInspector = std::make_unique<GitTokenInspector>(*m_gitlabConfig);
    m_gitIdentity = std::make_unique<GitIdentityConfigurator>(
        *m_gitCommands, *m_gitSetup, *m_gitToken, *m_gitlabConfig, std::move(toolStatuses));
    m_cloner = std::make_unique<ProjectCloner>(
        *m_backend, lookup, *m_gitlabConfig, *m_gitSetup, *m_scriptRunner, std::move(cloneNeighbours));
}

// Defined where the helper headers are included, because destroying an object through
// std::unique_ptr needs its complete type.
DeveloperWorkspaceService::~DeveloperWorkspaceService() = default;

QCoro::Task<> DeveloperWorkspaceService::initialize()
{
    // Both stored values are read before the first suspension. The root has to be in place before
    // the Git steps below, which ask for it through workspaceRoot().
    m_defaultTool->loadStored();
    m_root->loadStored();
    co_await m_defaultTool->reconcileWithInstalled();
    // Start-up only brings an existing workspace Git configuration up to date; where the file does
    // not exist, the hooks are left for a later set-up, such as the one in setWorkspaceRoot().
    if (QFileInfo::exists(m_gitSetup->paths().configPath())) {
        // A Git configuration the app cannot update (an unreadable
        // ~/.gitconfig, a failing git) must not keep the app from starting:
        // the next Git set-up reports it to the user.
        std::exception_ptr failure;
        try {
            co_await m_gitSetup->ensureWorkspaceGitHooksConfigured();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            core::QbLogger::error(
                QStringLiteral("[DeveloperWorkspace] Workspace Git hooks could not be configured at start-up"),
                failure);
    }
    // Runs whether the hooks were configured, skipped or failed.
    m_gitGuard->start();
}

QCoro::Task<> DeveloperWorkspaceService::ensureWorkspaceDefaults()
{
    const bool workspaceRuntime = co_await isWorkspaceRuntime();
    // The mode goes into m_root first, because the guard's callbacks depend on it:
    // isWorkspaceRuntimeMode() gives it a repository depth of 2 on a workspace machine and 3
    // elsewhere.
    m_root->applyRuntimeMode(workspaceRuntime);
    // The workspace machine's root, and its layout.
    if (workspaceRuntime)
        m_gitGuard->start();
}

QCoro::Task<bool> DeveloperWorkspaceService::isWorkspaceRuntime()
{
    // Asks the context service anew on each call, and a missing service means false.
    // isWorkspaceRuntimeMode() instead reads the mode held by m_root, which
    // ensureWorkspaceDefaults() passes on from here.
    const bool workspace = m_workspaceContext && m_workspaceContext->load().isWorkspace();
    co_return workspace;
}

const std::optional<QString>& DeveloperWorkspaceService::defaultProjectToolExecutable() const
{
    return m_defaultTool->stored();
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
    // An empty path and the suggested root skip the cloud check. Another path that turns out to be
    // synced ends the call with false before the root, the hooks or the guard are touched.
    if (!trimmed.isEmpty() && trimmed != WorkspaceRoot::suggested()) {
        const bool cloudSynced = co_await m_platformShell->isCloudSyncedPath(trimmed);
        if (cloudSynced)
            co_return false;
    }
    m_root->choose(trimmed);
    // Has to follow choose(), since the Git set-up reads the root through its callback. Unlike in
    // initialize(), a failure here reaches the caller; the new root is then already chosen and the
    // guard has not been started again.
    co_await m_gitSetup->ensureWorkspaceGitHooksConfigured();
    m_gitGuard->start();
    co_return true;
}

// Tests the root now in use, while setWorkspaceRoot() tests a path before it is chosen. The cloner
// also calls this, through the callback set up in the constructor.
QCoro::Task<bool> DeveloperWorkspaceService::isWorkspaceRootICloudSynced()
{
    co_return co_await m_platformShell->isCloudSyncedPath(workspaceRoot());
}

QCoro::Task<DeveloperWorkspaceSnapshot> DeveloperWorkspaceService::loadSnapshot(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> userProjects,
    SnapshotOptions options)
{
    // Read once and used for both the project paths and the finished snapshot, so the two agree
    // even if the root is changed while this coroutine is suspended.
    const QString root = workspaceRoot();
    // The projects need neither the Git server settings nor the tools: their
    // reads go out at once, beside the settings request and the tool probes,
    // instead of waiting for both.
    QCoro::Task<QList<WorkspaceProject>> projects
        = buildSnapshotProjects(std::move(organization), std::move(userProjects), root);
    QList<DeveloperToolStatus> tools;
    std::exception_ptr toolsFailure;
    try {
        // The exception is kept instead of leaving at once, because the project task is already
        // running and still has to be awaited below.
        tools = co_await loadSnapshotToolsAfterGitServerSettings(std::move(options));
    } catch (...) {
        toolsFailure = std::current_exception();
    }
    // The builds run to their end whatever the tools did, so that none is
    // left running when the load ends.
    QList<WorkspaceProject> built;
    std::exception_ptr projectsFailure;
    try {
        // QCoro tasks start when they are called, so this collects work already in progress. If
        // the builds ended during the tool step, their result or exception is simply picked up
        // here.
        built = co_await std::move(projects);
    } catch (...) {
        projectsFailure = std::current_exception();
    }
    // When both parts failed, the caller gets the tool error and the project error is dropped.
    if (toolsFailure)
        std::rethrow_exception(toolsFailure);
    if (projectsFailure)
        std::rethrow_exception(projectsFailure);
    co_return DeveloperWorkspaceSnapshot(root, std::move(tools), std::move(built));
}

QCoro::Task<QList<DeveloperToolStatus>> DeveloperWorkspaceService::loadSnapshotToolsAfterGitServerSettings(
    SnapshotOptions options)
{
    // A fresh inspection checks the Git token against the Git server.
    co_await ensureGitlabPublicConfigLoaded();
    // The callee takes the options by reference. They are a by-value parameter of this coroutine,
    // so they live in its frame and stay valid across the suspensions of the awaited call. The
    // settings above are awaited even when the tools then come from an earlier snapshot or the
    // cache.
    co_return co_await loadSnapshotTools(options);
}

QCoro::Task<QList<WorkspaceProject>> DeveloperWorkspaceService::buildSnapshotProjects(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> userProjects, QString root)
{
    QStringList ids;
    // The ids are collected first because the project list itself is moved into the builder at the
    // end.
    for (const session::UserProject& project : userProjects)
        ids.append(project.id);
    QHash<QString, QDateTime> lastOpened = co_await loadProjectLastOpenedMap(ids);

    // The slug is part of the placement of the projects. Without an organization, or with a slug
    // of blanks, the result is an empty list and not an error.
    const QString slug = organization ? organization->slug.trimmed() : QString();
    if (slug.isEmpty())
        co_return QList<WorkspaceProject>();
    const WorkspaceProjectBuilder::Placement placement { root, slug, isWorkspaceRuntimeMode() };
    co_return co_await m_projectBuilder->buildAll(placement, std::move(userProjects), std::move(lastOpened));
}

QCoro::Task<QList<DeveloperToolStatus>> DeveloperWorkspaceService::loadSnapshotTools(const SnapshotOptions& options)
{
    // Three sources are tried in order: the snapshot given in the options, the stored statuses, a
    // fresh inspection. The first two hold older results, so the prerequisites are applied to them
    // again here.
    const InstallPrerequisites& gate = m_tools->prerequisites();
    // Comes before the runtime check, so statuses are reused on a workspace machine as well.
    if (options.reuseToolsFrom)
        co_return co_await gate.apply(options.reuseToolsFrom->tools());
    const bool workspaceRuntime = co_await isWorkspaceRuntime();
    if (!workspaceRuntime) {
        std::optional<QList<DeveloperToolStatus>> cached = m_toolStatusCache->load();
        // An empty stored list is still a hit; only a missing one leads on to the inspection.
        if (cached)
            co_return co_await gate.apply(std::move(*cached));
    }
    // A workspace machine skips the cache and arrives here unless a snapshot was given. The
    // expected Git identity matters on this path alone; the two above do not look at it.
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
    // Returns at once with what the loader holds. Await ensureGitlabPublicConfigLoaded() first
    // when the loaded settings are needed.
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
    // Makes this function a coroutine although nothing in it suspends. As QCoro tasks start
    // eagerly, persist() has already run when the caller receives the task.
    co_return;
}

std::optional<QDateTime> DeveloperWorkspaceService::toolStatusCacheSavedAt() const
{
    return m_toolStatusCache->savedAt();
}

// The snapshot is taken by value and handed on, so the caller's own copy stays as it was and the
// returned one has to replace it. The three refresh methods below work the same way.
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
    // Only the id is known here. The session is returned directly, not wrapped in a task, so a
    // lambda around this call fits ToolInstallTask::Runner.
    return m_installs->installer().installTool(toolId);
}

ToolInstallSession DeveloperWorkspaceService::installTool(const DeveloperToolStatus& shown)
{
    // Passes the status along with its id, so the installer also gets the state the caller had in
    // hand.
    return m_installs->installer().installTool(shown.executable(), shown);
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
    // Takes the list over and gives one back; the caller has to continue with the returned list.
    co_return co_await m_installs->cvCli().autoInstallCvCliIfNeeded(std::move(tools));
}

QCoro::Task<bool> DeveloperWorkspaceService::openManualHomebrewInstallTerminal()
{
    co_return co_await m_installs->privilegedSteps().openManualHomebrewInstallTerminal();
}

// ---- Launchers, Git, token and cloning: forwarded to their classes ----------

QCoro::Task<QList<ProjectLaunchToolOption>> DeveloperWorkspaceService::installedProjectLaunchTools()
{
    co_return co_await m_defaultTool->installedProjectLaunchTools();
}

ProjectLaunchToolOption DeveloperWorkspaceService::defaultProjectToolOption() const
{
    return m_defaultTool->defaultProjectToolOption();
}

QCoro::Task<> DeveloperWorkspaceService::reconcileDefaultProjectToolWithInstalled()
{
    // The same step that initialize() runs at start-up, for use after the set of installed tools
    // has changed.
    co_await m_defaultTool->reconcileWithInstalled();
}

QCoro::Task<> DeveloperWorkspaceService::setDefaultProjectToolExecutable(QString toolId)
{
    co_await m_defaultTool->setDefault(std::move(toolId));
}

QCoro::Task<bool> DeveloperWorkspaceService::launchToolForProject(QString toolId, QString projectPath)
{
    co_return co_await m_launcher->launchToolForProject(std::move(toolId), std::move(projectPath));
}

QCoro::Task<> DeveloperWorkspaceService::markProjectOpened(QString projectId)
{
    // Writes to the store that loadProjectLastOpenedMap() reads, so the new time appears with the
    // next snapshot load; a snapshot already loaded keeps the old one.
    m_lastOpened->markOpened(projectId, QDateTime::currentDateTime());
    co_return;
}

QCoro::Task<bool> DeveloperWorkspaceService::openProjectFolderInTerminal(QString path)
{
    // A plain return passes the helper's own task on, so this function is not a coroutine itself.
    // Adding a co_await here would mean changing the return to co_return.
    return m_platformShell->openPathInTerminal(std::move(path));
}

QCoro::Task<bool> DeveloperWorkspaceService::openProjectFolderInFileManager(QString path)
{
    return m_platformShell->openPathInFileManager(std::move(path), false);
}

QCoro::Task<bool> DeveloperWorkspaceService::revealPathInFileManager(QString path)
{
    return m_platformShell->revealPathInFileManager(std::move(path));
}

QCoro::Task<> DeveloperWorkspaceService::ensureWorkspaceGitHooksConfigured()
{
    // Lets a failure through to the caller, whereas initialize() logs it and goes on.
    co_await m_gitSetup->ensureWorkspaceGitHooksConfigured();
}

QCoro::Task<GitIdentity> DeveloperWorkspaceService::loadGitIdentity()
{
    // Also serves the tool inspection, which calls it through the reader from
    // withWorkspaceGitIdentity() when the set-up brought none.
    co_return co_await m_gitSetup->loadGitIdentity();
}

ToolInstallSession DeveloperWorkspaceService::configureGitIdentitySession(
    QString email, QString credentialUsername, QString name)
{
    // The configurator was given callbacks for the Git inspector and persistToolStatuses(), so it
    // can check Git and store statuses without knowing this class.
    return m_gitIdentity->configureGitIdentitySession(std::move(email), std::move(credentialUsername), std::move(name));
}

QCoro::Task<QList<DeveloperToolStatus>> DeveloperWorkspaceService::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, QList<DeveloperToolStatus> tools)
{
    co_return co_await m_gitIdentity->autoConfigureGitIfNeeded(
        std::move(email), std::move(credentialUsername), std::move(name), std::move(tools));
}

QCoro::Task<> DeveloperWorkspaceService::storeGitAccessTokenLocally(QString token, QString username)
{
    co_await m_gitToken->storeGitAccessTokenLocally(std::move(token), std::move(username));
}

QCoro::Task<std::optional<QString>> DeveloperWorkspaceService::loadLocalGitAccessToken()
{
    co_return co_await m_gitToken->loadLocalGitAccessToken();
}

QCoro::Task<bool> DeveloperWorkspaceService::hasLocalGitAccessToken()
{
    co_return co_await m_gitToken->hasLocalGitAccessToken();
}

QCoro::Task<std::optional<QString>> DeveloperWorkspaceService::resolveGitAccessTokenForOperations(QString username)
{
    co_return co_await m_gitToken->resolveGitAccessTokenForOperations(std::move(username));
}

QCoro::Task<NativeAppGitTokenResult> DeveloperWorkspaceService::ensureNativeAppGitToken()
{
    co_return co_await m_gitToken->ensureNativeAppGitToken();
}

QCoro::Task<GitConnectionStatus> DeveloperWorkspaceService::inspectGitToken(QString token)
{
    // Examines the token passed in, not the stored one: the inspector is built from the Git server
    // settings alone and has no link to m_gitToken.
    co_return co_await m_gitTokenInspector->inspectGitToken(std::move(token));
}

QCoro::Task<GitlabCliConnectionStatus> DeveloperWorkspaceService::inspectGitlabCliConnection(QString token)
{
    co_return co_await m_gitTokenInspector->inspectGitlabCliConnection(std::move(token));
}

ToolInstallSession DeveloperWorkspaceService::cloneProjectGroup(
    WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations)
{
    // The cloner calls back into this object for the cloud check, the cv CLI and the editor
    // extension. Those callbacks capture this, so the service has to outlive a clone session that
    // may still use them.
    return m_cloner->cloneProjectGroup(std::move(project), std::move(gitToken), localizations);
}

} // namespace corvane::workspace

#include "moc_developer_workspace_service.cpp"
