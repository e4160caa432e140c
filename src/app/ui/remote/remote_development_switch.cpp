/*
 * Runs one switch of remote development as a coroutine. A run first turns away a missing or busy
 * section and, for access on all interfaces, asks the user; then it builds an operation object
 * that takes services, callbacks and snapshot from the section. That object opens the loading
 * dialog, goes through the on or off steps, undoes a failed start and finally ends the section's
 * operation. Dialog and steps share a cancel token, which is read between awaits. The section can
 * disappear during an await, so its pointer is checked again before later use.
 */
#include "remote_development_switch.h"

#include "local_network_activation_confirm_dialog.h"
#include "remote_development_alert_dialog.h"
#include "remote_development_loading_dialog.h"
#include "remote_development_prerequisites.h"
#include "remote_development_section_state.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "l10n/app_localizations.h"
#include "remote/agent/local_remote_development.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/network_access_setting.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/main_window_notices.h"

namespace corvane::ui {

namespace {

const QString kFailurePrefix = QStringLiteral("Remote-Entwicklung konnte nicht geändert werden: ");

// The dialogs of the operation lie on the app's root route stack, above the
// main window.
const l10n::AppLocalizations* rootTexts()
{
    return findLocalizations(RouteStack::root());
}

// Missing texts and a dialog closed without an answer both count as a refusal, so access on all
// interfaces is not activated unasked.
QCoro::Task<bool> confirmLocalNetworkActivation()
{
    const l10n::AppLocalizations* texts = rootTexts();
    if (!texts)
        co_return false;
    const std::optional<bool> answer
        = co_await showDialog<bool>(new LocalNetworkActivationConfirmDialog(*texts), RouteStack::root());
    co_return answer.value_or(false);
}

QCoro::Task<> showOrganizationRequired()
{
    const l10n::AppLocalizations* texts = rootTexts();
    if (!texts)
        co_return;
    auto* alert = new RemoteDevelopmentAlertDialog(texts->local_cloud_remote_development_org_required_title(),
        texts->local_cloud_remote_development_org_required_message(), texts->corvane_action_close());
    co_await alert->open(RouteStack::root());
}

} // namespace

// Rethrows the stored error to recover its type: a std::exception goes through the backend
// formatter, anything else through the general description. The pointer must not be null, since
// rethrowing a null one is undefined.
QString RemoteDevelopmentSwitch::describeFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return remote::DeveloperComputerService::formatRemoteDevBackendError(failure);
    } catch (...) {
        return core::describeException(error);
    }
}

// The section comes by value because the coroutine frame must hold the guarded pointer across the
// awaits. The operation object lies in the same frame and so lives until operate has ended.
QCoro::Task<> RemoteDevelopmentSwitch::run(QPointer<RemoteDevelopmentSectionState> section, bool enabled)
{
    if (!section || section->isBusy())
        co_return;
    // Asked before the operation exists, so a refusal leaves no begun operation and no loading
    // dialog behind.
    if (enabled
        && section->services().networkAccess.networkAccess() == RemoteDevelopmentServices::Access::allInterfaces) {
        const bool confirmed = co_await confirmLocalNetworkActivation();
        // Another operation may have begun while the question was open.
        if (!confirmed || !section || section->isBusy())
            co_return;
    }
    RemoteDevelopmentSwitch operation(section, enabled);
    co_await operation.operate();
}

// The section must still exist here. The initialisers read m_section, not the parameter, which has
// been moved from by then; this relies on m_section being declared before the members filled from
// it.
RemoteDevelopmentSwitch::RemoteDevelopmentSwitch(QPointer<RemoteDevelopmentSectionState> section, bool enabled)
    : m_section(std::move(section))
    , m_enabled(enabled)
    , m_services(m_section->sharedServices())
    , m_callbacks(m_section->callbacks())
    , m_snapshot(m_section->snapshot())
{
}

QCoro::Task<> RemoteDevelopmentSwitch::operate()
{
    begin();
    // co_await is not allowed inside a catch handler, so the error is stored and the undo is
    // awaited after the handler.
    std::exception_ptr failure;
    try {
        const core::WorkspaceContext context = co_await m_services->host->loadWorkspaceContext();
        // In a workspace context the cloud steps are skipped even with cloud access: no
        // registration is made and the backend's flag is not touched.
        m_usesCloud = m_services->networkAccess.networkAccess() == RemoteDevelopmentServices::Access::cloud
            && !context.isWorkspace();
        if (m_enabled)
            co_await switchOn();
        else
            co_await switchOff();
    } catch (...) {
        failure = std::current_exception();
    }
    std::exception_ptr pathFailure;
    if (failure) {
        core::QbLogger::error(m_enabled ? QStringLiteral("[RemoteDevelopment] Switching on failed")
                                        : QStringLiteral("[RemoteDevelopment] Switching off failed"),
            failure);
        try {
            // Only switchOn sets m_started, so a failed switch-off or a failure before the start
            // gets no undo.
            if (m_started)
                co_await undoStart();
        } catch (...) {
            pathFailure = std::current_exception();
        }
        // After a cancel the error is only logged. A failed undo takes the place of the notice and
        // goes to the caller of run.
        if (!pathFailure && m_section && !cancelled())
            showMainWindowNotice(kFailurePrefix + describeFailure(failure));
    }
    // Comes before the rethrow, so that a failed undo does not keep an existing section busy.
    finish();
    if (pathFailure)
        std::rethrow_exception(pathFailure);
}

void RemoteDevelopmentSwitch::begin()
{
    m_shared->dialogOpen = true;
    m_section->beginOperation(m_enabled);
    const l10n::AppLocalizations* texts = rootTexts();
    if (!texts) {
        // No dialog is opened without texts; with the mark cleared, finish skips the dismissal and
        // only ends the operation.
        m_shared->dialogOpen = false;
        return;
    }
    // The close callback holds the shared state, not the operation, so it stays valid if the
    // dialog outlives the operation. Clearing dialogOpen tells finish that there is nothing left
    // to dismiss.
    const std::shared_ptr<Shared> shared = m_shared;
    auto* dialog = new RemoteDevelopmentLoadingDialog(m_enabled ? texts->local_remote_development_activating_title()
                                                                : texts->local_remote_development_deactivating_title(),
        m_enabled ? texts->local_remote_development_activating_subtitle()
                  : texts->local_remote_development_deactivating_subtitle(),
        texts->corvane_action_close(), [shared] {
            shared->token.cancel();
            shared->dialogOpen = false;
        });
    m_dialog = dialog;
    // Shown without waiting for it.
    dialog->open(RouteStack::root());
}

QCoro::Task<> RemoteDevelopmentSwitch::switchOn()
{
    const QList<workspace::DeveloperToolStatus> missing
        = co_await RemoteDevelopmentPrerequisites::missing(m_services->codeServers, m_snapshot);
    if (cancelled())
        co_return;
    // Missing tools are not an error: the callback reports them and the switch ends before
    // anything is registered or started.
    if (!missing.isEmpty()) {
        if (m_section && m_callbacks.onShowPrerequisitesMissing) {
            QCoro::Task<> shown = m_callbacks.onShowPrerequisitesMissing(missing);
            co_await std::move(shown);
        }
        co_return;
    }
    if (m_usesCloud) {
        const bool registered = co_await ensureCloudRegistration();
        if (cancelled() || !registered)
            co_return;
    }
    // From here a failure undoes the start, also one of the start itself:
    // a server it opened must not stay open beside the failure notice.
    m_started = true;
    co_await m_services->agent.startLocalRemoteDevelopment(m_snapshot);
    // If this undo throws, operate catches the error and, as m_started is still set, tries the
    // undo once more.
    if (cancelled()) {
        co_await undoStart();
        co_return;
    }
    if (m_usesCloud) {
        const std::optional<RemoteDevelopmentServices::Registration> registration
            = co_await m_services->computer.loadRegistration();
        if (registration) {
            co_await m_services->computer.markRemoteDevEnabled(
                true, m_services->host->selectedOrganizationId(), *registration);
            // Set only after the backend call has returned, so undoStart clears the flag only if
            // this operation has set it.
            m_markedEnabled = true;
        }
    }
    if (cancelled()) {
        co_await undoStart();
        co_return;
    }
    co_await refresh();
}

QCoro::Task<> RemoteDevelopmentSwitch::switchOff()
{
    // A failed mark is kept as text instead of thrown, so the agent is still stopped unless the
    // user cancelled; the notice follows the stop.
    std::optional<QString> backendFailure;
    bool backendChanged = false;
    if (m_usesCloud) {
        const std::optional<RemoteDevelopmentServices::Registration> registration
            = co_await m_services->computer.loadRegistration();
        if (registration) {
            std::exception_ptr markFailure;
            try {
                co_await m_services->computer.markRemoteDevEnabled(
                    false, m_services->host->selectedOrganizationId(), *registration);
                backendChanged = true;
            } catch (...) {
                markFailure = std::current_exception();
            }
            if (markFailure)
                backendFailure = describeFailure(markFailure);
        }
    }
    // Once the backend reads disabled, the agent stops too, cancelled or not,
    // so that both agree; before that a cancel leaves everything running.
    if (cancelled() && !backendChanged)
        co_return;
    co_await m_services->agent.stopLocalRemoteDevelopment();
    if (backendFailure && m_section)
        showMainWindowNotice(*backendFailure);
    if (cancelled())
        co_return;
    co_await refresh();
}

QCoro::Task<> RemoteDevelopmentSwitch::refresh()
{
    if (m_section && m_callbacks.onRefresh) {
        QCoro::Task<> refreshed = m_callbacks.onRefresh();
        co_await std::move(refreshed);
    }
    // Checked again because the section may have gone during the reload.
    if (m_section)
        m_section->requestSectionBuild();
}

// Failures are shown here and answered with false, so operate sees no error and adds no second
// notice. An organization id that is absent, empty or only blanks counts as none.
QCoro::Task<bool> RemoteDevelopmentSwitch::ensureCloudRegistration()
{
    const QString organization = m_services->host->selectedOrganizationId().value_or(QString()).trimmed();
    if (organization.isEmpty()) {
        if (m_section)
            co_await showOrganizationRequired();
        co_return false;
    }
    std::exception_ptr failure;
    try {
        const RemoteDevelopmentServices::Registration registration
            = co_await m_services->computer.ensureRegistered(m_services->host->hostName(), organization);
        // Both values are stored before the start; if either call throws, the result is false and
        // the agent is not started.
        co_await m_services->networkAccess.setCloudPublicHostname(registration.publicHostname);
        co_await m_services->networkAccess.setCloudOverviewUrl(registration.overviewUrl);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_section)
        showMainWindowNotice(describeFailure(failure));
    co_return false;
}

// The stop's error is held back until the backend flag has been dealt with, so a failing stop does
// not leave the flag set unattempted.
QCoro::Task<> RemoteDevelopmentSwitch::undoStart()
{
    std::exception_ptr stopFailure;
    try {
        co_await m_services->agent.stopLocalRemoteDevelopment();
    } catch (...) {
        stopFailure = std::current_exception();
    }
    if (m_markedEnabled) {
        // Reset before the calls, so a repeated undo stops the agent again but does not touch the
        // flag a second time.
        m_markedEnabled = false;
        try {
            const std::optional<RemoteDevelopmentServices::Registration> registration
                = co_await m_services->computer.loadRegistration();
            if (registration)
                co_await m_services->computer.markRemoteDevEnabled(
                    false, m_services->host->selectedOrganizationId(), *registration);
        } catch (...) {
            core::QbLogger::error(QStringLiteral("[RemoteDevelopment] The backend's flag could not be cleared again"),
                std::current_exception());
        }
    }
    if (stopFailure)
        std::rethrow_exception(stopFailure);
}

void RemoteDevelopmentSwitch::finish()
{
    if (!m_section)
        return;
    // The operation's own dialog: a dialog opened above it stays.
    if (m_shared->dialogOpen) {
        m_shared->dialogOpen = false;
        if (m_dialog)
            m_dialog->dismissWithoutResult();
    }
    m_section->finishOperation();
}

} // namespace corvane::ui
