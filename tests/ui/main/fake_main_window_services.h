#pragma once

#include "fakes/http/answer_gate.h"

#include "ui/main/main_window_services.h"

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
    void updateWorkspaceAgentSnapshot(const Snapshot& snapshot) override;
    bool remoteDevelopmentUsesCloud() override { return cloud; }

    static workspace::DeveloperToolStatus tool(const QString& executable, bool installed = true);

    // Answers.
    bool persisted = true;
    bool cloud = false;
    ToolList freshTools { tool(QStringLiteral("git")), tool(QStringLiteral("brew")) };
    // Loads (and tool refreshes) fail with this message while it is set.
    std::optional<QString> loadFailure;
    bool failAutoInstall = false;
    bool failAutoConfigure = false;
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
