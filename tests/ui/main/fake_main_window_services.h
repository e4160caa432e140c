#pragma once

#include "fakes/http/answer_gate.h"

#include "ui/main/main_window_services.h"
#include "ui/main/registry_main_window_services.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

namespace corvane::testing {

// The main window's services for tests: snapshots built from the session's
// organization and projects (root "/work", each project at
// "/work/<organization slug>/<project slug>"), and a record of every call.
// A gate holds loads back until the test opens it.
class FakeMainWindowServices final : public ui::MainWindowServices {
public:
    QCoro::Task<bool> hasPersistedToolStatuses() override;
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
    std::optional<QDateTime> toolStatusSavedAt() override { return savedAt; }
    // The tool actions' jobs and probes go, as in the app, to the workspace
    // service of the registry (the test's, on fake tools).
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
    bool remoteDevelopmentUsesCloud() override { return cloud; }

    // Projects: answers from the members below; each call is recorded
    // ("launch cursor /work/alpha/alpha-one", "opened p-a1", "terminal
    // <path>", "finder <path>", "clone p-a1 <token>"). A clone session ends
    // with cloneSucceeds.
    workspace::ProjectLaunchToolOption defaultProjectToolOption() override { return defaultTool; }
    QCoro::Task<bool> launchToolForProject(QString toolId, QString projectPath) override;
    QCoro::Task<> markProjectOpened(QString projectId) override;
    workspace::GitlabPublicConfig gitlabPublicConfig() override;
    QCoro::Task<bool> isWorkspaceRootICloudSynced() override;
    QCoro::Task<std::optional<QString>> resolveGitAccessTokenForOperations(QString username) override;
    workspace::ToolInstallSession cloneProjectGroup(
        workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations) override;
    QCoro::Task<bool> openPathInTerminal(QString path) override;
    QCoro::Task<bool> openPathInFileManager(QString path) override;

    static workspace::DeveloperToolStatus tool(const QString& executable, bool installed = true);

    // Answers.
    bool persisted = true;
    bool cloud = false;
    ToolList freshTools { tool(QStringLiteral("git")), tool(QStringLiteral("brew")) };
    // Loads (and tool refreshes) fail with this message while it is set.
    std::optional<QString> loadFailure;
    bool failAutoInstall = false;
    bool failAutoConfigure = false;
    workspace::ProjectLaunchToolOption defaultTool = workspace::ProjectLaunchToolOption::all().first();
    bool launchSucceeds = true;
    bool iCloudSynced = false;
    std::optional<QString> gitToken = QStringLiteral("glpat-fake");
    bool cloneSucceeds = true;
    bool terminalOpens = true;
    bool fileManagerOpens = true;
    // While set and closed, loads wait for it.
    QPointer<AnswerGate> loadGate;
    // The tool refreshes after a job or a Git set-up put the status given
    // here for the tool's id into the snapshot they were handed (unknown
    // ids: unchanged); a refresh waits for its id's gate while it is closed
    // and fails with refreshFailure while that is set.
    QHash<QString, workspace::DeveloperToolStatus> refreshedTools;
    QHash<QString, QPointer<AnswerGate>> refreshGates;
    std::optional<QString> refreshFailure;
    std::optional<QDateTime> savedAt;

    // Records: one line per call, such as "load alpha fresh", "load beta
    // reuse", "refresh", "cv", "git dev@example.test Dev Example", "related
    // docker", "single docker", "git status".
    QStringList calls;
    QList<Snapshot> agentSnapshots;
    QList<workspace::GitIdentity> loadIdentities;

private:
    QCoro::Task<Snapshot> patchedTools(Snapshot snapshot, QString executable);

    ui::RegistryMainWindowServices m_registry;
};

} // namespace corvane::testing
