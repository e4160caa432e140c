#pragma once

#include "clone_folder_locks.h"

#include "workspace/models/workspace_project.h"
#include "workspace/process/process_callbacks.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::workspace {

class ExecutableLookup;
class GitlabPublicConfigLoader;
class ShellScriptRunner;
class WorkspaceBackend;
class WorkspaceGitSetup;

// Brings all repositories of one project onto this computer as a progress
// session with steps: loads the repository list, clones missing repositories
// and updates existing ones with the clone script, makes sure of the cv CLI
// and the workspace Git hooks, links the project's local configuration and
// installs the editor extension. The main window and the workspace agent
// start it after resolving the Git token.
class ProjectCloner final {
public:
    // What the clone needs of its neighbours in the workspace.
    struct Neighbours {
        // Whether the workspace root lies in the cloud-synced folder.
        std::function<QCoro::Task<bool>()> isWorkspaceRootICloudSynced;
        // Installs the cv CLI when it does not answer; the log gets its
        // lines, shouldCancel is asked once per event. True when the cv CLI
        // answers at the end.
        std::function<QCoro::Task<bool>(LineCallback log, std::function<bool()> shouldCancel)> ensureCvCliInstalled;
        // Installs the editor extension into the editors found, reporting
        // each progress text.
        std::function<QCoro::Task<>(LineCallback onProgress)> installExtensionInAvailableEditors;
    };

    // Everything must outlive the cloner and its sessions.
    ProjectCloner(WorkspaceBackend& backend, const ExecutableLookup& lookup, GitlabPublicConfigLoader& gitlabConfig,
        const WorkspaceGitSetup& gitSetup, const ShellScriptRunner& runner, Neighbours neighbours);
    Q_DISABLE_COPY_MOVE(ProjectCloner)

    // Returns at once; the session's cancel stops the running script with
    // everything it started (git included; git removes a clone it has not
    // finished), and once that has ended the folders the script may have
    // made that are empty go again, deepest first (the project folder's
    // missing parents, the project folder, the missing folders on each
    // repository's path); a folder that holds anything stays with it, and
    // so does what was there before. The session ends after that. The
    // messages come from the given table's language.
    ToolInstallSession cloneProjectGroup(
        WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations);

private:
    struct Run;
    QCoro::Task<> runSession(ToolInstallReporter reporter, std::shared_ptr<Run> run);
    QCoro::Task<> runSteps(ToolInstallReporter reporter, std::shared_ptr<Run> run);
    QCoro::Task<bool> runCloneScript(ToolInstallReporter reporter, std::shared_ptr<Run> run);

    WorkspaceBackend& m_backend;
    const ExecutableLookup& m_lookup;
    GitlabPublicConfigLoader& m_gitlabConfig;
    const WorkspaceGitSetup& m_gitSetup;
    const ShellScriptRunner& m_runner;
    Neighbours m_neighbours;
    // One clone script at a time per project folder and what lies inside it.
    CloneFolderLocks m_folderLocks;
};

} // namespace corvane::workspace
