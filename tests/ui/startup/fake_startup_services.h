#pragma once

#include "fakes/http/answer_gate.h"
#include "ui/startup/startup_services.h"
#include "ui/startup/startup_view.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace corvane::testing {

// The start-up sequence's services for tests: answers set by the test and a
// record of every call, one line each ("checkForUpdate", "restoreSession",
// "git a@b.test a@b.test Name", ...). A failure set for a call is raised by
// that call.
class FakeStartupServices final : public ui::StartupServices {
public:
    QCoro::Task<std::optional<update::AppVersionCheckResult>> checkForUpdate() override;
    QCoro::Task<std::optional<update::AppUpdateFailureInfo>> consumePendingUpdateFailure() override;
    update::AppUpdateSession installUpdate(update::RemoteAppUpdateAsset asset) override;

    core::WorkspaceContext loadContext() override;
    void configureWorkspaceBackendUrl() override;
    QCoro::Task<bool> restoreWorkspaceBootstrapSession(QString token, QString deviceId) override;
    QCoro::Task<> restoreSession() override;
    QCoro::Task<bool> selectOrganizationForWorkspaceCorvaneId(QString workspaceId) override;
    bool isSignedIn() const override { return signedIn; }
    std::optional<session::AuthenticatedUser> user() const override;

    QCoro::Task<bool> hasPersistedToolStatuses() override;
    workspace::ProgressStream<workspace::ToolCheckProgress> inspectToolsWithProgress(
        workspace::GitIdentity expectedGitIdentity) override;
    QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) override;
    QCoro::Task<> ensureEditorTrustConfigured() override;
    QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools) override;

    QCoro::Task<> ensureWorkspaceDefaults() override;
    QCoro::Task<workspace::DeveloperWorkspaceSnapshot> loadSelectedOrganizationSnapshot() override;
    QCoro::Task<> startWorkspaceAgentIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot) override;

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
    QStringList calls;
    QList<workspace::GitIdentity> checkIdentities;
    std::optional<workspace::DeveloperWorkspaceSnapshot> agentSnapshot;

private:
    void failIfAsked(const QString& call) const;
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
