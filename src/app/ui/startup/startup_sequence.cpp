#include "startup_sequence.h"

#include "core/async.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "core/workspace_context_source.h"
#include "remote/agent/workspace_agent_start.h"
#include "session/session_restore.h"
#include "session/workspace_bootstrap_sign_in.h"
#include "update/update_roles.h"
#include "workspace/extension/editor_trust.h"
#include "workspace/service/tool_jobs.h"
#include "workspace/service/workspace_folder_defaults.h"
#include "workspace/service/workspace_snapshot_source.h"

#include <stdexcept>

namespace corvane::ui {

using core::QbLogger;
using update::AppVersionCheckResult;
using workspace::ToolCheckItem;
using workspace::ToolCheckItemStatus;
using workspace::ToolCheckProgress;

namespace {

void logError(const QString& message, std::exception_ptr error)
{
    QbLogger::error(message, std::move(error), core::currentStackTrace());
}

QCoro::Task<> runAndRelease(std::unique_ptr<StartupSequence> sequence)
{
    co_await sequence->run();
}

} // namespace

QString StartupSequence::checkingToolStatus(const QString& toolName)
{
    return QStringLiteral("Prüfe ") + toolName + QStringLiteral("…");
}

StartupSequence::StartupSequence(StartupServices services, std::shared_ptr<StartupView> view)
    : m_services(std::move(services))
    , m_view(std::move(view))
{
}

void StartupSequence::showStatus(const QString& text)
{
    if (m_view->isShown())
        m_view->showStatus(text);
}

QCoro::Task<> StartupSequence::run()
{
    // The update check runs alongside the steps of the bootstrap until the
    // bootstrap waits for its result.
    QCoro::Task<std::optional<AppVersionCheckResult>> updateCheck = m_services.updates.checkForUpdate();

    std::optional<StartupDeparture> departure;
    std::exception_ptr failure;
    try {
        departure = co_await bootstrap(std::move(updateCheck));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A running update check ends in the background; its result is
        // dropped.
        logError(QStringLiteral("[Startup] Exception during bootstrap"), failure);
        departure = StartupDeparture();
        departure->failed = true;
    }

    // Leave the screen, when it is still there.
    if (m_view->isShown())
        m_view->leave(std::move(*departure));
}

QCoro::Task<StartupDeparture> StartupSequence::bootstrap(
    QCoro::Task<std::optional<AppVersionCheckResult>> pendingUpdateCheck)
{
    // Read the runtime context.
    const core::WorkspaceContext context = m_services.context.load();
    const bool workspaceMode = context.isWorkspace();

    // Workspace mode: point the session at the workspace's API base URL and
    // sign in with the one-time bootstrap token.
    if (workspaceMode) {
        m_services.session.configureWorkspaceBackendUrl(m_services.context);
        co_await restoreWorkspaceBootstrapSession(context);
    }

    // Restore the stored session, unless somebody is signed in already.
    if (!m_services.session.isSignedIn())
        co_await m_services.session.restoreSession();

    // Workspace mode: select the workspace's organization (its answer is not
    // needed: without a match the selection stays).
    const QString workspaceId = context.workspaceCorvaneId.value_or(QString()).trimmed();
    if (workspaceMode && m_services.session.isSignedIn() && !workspaceId.isEmpty())
        co_await m_services.session.selectOrganizationForWorkspaceCorvaneId(workspaceId);

    // Run the first-run tool check and what follows it.
    co_await prepareWorkspaceIfNeeded();

    // Workspace mode: set the folder defaults, load the snapshot and start the
    // agent.
    if (workspaceMode)
        co_await prepareWorkspaceRuntime();

    // Wait for the update check started with the sequence, and take an update
    // failure of an earlier run.
    const std::optional<AppVersionCheckResult> updateResult = co_await std::move(pendingUpdateCheck);
    const std::optional<update::AppUpdateFailureInfo> previousFailure
        = co_await m_services.installer.consumePendingUpdateFailure();

    // Workspace mode: the update installs itself when it has a download for
    // this machine.
    if (workspaceMode && updateResult && updateResult->asset)
        co_await runWorkspaceAutoUpdate(*updateResult);

    StartupDeparture departure;
    session::SessionRestore* session = &m_services.session;
    departure.isSignedIn = [session] { return session->isSignedIn(); };
    if (!workspaceMode)
        departure.versionCheckResult = updateResult;
    departure.previousUpdateFailed = previousFailure.has_value();
    if (previousFailure)
        departure.previousUpdateLogPath = previousFailure->logPath;
    co_return departure;
}

QCoro::Task<> StartupSequence::restoreWorkspaceBootstrapSession(const core::WorkspaceContext& context)
{
    // The exchange of the pre-UI start and of the agent, with its rules for
    // the token file; an unreadable file raises: the failure path.
    session::SessionRestore* session = &m_services.session;
    session::WorkspaceBootstrapSignIn::Exchange exchange = [session](QString token, QString deviceId) {
        return session->restoreWorkspaceBootstrapSession(std::move(token), std::move(deviceId));
    };
    co_await session::WorkspaceBootstrapSignIn::exchangeTokenFile(
        context.bootstrapTokenPath.value_or(QString()), std::move(exchange));
}

QCoro::Task<> StartupSequence::prepareWorkspaceIfNeeded()
{
    // Only for a signed-in user on a machine without stored tool statuses
    // (the first start, and the first after each app update).
    if (!m_services.session.isSignedIn())
        co_return;
    const bool persisted = co_await m_services.snapshots.hasPersistedToolStatuses();
    if (persisted)
        co_return;

    // The Git identity the session expects: the signed-in user's name and
    // e-mail.
    const session::AuthenticatedUser user = m_services.session.user().value_or(session::AuthenticatedUser());
    const workspace::GitIdentity identity(user.name.trimmed(), user.email.trimmed());

    // Check the tools; the status line names the check, then each tool while
    // it is checked.
    showStatus(toolCheckStatus);
    bool screenGone = false;
    StartupServices::ToolList tools = co_await runToolCheck(identity, &screenGone);
    if (screenGone)
        co_return;

    // Install the cv CLI silently where it is missing, when the check found
    // the tools.
    if (!tools.isEmpty()) {
        std::exception_ptr failure;
        try {
            tools = co_await m_services.tools.autoInstallCvCliIfNeeded(tools);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            logError(QStringLiteral("[Startup] cv CLI auto-install failed"), failure);
    }

    // Write the editors' workspace-trust settings, whatever the check found.
    {
        std::exception_ptr failure;
        try {
            co_await m_services.editorTrust->ensureConfigured();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            logError(QStringLiteral("[Startup] editor trust settings failed"), failure);
    }

    // Configure Git, for a complete identity and a known tool list; the
    // e-mail is also the credential user name.
    if (identity.isConfigured() && !tools.isEmpty()) {
        showStatus(gitStatus);
        std::exception_ptr failure;
        try {
            co_await m_services.tools.autoConfigureGitIfNeeded(
                identity.email(), identity.email(), identity.name(), tools);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            logError(QStringLiteral("[Startup] Git auto-config failed"), failure);
    }
}

QCoro::Task<StartupServices::ToolList> StartupSequence::runToolCheck(workspace::GitIdentity identity, bool* screenGone)
{
    StartupServices::ToolList tools;
    std::exception_ptr failure;
    try {
        const workspace::ProgressStream<ToolCheckProgress> stream
            = m_services.tools.inspectToolsWithProgress(std::move(identity));
        bool done = false;
        while (true) {
            const std::optional<ToolCheckProgress> event = co_await stream.next();
            if (!event)
                break;
            // The screen went away: stop listening; the check itself goes on
            // and stores what it finds.
            if (!m_view->isShown()) {
                *screenGone = true;
                co_return tools;
            }
            if (event->done()) {
                tools = event->completedTools();
                done = true;
                continue;
            }
            for (const ToolCheckItem& item : event->items()) {
                if (item.status() == ToolCheckItemStatus::checking) {
                    m_view->showStatus(checkingToolStatus(item.name()));
                    break;
                }
            }
        }
        if (!done)
            throw std::runtime_error("The tool check ended before its final event");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("[Startup] Tool check failed"), failure);
    co_return tools;
}

QCoro::Task<> StartupSequence::prepareWorkspaceRuntime()
{
    co_await m_services.folders.ensureWorkspaceDefaults();
    std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot;
    session::SessionRestore& session = m_services.session;
    if (session.isSignedIn())
        snapshot = co_await m_services.snapshots.loadSnapshot(session.selectedOrganization(), session.projects());
    co_await m_services.agent.startIfNeeded(std::move(snapshot));
}

QCoro::Task<> StartupSequence::runWorkspaceAutoUpdate(AppVersionCheckResult result)
{
    QbLogger::info(QStringLiteral("[Startup] Workspace auto-update ") + result.currentVersionLabel
        + QStringLiteral(" -> ") + result.latestVersionLabel);
    showStatus(autoUpdateStatus);
    std::exception_ptr failure;
    try {
        // The download gives up when no data comes for its stall limit, so
        // a stalled server ends in a failed event here, not in a wait.
        const update::AppUpdateSession session = m_services.installer.install(*result.asset);
        while (true) {
            const std::optional<update::AppUpdateProgress> event = co_await session.progress.next();
            if (!event)
                break;
            if (event->state == update::AppUpdateState::failed) {
                QbLogger::error(
                    QStringLiteral("[Startup] Workspace auto-update failed: ") + event->message.value_or(QString()));
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("[Startup] Workspace auto-update error"), failure);
}

void startStartupSequence(std::unique_ptr<StartupSequence> sequence)
{
    core::spawnDetached(runAndRelease(std::move(sequence)));
}

} // namespace corvane::ui
