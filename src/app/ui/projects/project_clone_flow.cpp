#include "project_clone_flow.h"

#include "icloud_workspace_blocked_dialog.h"
#include "project_membership_required_dialog.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/service_links.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/dialogs/install_tool_dialog.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_notices.h"
#include "ui/main_window_roles/main_window_web_pages.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "workspace/models/project_access.h"
#include "workspace/requirements/project_tool_requirements.h"
#include "workspace/service/project_operations.h"

#include <QFileInfo>

namespace corvane::ui {

using workspace::WorkspaceProject;

ProjectCloneFlow::ProjectCloneFlow(MainWindowContext& window, MainWindowNavigation& navigation,
    MainWindowWebPages& webPages, QWidget* view, workspace::ProjectOperations& operations, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_navigation(navigation)
    , m_webPages(webPages)
    , m_view(view)
    , m_operations(operations)
{
}

bool ProjectCloneFlow::projectNeedsClone(const WorkspaceProject& project)
{
    return project.health() == workspace::WorkspaceHealth::needsClone || !QFileInfo(project.localPath()).isDir();
}

QCoro::Task<bool> ProjectCloneFlow::cloneProject(WorkspaceProject project)
{
    // Two clone scripts must never work in one folder: a press while this
    // window's flow for the project still runs (its dialog not open yet)
    // starts nothing.
    const QString id = project.id();
    if (m_running.contains(id))
        co_return false;
    m_running.insert(id);
    QPointer<ProjectCloneFlow> self(this);
    bool cloned = false;
    std::exception_ptr failure;
    try {
        cloned = co_await runChecksAndClone(std::move(project));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        m_running.remove(id);
    if (failure)
        std::rethrow_exception(failure);
    co_return cloned;
}

QCoro::Task<bool> ProjectCloneFlow::runChecksAndClone(WorkspaceProject project)
{
    QPointer<ProjectCloneFlow> self(this);
    workspace::ProjectOperations& operations = m_operations;

    // Only a member of the project may clone it; anyone else is offered the
    // project's page in the web.
    const bool assigned = co_await ensureAssignedBeforeClone(project);
    if (!self || !assigned)
        co_return false;

    // Missing tools, when the window holds a snapshot: the user opens the
    // developer setup, clones anyway, or stops.
    if (const std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot = m_window.workspace().snapshot()) {
        const QList<workspace::DeveloperToolStatus> missing
            = workspace::ProjectToolRequirements::missingToolsForProject(*snapshot, project);
        if (!missing.isEmpty()) {
            MissingDevToolsRequest request;
            request.tools = missing;
            request.forClone = true;
            request.projectName = project.name();
            const std::optional<MissingDevToolsDialogResult> answer
                = co_await m_navigation.showMissingDevToolsDialog(std::move(request));
            if (!self)
                co_return false;
            if (answer == MissingDevToolsDialogResult::openDevSetup) {
                co_await m_navigation.activateDevSetupTab(project.id());
                co_return false;
            }
            if (answer != MissingDevToolsDialogResult::proceedAnyway)
                co_return false;
        }
    }

    // The workspace folder must not be synced with the cloud.
    const bool cloudSynced = co_await operations.isWorkspaceRootICloudSynced();
    if (!self)
        co_return false;
    if (cloudSynced) {
        const std::optional<bool> openSettings
            = co_await showDialog<bool>(new ICloudWorkspaceBlockedDialog, RouteStack::of(m_view));
        if (self && openSettings == true)
            co_await m_navigation.selectDesktopSection(DesktopSection::settings);
        co_return false;
    }

    // Get the Git token. A failure ends the flow with its reason as a notice:
    // the press must not pass without a trace.
    std::optional<QString> token;
    try {
        QCoro::Task<std::optional<QString>> resolve
            = operations.resolveGitAccessTokenForOperations(m_window.sessionGitIdentity().email());
        token = co_await std::move(resolve);
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] The Git token for the clone of %1 could not be obtained").arg(project.slug()),
            std::current_exception());
        if (self)
            showMainWindowNotice(core::describeException(std::current_exception()));
        co_return false;
    }
    if (!self)
        co_return false;

    // Run the clone session in the install tool dialog.
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return false;
    const QString title = texts->local_clone_project_title(project.name());
    workspace::ToolInstallSession session = operations.cloneProjectGroup(project, token.value_or(QString()), *texts);
    const bool succeeded = co_await showInstallToolDialog(m_view, title, std::move(session));
    if (!self || !succeeded)
        co_return false;

    // Reload the workspace snapshot in full, showing its progress.
    const SnapshotReloadOptions fullReload;
    co_await m_window.restartWorkspaceSnapshot(fullReload);
    co_return static_cast<bool>(self);
}

QCoro::Task<bool> ProjectCloneFlow::ensureAssignedBeforeClone(WorkspaceProject project)
{
    QPointer<ProjectCloneFlow> self(this);
    session::AuthSessionService& session = m_window.session();
    // A membership granted in the web since the last load counts.
    co_await session.refreshProjectsForSelectedOrganization();
    if (!self)
        co_return false;
    if (workspace::canCloneWorkspaceProject(project, session.projects()))
        co_return true;

    const std::optional<bool> openInWeb
        = co_await showDialog<bool>(new ProjectMembershipRequiredDialog(project.name()), RouteStack::of(m_view));
    if (!self || openInWeb != true)
        co_return false;
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return false;
    QUrl editPage;
    try {
        editPage = core::CorvaneFrontendUrl::projectEditUri(project.id());
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[MainWindow] The project's page in the web has no address"), std::current_exception());
        showMainWindowNotice(core::describeException(std::current_exception()));
        co_return false;
    }
    co_await m_webPages.openUrl(editPage, texts->local_clone_membership_required_cta());
    co_return false;
}

} // namespace corvane::ui

#include "moc_project_clone_flow.cpp"
