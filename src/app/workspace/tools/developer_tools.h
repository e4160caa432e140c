#pragma once

#include "tool_check_entry.h"
#include "tool_inspection_setup.h"

#include "workspace/models/git_identity.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/process_context.h"
#include "workspace/progress/progress_stream.h"
#include "workspace/progress/tool_check_progress.h"

#include <QList>

#include <memory>
#include <optional>

namespace corvane::workspace {

class AndroidSdkInspector;
class AsdfCommands;
class AsdfToolInspector;
class CommandRunner;
class CorvaneExtensionInspector;
class CvCliInspector;
class CvCliProbe;
class DefaultShellStartupFiles;
class DockerInspector;
class ExecutableLookup;
class GenericToolInspector;
class InstallPrerequisites;
class ManagedToolVersions;
class ToolCatalogue;
class ToolInspection;
class ToolStatusCache;
class XcodeInspector;

// The developer tools of this computer: one executable lookup and probe
// runner, the asdf and cv CLI probes, the install gate, the inspectors, the
// catalogue and the inspection that keeps the tool status cache. The
// workspace service owns one and hands its parts to whoever needs them.
class DeveloperTools final {
public:
    // The cache must outlive this object.
    DeveloperTools(ProcessContext context, ToolStatusCache& cache, ToolInspectionSetup setup);
    ~DeveloperTools();
    Q_DISABLE_COPY_MOVE(DeveloperTools)

    const ExecutableLookup& lookup() const { return *m_lookup; }
    const CommandRunner& runner() const { return *m_runner; }
    const HomebrewShell& homebrew() const { return m_homebrew; }
    const AsdfCommands& asdf() const { return *m_asdf; }
    const CvCliProbe& cvCli() const { return *m_cvCli; }
    const DefaultShellStartupFiles& shellStartupFiles() const { return *m_startupFiles; }
    const InstallPrerequisites& prerequisites() const { return *m_prerequisites; }
    const ManagedToolVersions& managedToolVersions() const { return *m_managedVersions; }
    const CvCliInspector& cvCliInspector() const { return *m_cvInspector; }
    const GitToolInspector& gitInspector() const { return *m_gitInspector; }
    const ToolInspection& inspection() const { return *m_inspection; }

    QList<ToolCheckEntry> entries(const std::optional<GitIdentity>& expectedGitIdentity) const;
    // Where a tool is while its row counts it installed, by the row's own
    // test (Docker: its inspector; the Android SDK: its SDK home; any other
    // tool: the lookup's path); none when the row reads "not installed".
    QCoro::Task<std::optional<QString>> installedLocation(QString toolId) const;
    // The first-run tool check: starts at once; at the end the tools are
    // gated and persisted before the done event.
    ProgressStream<ToolCheckProgress> inspectToolsWithProgress(std::optional<GitIdentity> expectedGitIdentity) const;

private:
    ToolStatusCache& m_cache;
    HomebrewShell m_homebrew;
    std::unique_ptr<ExecutableLookup> m_lookup;
    std::unique_ptr<CommandRunner> m_runner;
    std::unique_ptr<DefaultShellStartupFiles> m_startupFiles;
    std::unique_ptr<AsdfCommands> m_asdf;
    std::unique_ptr<CvCliProbe> m_cvCli;
    std::unique_ptr<InstallPrerequisites> m_prerequisites;
    std::unique_ptr<ManagedToolVersions> m_managedVersions;
    std::shared_ptr<CvCliUpdateCheck> m_cvCliUpdates;
    std::shared_ptr<ExtensionUpdateCheck> m_extensionUpdates;
    std::shared_ptr<EditorExtensionInspection> m_editorExtensions;
    std::unique_ptr<GenericToolInspector> m_genericInspector;
    std::unique_ptr<GitToolInspector> m_gitInspector;
    std::unique_ptr<AsdfToolInspector> m_asdfInspector;
    std::unique_ptr<CvCliInspector> m_cvInspector;
    std::unique_ptr<DockerInspector> m_dockerInspector;
    std::unique_ptr<XcodeInspector> m_xcodeInspector;
    std::unique_ptr<AndroidSdkInspector> m_androidInspector;
    std::unique_ptr<CorvaneExtensionInspector> m_extensionInspector;
    std::unique_ptr<ToolCatalogue> m_catalogue;
    std::unique_ptr<ToolInspection> m_inspection;
};

} // namespace corvane::workspace
