/*
 * Opens the remote-development overview and runs the missing-tools dialogs. The overview goes
 * straight to the browser unless access is through the cloud; then the session first exchanges the
 * address for one that carries a browser session. Both dialog methods wait for an answer and move
 * on to the setup section only when the user chose it.
 */
#include "remote_development_openers.h"

#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_notices.h"
#include "web_page_opener.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "remote/config/network_access_setting.h"
#include "session/auth_session_service.h"

#include <QPointer>

namespace corvane::ui {

RemoteDevelopmentOpeners::RemoteDevelopmentOpeners(MainWindowContext& window, MainWindowNavigation& navigation,
    WebPageOpener& webPages, const remote::NetworkAccessSetting& networkAccess, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_navigation(navigation)
    , m_webPages(webPages)
    , m_networkAccess(networkAccess)
{
}

QCoro::Task<> RemoteDevelopmentOpeners::openRemoteDevelopmentOverview(QUrl url, QString label)
{
    // On this direct path an exception from openUrl reaches the caller, while the cloud path below
    // turns it into a notice.
    if (m_networkAccess.networkAccess() != remote::RemoteDevelopmentNetworkAccess::cloud) {
        co_await m_webPages.openUrl(url, label);
        co_return;
    }
    session::AuthSessionService& session = m_window.session();
    // The browser session is made through the signed-in session, so a signed-out user gets the
    // failure message without a request.
    if (!session.isSignedIn()) {
        m_webPages.showOpenFailed(label);
        co_return;
    }
    // The object may be destroyed during the wait; the pointer then reads null, and no member may
    // be touched.
    QPointer<RemoteDevelopmentOpeners> self(this);
    try {
        const QString establishUrl = co_await session.establishRemoteDevelopmentBrowserSession(url.toString());
        if (!self)
            co_return;
        const QUrl sessionUrl(establishUrl);
        // The backend's answer goes to the browser only as a web page: a
        // file, a custom scheme or a script URL is not opened.
        if (!WebPageOpener::isBrowserUrl(sessionUrl)) {
            core::QbLogger::error(QStringLiteral("[MainWindow] The remote-development session URL is no web page"));
            m_webPages.showOpenFailed(label);
            co_return;
        }
        co_await m_webPages.openUrl(sessionUrl, label);
    } catch (...) {
        // This catches a failed session request as well as a failed opening.
        if (self)
            showMainWindowNotice(core::describeException(std::current_exception()));
    }
}

QCoro::Task<> RemoteDevelopmentOpeners::showRemoteDevelopmentPrerequisitesMissing(
    QList<workspace::DeveloperToolStatus> tools)
{
    QPointer<RemoteDevelopmentOpeners> self(this);
    MissingDevToolsRequest request;
    request.tools = std::move(tools);
    request.allowProceedAnyway = false;
    const std::optional<MissingDevToolsDialogResult> answer
        = co_await m_navigation.showMissingDevToolsDialog(std::move(request));
    // A dialog closed without an answer gives an empty optional, which equals no choice, so
    // nothing further happens. No project is named here, since the tools are missing for the
    // section as a whole.
    if (self && answer == MissingDevToolsDialogResult::openDevSetup)
        co_await m_navigation.activateDevSetupTab(std::nullopt);
}

QCoro::Task<> RemoteDevelopmentOpeners::showRemoteDevelopmentMissingTools(
    workspace::WorkspaceProject project, QList<workspace::DeveloperToolStatus> tools)
{
    QPointer<RemoteDevelopmentOpeners> self(this);
    MissingDevToolsRequest request;
    request.tools = std::move(tools);
    request.allowProceedAnyway = false;
    request.projectName = project.name();
    const std::optional<MissingDevToolsDialogResult> answer
        = co_await m_navigation.showMissingDevToolsDialog(std::move(request));
    // The project was taken by value, so its id is still valid after the dialog, however long that
    // stayed open.
    if (self && answer == MissingDevToolsDialogResult::openDevSetup)
        co_await m_navigation.activateDevSetupTab(project.id());
}

} // namespace corvane::ui

#include "moc_remote_development_openers.cpp"
