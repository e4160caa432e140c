#include "developer_tools.h"

#include "android_sdk_inspector.h"
#include "asdf_commands.h"
#include "asdf_tool_inspector.h"
#include "corvane_extension_inspector.h"
#include "cv_cli_inspector.h"
#include "cv_cli_probe.h"
#include "default_shell_startup_files.h"
#include "docker_inspector.h"
#include "generic_tool_inspector.h"
#include "install_prerequisites.h"
#include "managed_tool_versions.h"
#include "tool_catalogue.h"
#include "tool_check_run.h"
#include "tool_inspection.h"
#include "xcode_inspector.h"

#include "workspace/extension/cv_cli_update_check.h"
#include "workspace/extension/editor_extension_inspection.h"
#include "workspace/extension/extension_update_check.h"
#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"

namespace corvane::workspace {

namespace {

// What a setup without version checks or editor inspection gets (the tool
// tests): no newer version is ever published and no editor is found. The
// app's DeveloperWorkspaceService always hands in its own through
// ToolInspectionSetup.
class NoCvCliUpdate final : public CvCliUpdateCheck {
public:
    QCoro::Task<std::optional<CvCliVersionCheckResult>> checkForUpdate(std::optional<QString>) override
    {
        co_return std::nullopt;
    }
};

class NoExtensionUpdate final : public ExtensionUpdateCheck {
public:
    QCoro::Task<std::optional<VscodePluginVersionCheckResult>> checkForUpdate(std::optional<QString>) override
    {
        co_return std::nullopt;
    }
};

class NoEditors final : public EditorExtensionInspection {
public:
    QCoro::Task<> migrateLegacyCodeServerExtensionIfNeeded() override { co_return; }
    // The empty list sends CorvaneExtensionInspector into its "no editors" branch, which returns
    // before it asks for a version or an update.
    QCoro::Task<QList<EditorExtensionStatus>> inspectEditorExtensionStatuses() override
    {
        co_return QList<EditorExtensionStatus>();
    }
    QCoro::Task<std::optional<QString>> getHighestInstalledExtensionVersion() override { co_return std::nullopt; }
};

// A setup without a Git identity source: no identity configured.
QCoro::Task<GitIdentity> noGitIdentity()
{
    co_return GitIdentity();
}

// A coroutine of its own rather than a lambda body: its parameters live in the coroutine frame, so
// the list survives a suspension even if the calling lambda is gone. The inspection is still a
// reference and must outlive the task.
QCoro::Task<> finishToolCheck(const ToolInspection& inspection, QList<DeveloperToolStatus> tools)
{
    co_await inspection.gateAndPersist(std::move(tools));
}

// Gives back the object handed in, or a new Fallback when the pointer is null. The result is
// therefore not null, and the constructor can dereference it right away.
template <typename T, typename Fallback> std::shared_ptr<T> orElse(std::shared_ptr<T> given)
{
    return given ? std::move(given) : std::make_shared<Fallback>();
}

} // namespace

// The members are initialised in the order of their declaration in the class, not in the order
// written here. Several take a reference to an earlier one, for example the runner to the lookup
// and the cv probe to the runner and the start-up files, so moving a declaration can hand out a
// reference through a pointer that is not set yet. The context is not moved, because three
// initialisers read it.
DeveloperTools::DeveloperTools(ProcessContext context, ToolStatusCache& cache, ToolInspectionSetup setup)
    : m_cache(cache)
    , m_homebrew(context.paths())
    , m_lookup(std::make_unique<ExecutableLookup>(context))
    , m_runner(std::make_unique<CommandRunner>(*m_lookup, context))
    , m_startupFiles(std::make_unique<DefaultShellStartupFiles>(*m_lookup))
    , m_asdf(std::make_unique<AsdfCommands>(*m_lookup, m_homebrew))
    , m_cvCli(std::make_unique<CvCliProbe>(*m_runner, *m_startupFiles))
    , m_prerequisites(std::make_unique<InstallPrerequisites>(*m_lookup))
    , m_managedVersions(std::make_unique<ManagedToolVersions>(*m_runner, *m_asdf))
    , m_cvCliUpdates(orElse<CvCliUpdateCheck, NoCvCliUpdate>(std::move(setup.cvCliUpdates)))
    , m_extensionUpdates(orElse<ExtensionUpdateCheck, NoExtensionUpdate>(std::move(setup.extensionUpdates)))
    , m_editorExtensions(orElse<EditorExtensionInspection, NoEditors>(std::move(setup.editorExtensions)))
{
    // One lookup and one runner serve all the inspectors that probe, so they work from the same
    // process context.
    const ToolProbes probes { *m_lookup, *m_runner };
    m_genericInspector = std::make_unique<GenericToolInspector>(probes);
    // The source is a callable that may be empty; the fallback keeps the Git inspector from being
    // given an empty one.
    m_gitInspector = std::make_unique<GitToolInspector>(
        probes, setup.gitIdentity ? std::move(setup.gitIdentity) : GitIdentitySource(&noGitIdentity));
    m_asdfInspector = std::make_unique<AsdfToolInspector>(probes, *m_asdf, *m_startupFiles);
    m_cvInspector = std::make_unique<CvCliInspector>(probes, *m_cvCli, *m_cvCliUpdates);
    m_dockerInspector = std::make_unique<DockerInspector>(probes, setup.dockerDaemonLimit);
    m_xcodeInspector = std::make_unique<XcodeInspector>(probes);
    m_androidInspector = std::make_unique<AndroidSdkInspector>(probes);
    m_extensionInspector = std::make_unique<CorvaneExtensionInspector>(*m_editorExtensions, *m_extensionUpdates);
    // The catalogue needs all the inspectors and the inspection needs the catalogue, which fixes
    // the order of these last steps.
    m_catalogue = std::make_unique<ToolCatalogue>(
        ToolCatalogue::Inspectors { *m_lookup, *m_asdf, *m_genericInspector, *m_gitInspector, *m_asdfInspector,
            *m_cvInspector, *m_dockerInspector, *m_xcodeInspector, *m_androidInspector, *m_extensionInspector });
    m_inspection = std::make_unique<ToolInspection>(*m_catalogue, *m_prerequisites, m_cache, *m_gitInspector);
}

// Defined here because the header just declares the owned classes, and unique_ptr needs their full
// definitions to delete them. Members go in reverse order of declaration, so the inspection, the
// catalogue and the inspectors are gone before the lookup and runner.
DeveloperTools::~DeveloperTools() = default;

QList<ToolCheckEntry> DeveloperTools::entries(const std::optional<GitIdentity>& expectedGitIdentity) const
{
    return m_catalogue->entries(expectedGitIdentity);
}

QCoro::Task<std::optional<QString>> DeveloperTools::installedLocation(QString toolId) const
{
    // Docker and the Android SDK are answered by their inspectors, because a path found by the
    // lookup is not what decides their rows. Any other id, such as "cv", falls through to the
    // lookup.
    if (toolId == QLatin1String("docker"))
        co_return co_await m_dockerInspector->installedAt();
    if (toolId == QLatin1String("android-sdk"))
        co_return m_androidInspector->installedSdkHome();
    co_return co_await m_lookup->resolveToolPath(toolId);
}

ProgressStream<ToolCheckProgress> DeveloperTools::inspectToolsWithProgress(
    std::optional<GitIdentity> expectedGitIdentity) const
{
    // The callback captures the inspection itself, not this object or the local name, so it stays
    // valid after the return. The inspection belongs to this object, which must therefore live
    // until the run has finished its last step.
    const ToolInspection& inspection = *m_inspection;
    return ToolCheckRun::start(entries(expectedGitIdentity),
        [&inspection](QList<DeveloperToolStatus> tools) { return finishToolCheck(inspection, std::move(tools)); });
}

} // namespace corvane::workspace
