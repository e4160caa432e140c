#pragma once

#include "fakes/http/answer_gate.h"

#include "remote/config/network_access_setting.h"
#include "workspace/service/project_operations.h"
#include "workspace/service/tool_jobs.h"
#include "workspace/service/workspace_snapshot_source.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

namespace corvane::testing {

// The main window's services for tests, one object in all the roles the
// window calls: snapshots built from the session's organization and projects
// (root "/work", each project at "/work/<organization slug>/<project
// slug>"), and a record of every call. A gate holds loads back until the
// test opens it. It hears the snapshots meant for the workspace agent.
class FakeWindowServices final : public workspace::WorkspaceSnapshotSource,
                                 public workspace::WorkspaceSnapshotListener,
                                 public workspace::FirstRunToolCheck,
                                 public workspace::ToolJobs,
                                 public workspace::ProjectOperations,
                                 public remote::NetworkAccessSetting {
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using ToolList = QList<workspace::DeveloperToolStatus>;

    QCoro::Task<bool> hasPersistedToolStatuses() override;
    QCoro::Task<Snapshot> loadSnapshot(std::optional<session::UserOrganization> organization,
        QList<session::UserProject> projects, workspace::WorkspaceSnapshotOptions options) override;
    QCoro::Task<Snapshot> refreshToolStatuses(
        Snapshot snapshot, std::optional<workspace::GitIdentity> identity) override;
    void updateLocalSnapshot(const Snapshot& snapshot) override;

    workspace::ProgressStream<workspace::ToolCheckProgress> inspectToolsWithProgress(
        std::optional<workspace::GitIdentity> identity) override;
    QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) override;
    QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools) override;
    QCoro::Task<Snapshot> refreshRelatedToolStatuses(
        Snapshot snapshot, QString executable, std::optional<workspace::GitIdentity> identity) override;
    QCoro::Task<Snapshot> refreshSingleToolStatus(
        Snapshot snapshot, QString executable, std::optional<workspace::GitIdentity> identity) override;
    QCoro::Task<Snapshot> refreshGitToolStatus(
        Snapshot snapshot, std::optional<workspace::GitIdentity> identity) override;
    std::optional<QDateTime> toolStatusCacheSavedAt() const override { return savedAt; }
    // The tool check, the jobs and the probes go, as in the app, to the
    // workspace service in jobs (the fixture's, on fake tools).
    workspace::ToolInstallSession installTool(const workspace::DeveloperToolStatus& shown) override;
    workspace::ToolInstallSession installCorvaneExtension(bool forceReinstall) override;
    workspace::ToolInstallSession uninstallTool(const QString& executable) override;
    bool supportsToolUninstall(const QString& executable) const override;
    QCoro::Task<bool> openManualHomebrewInstallTerminal() override;
    QCoro::Task<bool> revealPathInFileManager(QString path) override;
    workspace::ToolInstallSession configureGitIdentitySession(
        QString email, QString credentialUsername, QString name) override;
    QCoro::Task<QStringList> loadManagedToolVersions(workspace::DeveloperToolStatus tool) override;

    // The network access: cloud or localhost; nothing changes it.
    remote::RemoteDevelopmentNetworkAccess networkAccess() const override;
    QCoro::Task<> setNetworkAccess(remote::RemoteDevelopmentNetworkAccess) override { co_return; }
    QCoro::Task<> setCloudPublicHostname(QString) override { co_return; }
    QCoro::Task<> setCloudOverviewUrl(QString) override { co_return; }
    QString overviewUrl(const std::optional<QString>&) const override { return QString(); }
    QString serverDomainLabel() const override { return QString(); }
    QMetaObject::Connection onChanged(QObject*, std::function<void()>) override { return {}; }

    // Projects: answers from the members below; each call is recorded
    // ("launch cursor /work/alpha/alpha-one", "opened p-a1", "terminal
    // <path>", "finder <path>", "clone p-a1 <token>"). A clone session ends
    // with cloneSucceeds.
    workspace::ProjectLaunchToolOption defaultProjectToolOption() const override { return defaultTool; }
    QCoro::Task<bool> launchToolForProject(QString toolId, QString projectPath) override;
    QCoro::Task<> markProjectOpened(QString projectId) override;
    workspace::GitlabPublicConfig gitlabPublicConfig() const override;
    QCoro::Task<bool> isWorkspaceRootICloudSynced() override;
    QCoro::Task<std::optional<QString>> resolveGitAccessTokenForOperations(QString username) override;
    workspace::ToolInstallSession cloneProjectGroup(
        workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations) override;
    QCoro::Task<bool> openProjectFolderInTerminal(QString path) override;
    QCoro::Task<bool> openProjectFolderInFileManager(QString path) override;

    static workspace::DeveloperToolStatus tool(const QString& executable, bool installed = true);

    // Where the tool check, the jobs and the probes go.
    workspace::FirstRunToolCheck* toolCheck = nullptr;
    workspace::ToolJobs* jobs = nullptr;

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
};

} // namespace corvane::testing
