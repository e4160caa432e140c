#pragma once

#include "startup_services.h"
#include "startup_view.h"

#include "core/workspace_context.h"
#include "update/app_version_check_result.h"
#include "workspace/models/git_identity.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::ui {

// The start-up sequence of the start-up screen: the update check, the
// workspace steps (API base URL, bootstrap sign-in, organization, folder
// defaults, snapshot, agent), the session restore, the first-run tool check
// with the cv CLI, the editors' trust settings and Git, the workspace
// auto-update, and then the way out of the screen. It holds no widgets: it
// calls its services in their roles (StartupServices) and the screen
// through StartupView. It goes on when the screen is gone, but then leaves
// it alone.
class StartupSequence final {
public:
    // The status texts, the same in every language.
    static inline const QString toolCheckStatus = QStringLiteral("Entwicklertools werden geprüft…");
    static inline const QString gitStatus = QStringLiteral("Git wird konfiguriert…");
    static inline const QString autoUpdateStatus = QStringLiteral("Corvane App wird aktualisiert…");
    // "Prüfe <tool name>…"
    static QString checkingToolStatus(const QString& toolName);

    StartupSequence(StartupServices services, std::shared_ptr<StartupView> view);
    Q_DISABLE_COPY_MOVE(StartupSequence)

    // Runs the whole sequence once. Never raises: a failure is logged and
    // the screen goes to the sign-in screen.
    QCoro::Task<> run();

private:
    // Everything between the start of the update check and the way out of the
    // screen; raises what fails.
    QCoro::Task<StartupDeparture> bootstrap(
        QCoro::Task<std::optional<update::AppVersionCheckResult>> pendingUpdateCheck);
    QCoro::Task<> restoreWorkspaceBootstrapSession(const core::WorkspaceContext& context);
    QCoro::Task<> prepareWorkspaceIfNeeded();
    QCoro::Task<StartupServices::ToolList> runToolCheck(workspace::GitIdentity identity, bool* screenGone);
    QCoro::Task<> prepareWorkspaceRuntime();
    QCoro::Task<> runWorkspaceAutoUpdate(update::AppVersionCheckResult result);
    void showStatus(const QString& text);

    StartupServices m_services;
    std::shared_ptr<StartupView> m_view;
};

// Runs a sequence that nobody awaits and keeps it alive until it ends.
void startStartupSequence(std::unique_ptr<StartupSequence> sequence);

} // namespace corvane::ui
