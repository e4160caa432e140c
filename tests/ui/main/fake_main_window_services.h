#pragma once

#include "fakes/http/answer_gate.h"

#include "ui/main/main_window_services.h"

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

    // Records: one line per call, such as "load alpha fresh", "load beta
    // reuse", "refresh", "cv", "git dev@example.test Dev Example".
    QStringList calls;
    QList<Snapshot> agentSnapshots;
    QList<workspace::GitIdentity> loadIdentities;
};

} // namespace corvane::testing
