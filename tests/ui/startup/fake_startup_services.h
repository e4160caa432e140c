#pragma once

#include "fakes/http/answer_gate.h"

#include "core/workspace_context_source.h"
#include "remote/agent/workspace_agent_start.h"
#include "session/session_restore.h"
#include "ui/startup/startup_services.h"
#include "ui/startup/startup_view.h"
#include "update/update_roles.h"
#include "workspace/extension/editor_trust.h"
#include "workspace/service/tool_jobs.h"
#include "workspace/service/workspace_folder_defaults.h"
#include "workspace/service/workspace_snapshot_source.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace corvane::testing {

// The start-up sequence's services for tests, one object in all their
// roles: answers set by the test and a record of every call, one line each
// ("checkForUpdate", "restoreSession", "git a@b.test a@b.test Name", ...). A
// failure set for a call is raised by that call.
class FakeStartupServices final : public update::UpdateCheck,
                                  public update::UpdateInstaller,
                                  public core::WorkspaceContextSource,
                                  public session::SessionRestore,
                                  public workspace::WorkspaceSnapshotSource,
                                  public workspace::FirstRunToolCheck,
                                  public workspace::EditorTrust,
                                  public workspace::WorkspaceFolderDefaults,
                                  public remote::WorkspaceAgentStart {
public:
    using ToolList = QList<workspace::DeveloperToolStatus>;

    // The sequence's services, all of them this fake (which they keep).
    static ui::StartupServices of(const std::shared_ptr<FakeStartupServices>& fake);

    QCoro::Task<std::optional<update::AppVersionCheckResult>> checkForUpdate() override;
    QCoro::Task<std::optional<update::AppUpdateFailureInfo>> consumePendingUpdateFailure() override;
    update::AppUpdateSession install(update::RemoteAppUpdateAsset asset) override;

    const core::WorkspaceContext& load() override;
    QString apiBackendUrl(const QString& compiledUrl) override { return compiledUrl; }
    void configureWorkspaceBackendUrl(core::WorkspaceContextSource& context) override;
    QCoro::Task<bool> restoreWorkspaceBootstrapSession(QString token, QString deviceId) override;
    QCoro::Task<> restoreSession() override;
    QCoro::Task<bool> selectOrganizationForWorkspaceCorvaneId(QString workspaceId) override;
    bool isSignedIn() const override { return signedIn; }
    const std::optional<session::AuthenticatedUser>& user() const override;
    std::optional<session::UserOrganization> selectedOrganization() const override { return std::nullopt; }
    const QList<session::UserProject>& projects() const override { return m_projects; }

    QCoro::Task<bool> hasPersistedToolStatuses() override;
    QCoro::Task<workspace::DeveloperWorkspaceSnapshot> loadSnapshot(
        std::optional<session::UserOrganization> organization, QList<session::UserProject> userProjects,
        workspace::WorkspaceSnapshotOptions options) override;
    QCoro::Task<workspace::DeveloperWorkspaceSnapshot> refreshToolStatuses(
        workspace::DeveloperWorkspaceSnapshot snapshot, std::optional<workspace::GitIdentity> identity) override;
    workspace::ProgressStream<workspace::ToolCheckProgress> inspectToolsWithProgress(
        std::optional<workspace::GitIdentity> expectedGitIdentity) override;
    QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) override;
    QCoro::Task<> ensureConfigured() const override;
    QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools) override;

    QCoro::Task<> ensureWorkspaceDefaults() override;
    QCoro::Task<> startIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot) override;

    // A tool check event: the rows with their states; the final one carries
    // an installed status for every row.
    static workspace::ToolCheckProgress toolEvent(
        const QList<QPair<QString, workspace::ToolCheckItemStatus>>& rows, bool done = false);
    // The usual check: Homebrew and Git checking, then Git alone, then the
    // final event with both installed.
    static QList<workspace::ToolCheckProgress> usualToolCheck();

    // Answers.
    core::WorkspaceContext context;
    bool signedIn = false;
    session::AuthenticatedUser signedInUser { QStringLiteral("  lena.berger@example.test "),
        QStringLiteral(" Lena Berger "), std::nullopt };
    // restoreSession signs in with this, once the gate (when set) opens.
    bool storedSession = false;
    QPointer<AnswerGate> restoreGate;
    // The bootstrap exchange's answer; true signs in.
    bool exchangeAnswer = true;
    // Runs inside the exchange (a test may replace the token file there).
    std::function<void()> duringExchange;
    std::optional<update::AppVersionCheckResult> updateResult;
    bool pendingUpdateFailure = false;
    QString pendingUpdateLog = QStringLiteral("/tmp/corvane-app-update-Ab12Cd/update.log");
    bool persistedToolStatuses = true;
    // The events the tool check sends before it closes; the test may add
    // more to toolStream itself while closeToolStream is false.
    QList<workspace::ToolCheckProgress> toolEvents = usualToolCheck();
    bool closeToolStream = true;
    workspace::ProgressStream<workspace::ToolCheckProgress> toolStream;
    // The events of the update install before its stream closes.
    QList<update::AppUpdateProgress> updateEvents;
    // Failures by call name ("exchange", "installUpdate", "cv", "trust",
    // "git", "defaults", "snapshot", "agent", "configure").
    QStringList failing;

    // Records.
    mutable QStringList calls;
    QList<workspace::GitIdentity> checkIdentities;
    std::optional<workspace::DeveloperWorkspaceSnapshot> agentSnapshot;

private:
    void failIfAsked(const QString& call) const;

    mutable std::optional<session::AuthenticatedUser> m_user;
    QList<session::UserProject> m_projects;
};

// The screen for tests of the sequence alone.
class FakeStartupView final : public ui::StartupView {
public:
    void showStatus(const QString& text) override { statuses.append(text); }
    bool isShown() const override { return shown; }
    void leave(ui::StartupDeparture departure) override { departures.append(std::move(departure)); }

    bool shown = true;
    QStringList statuses;
    QList<ui::StartupDeparture> departures;
};

} // namespace corvane::testing
