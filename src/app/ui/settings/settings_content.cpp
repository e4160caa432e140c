/*
 * Holds the state of the settings, runs the operations behind the rows and menus, and replaces the
 * whole body when something changes. A tap goes through a guarded callback into a coroutine, which
 * calls the services, writes the outcome to m_state and calls rebuild(). The widget can be deleted
 * while a coroutine waits, so members are touched after a wait only once a QPointer to the content
 * has been checked. What is needed regardless, such as texts, links and service references, is
 * copied to locals before the wait.
 */
#include "settings_content.h"

#include "default_tool_dialog.h"
#include "selected_organization_row.h"
#include "settings_action_row.h"
#include "settings_menu_button.h"
#include "settings_user_card.h"

#include "core/app_exception.h"
#include "core/app_platform.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "platform/plugins/url_launcher.h"
#include "session/auth_session_service.h"
#include "ui/dialogs/browser_page_confirm_dialog.h"
#include "ui/dialogs/organization_switcher_dialog.h"
#include "ui/kit/localized.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/app_services.h"
#include "ui/widgets/version_check_result_dialog.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "update/update_roles.h"
#include "workspace/launch/default_project_tool.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/native_platform_shell.h"
#include "workspace/service/workspace_settings.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace corvane::ui {

using workspace::ProjectLaunchToolOption;

namespace {

// An action of a view: runs the content's operation while the content
// exists.
std::function<void()> detached(QPointer<SettingsContent> content, QCoro::Task<> (SettingsContent::*operation)())
{
    // The coroutine works on the content and holds nothing of this lambda, so a rebuild may delete
    // the view that owns the callback while the operation is still waiting. The check here covers
    // only the start; after a wait the operation has to check again by itself.
    return [content, operation] {
        if (content)
            core::spawnDetached((content->*operation)());
    };
}

} // namespace

// The values are matched by position, so their order must follow the fields of Services.
SettingsContent::Services SettingsContent::Services::app(const AppServices& services)
{
    return Services { services.session, services.workspace, services.versionCheck, services.updates };
}

SettingsContent::SettingsContent(Services services, AsyncAction onLogout, AsyncAction onSwitchOrganization,
    std::function<void()> onWorkspaceRootChanged, QWidget* parent)
    : QWidget(parent)
    , m_session(services.session)
    , m_workspace(services.workspace)
    , m_versionCheck(services.versionCheck)
    , m_updates(services.updates)
    , m_onLogout(std::move(onLogout))
    , m_onSwitchOrganization(std::move(onSwitchOrganization))
    , m_onWorkspaceRootChanged(std::move(onWorkspaceRootChanged))
    , m_links(SettingsLinks::fromBuildSettings())
    , m_actions(makeActions())
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("local-settings-content"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The folder and the default tool show at once; the rest loads once.
    m_state.workspaceRoot = m_workspace.workspaceRoot();
    // These values can be read without waiting. They are set before the load is started, because a
    // coroutine may run up to its first real wait, or even to its end, before the call returns.
    m_state.defaultToolExecutable = storedDefaultTool();
    m_state.platform = m_workspace.platformShell().platform();
    connect(&m_session, &session::AuthSessionService::changed, this, &SettingsContent::rebuild);
    core::spawnDetached(loadWorkspaceSettings());
    // Does nothing if the texts cannot be found from here yet; changeEvent() or showEvent() then
    // builds the first body.
    rebuild();
}

SettingsContent::~SettingsContent() = default;

// Runs in the constructor's initializer list, before the constructor body has filled the state. It
// may therefore only store pointers to the content and must not read the state.
SettingsActions SettingsContent::makeActions()
{
    const QPointer<SettingsContent> self(this);
    SettingsActions actions;
    actions.editUser = detached(self, &SettingsContent::editUserInBrowser);
    actions.logout = detached(self, &SettingsContent::logout);
    actions.switchOrganization = detached(self, &SettingsContent::openOrganizationSwitcher);
    actions.selectDefaultTool = detached(self, &SettingsContent::selectDefaultProjectTool);
    actions.openWorkspaceRoot = detached(self, &SettingsContent::openWorkspaceRootInFileManager);
    // Copying is no coroutine, so it does not fit detached() and carries its own check.
    actions.copyWorkspaceRoot = [self] {
        if (self)
            self->copyWorkspaceRoot();
    };
    actions.editWorkspaceRoot = detached(self, &SettingsContent::editWorkspaceRoot);
    actions.openWebPanel = detached(self, &SettingsContent::openWebPanel);
    actions.openWiki = detached(self, &SettingsContent::openWiki);
    actions.checkForUpdates = detached(self, &SettingsContent::checkForUpdates);
    return actions;
}

// This and the getters below return null once a view is gone. A rebuild replaces most views, so a
// pointer should be fetched again after rebuilt() and not be kept.
SettingsUserCard* SettingsContent::userCard() const
{
    return m_views.userCard;
}

SelectedOrganizationRow* SettingsContent::organizationRow() const
{
    return m_views.organizationRow;
}

QWidget* SettingsContent::loadingSkeleton() const
{
    return m_views.loadingSkeleton;
}

SettingsActionRow* SettingsContent::defaultToolRow() const
{
    return m_views.defaultToolRow;
}

SettingsMenuButton* SettingsContent::defaultToolMenu() const
{
    return m_views.defaultToolMenu;
}

SettingsActionRow* SettingsContent::workspaceRootRow() const
{
    return m_views.workspaceRootRow;
}

SettingsMenuButton* SettingsContent::workspaceRootMenu() const
{
    return m_views.workspaceRootMenu;
}

QWidget* SettingsContent::iCloudWarning() const
{
    return m_views.iCloudWarning;
}

SettingsActionRow* SettingsContent::webPanelRow() const
{
    return m_views.webPanelRow;
}

SettingsActionRow* SettingsContent::wikiRow() const
{
    return m_views.wikiRow;
}

SettingsActionRow* SettingsContent::updateRow() const
{
    return m_views.updateRow;
}

// Without a stored choice this gives the fallback id, so the state does not have to represent
// "nothing chosen" separately.
QString SettingsContent::storedDefaultTool() const
{
    return m_workspace.defaultProjectToolExecutable().value_or(workspace::DefaultProjectTool::fallbackId);
}

// A new parent can bring the texts within reach, and a new language makes the shown ones outdated.
// The views hold finished strings, so both need a full rebuild.
void SettingsContent::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

// Qt reports a parent change only to the widget that was moved. When an ancestor was attached
// instead, changeEvent() hears nothing and the first body is built here.
void SettingsContent::showEvent(QShowEvent* event)
{
    // Built inside a screen that reached the tree later: the texts are
    // there now.
    if (!m_body)
        rebuild();
    QWidget::showEvent(event);
}

void SettingsContent::showNotice(const QString& text)
{
    // Without a notice area the text is dropped.
    if (NoticeArea* notices = NoticeArea::root())
        notices->showText(text);
}

QCoro::Task<> SettingsContent::loadWorkspaceSettings()
{
    QPointer<SettingsContent> self(this);
    // The service outlives the content, but m_workspace is a member of it. The local reference
    // stays usable across the three waits below, which run to the end even if the content is
    // deleted meanwhile.
    workspace::WorkspaceSettings& service = m_workspace;
    // An error here leaves the skeleton in place (the uncaught-error handler
    // logs it).
    co_await service.reconcileDefaultProjectToolWithInstalled();
    QList<ProjectLaunchToolOption> installed = co_await service.installedProjectLaunchTools();
    const bool inICloud = co_await service.isWorkspaceRootICloudSynced();
    if (!self)
        co_return;
    // The folder and the tool are read again, since they may have changed during the waits. No
    // wait lies between here and the rebuild, so no half-updated state is shown.
    m_state.workspaceRoot = service.workspaceRoot();
    m_state.workspaceRootInICloud = inICloud;
    m_state.defaultToolExecutable = storedDefaultTool();
    m_state.installedLaunchTools = std::move(installed);
    m_state.isLoading = false;
    rebuild();
}

void SettingsContent::rebuild()
{
    // Without texts the old body stays. The changed state is not lost: the next rebuild that finds
    // texts shows it.
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    // The new body must come first: build() may lift the user card and the organization row out of
    // the old one, which is given up below.
    QWidget* body = SettingsBlocks(m_session, *texts, m_state, m_actions).build(m_views);
    // The old views go after the event in progress: a click on one of them
    // may be what rebuilds the content.
    if (m_body) {
        // Deletion is delayed, so the old body would otherwise stay visible in the layout beside
        // the new one for a moment.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_layout->addWidget(m_body);
    // Comes last, so that a listener already finds the new views through the getters.
    emit rebuilt();
}

QCoro::Task<> SettingsContent::openOrganizationSwitcher()
{
    if (m_onSwitchOrganization) {
        // A copy in the coroutine's frame: the host's switcher may delete the content, and with it
        // the member, while its own coroutine still uses what the function captured.
        AsyncAction hostSwitcher = m_onSwitchOrganization;
        co_await hostSwitcher();
        co_return;
    }
    QPointer<SettingsContent> self(this);
    session::AuthSessionService& session = m_session;
    const std::optional<QString> chosen = co_await showOrganizationSwitcherDialog(this, session);
    // A closed dialog and the organization that is already selected both change nothing.
    if (!self || !chosen || *chosen == session.selectedOrganizationId())
        co_return;
    co_await selectOrganization(*chosen);
}

// Takes the id by value, because the coroutine may still run after the caller's string is gone.
QCoro::Task<> SettingsContent::selectOrganization(QString organizationId)
{
    QPointer<SettingsContent> self(this);
    co_await m_session.selectOrganization(std::move(organizationId));
    // Shows the new organization without relying on the session's signal. If that has already
    // caused a rebuild, the key is equal and the same row is taken over again.
    if (self)
        rebuild();
}

QCoro::Task<> SettingsContent::logout()
{
    // Copied for the same reason as the host's switcher: logging out may remove the settings.
    // Unlike the switcher, this action is called without a check, so the constructor must be given
    // one.
    AsyncAction onLogout = m_onLogout;
    co_await onLogout();
}

QCoro::Task<> SettingsContent::editUserInBrowser()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    // The link and the failure text are copied now, since the content may be gone when the dialog
    // closes.
    const std::optional<QUrl> account = m_links.account;
    const QString failure = texts->local_settings_account_open_failed();
    auto* dialog
        = new BrowserPageConfirmDialog(texts->local_settings_edit_user_title(), texts->local_settings_edit_user_body());
    dialog->setObjectName(QStringLiteral("local-settings-edit-user-dialog"));
    const std::optional<bool> confirmed = co_await showDialog<bool>(dialog, RouteStack::of(this));
    // A dialog closed without an answer counts as a no.
    if (!confirmed.value_or(false))
        co_return;
    platform::UrlLauncher* launcher = core::AppPlatform::plugins().urlLauncher;
    // A missing link, a missing launcher and a failed launch all end in the same notice. The page
    // opens even if the content is gone by then; only the notice needs it.
    const bool opened = account && launcher && launcher->launch(*account);
    if (!opened && self)
        self->showNotice(failure);
}

QCoro::Task<> SettingsContent::openWebPanel()
{
    // Without texts the link is not opened either, since a failure could not be told.
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        co_await openLink(m_links.webPanel, texts->local_settings_web_panel_open_failed());
}

QCoro::Task<> SettingsContent::openWiki()
{
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        co_await openLink(m_links.wiki, texts->local_settings_wiki_open_failed());
}

QCoro::Task<> SettingsContent::openLink(std::optional<QUrl> url, QString failureText)
{
    platform::UrlLauncher* launcher = core::AppPlatform::plugins().urlLauncher;
    const bool opened = url && launcher && launcher->launch(*url);
    if (!opened)
        showNotice(failureText);
    // Nothing is awaited above, so no check of the content is needed. This statement is what makes
    // the function a coroutine.
    co_return;
}

QCoro::Task<> SettingsContent::openWorkspaceRootInFileManager()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    // Made before the wait, because it needs both the texts and the platform from the state.
    const QString failure = l10n::LocalClientMessages::workspaceRootOpenFailureMessage(*texts, m_state.platform);
    const bool opened = co_await m_workspace.platformShell().openPathInFileManager(m_state.workspaceRoot, true);
    if (!opened && self)
        showNotice(failure);
}

void SettingsContent::copyWorkspaceRoot()
{
    // Copying does not depend on the texts; only the notice does.
    QGuiApplication::clipboard()->setText(m_state.workspaceRoot);
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        showNotice(texts->local_settings_workspace_root_copied());
}

QCoro::Task<> SettingsContent::editWorkspaceRoot()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    workspace::WorkspaceSettings& service = m_workspace;
    // Both outcomes are worded now, so the texts are not needed after the picker has closed.
    const QString rejected = texts->local_icloud_workspace_picker_rejected();
    const QString updated = texts->local_settings_workspace_root_updated();

    // Ask for the folder; a cancelled or empty choice changes nothing.
    const std::optional<QString> picked = co_await service.platformShell().pickDirectory(
        m_state.workspaceRoot, texts->local_settings_workspace_root_picker_prompt());
    // A cancelled choice becomes an empty string, so one test covers it, an empty path and one of
    // blanks only. Blanks around a path are cut: "  /work " becomes "/work".
    const QString path = picked.value_or(QString()).trimmed();
    if (path.isEmpty())
        co_return;

    // Refuse a folder synced with the cloud (iCloud Drive).
    const bool synced = co_await service.platformShell().isCloudSyncedPath(path);
    if (!self)
        co_return;
    // The saving flag is not set yet, so a refusal here has nothing to undo and needs no rebuild.
    if (synced) {
        showNotice(rejected);
        co_return;
    }

    // Store it while the menu shows a progress indicator. A failure to
    // store it (such as the Git hooks that follow the folder) clears the
    // indicator and is told, so the row never spins for good.
    m_state.isSavingWorkspaceRoot = true;
    rebuild();
    std::optional<bool> stored;
    // Kept for after the try block, so that a single check of the content covers success and
    // failure alike.
    std::exception_ptr failure;
    try {
        stored = co_await service.setWorkspaceRoot(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // This branch always returns, so below it stored is known to hold a value.
    if (failure) {
        core::QbLogger::error(
            QStringLiteral("[Settings] The workspace root could not be stored"), failure, core::currentStackTrace());
        m_state.isSavingWorkspaceRoot = false;
        rebuild();
        showNotice(core::describeException(failure));
        co_return;
    }

    // A folder the service refuses clears the indicator and is told.
    if (!*stored) {
        m_state.isSavingWorkspaceRoot = false;
        rebuild();
        showNotice(rejected);
        co_return;
    }

    // Show the new folder, with its iCloud state.
    const bool inICloud = co_await service.isWorkspaceRootICloudSynced();
    if (!self)
        co_return;
    // Read back from the service instead of using the picked path, so the row shows what is really
    // in effect.
    m_state.workspaceRoot = service.workspaceRoot();
    m_state.workspaceRootInICloud = inICloud;
    m_state.isSavingWorkspaceRoot = false;
    rebuild();
    // Reached only after the folder was stored and the state updated; a refused or failed change
    // does not tell the host.
    if (m_onWorkspaceRootChanged)
        m_onWorkspaceRootChanged();
    showNotice(updated);
}

QCoro::Task<> SettingsContent::selectDefaultProjectTool()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // The list is empty while loading and when no tool is installed; in both cases there is
    // nothing to choose from.
    if (!texts || m_state.installedLaunchTools.isEmpty())
        co_return;
    QPointer<SettingsContent> self(this);
    workspace::WorkspaceSettings& service = m_workspace;
    const QString current = m_state.defaultToolExecutable;
    auto* dialog = new DefaultToolDialog(*texts, m_state.installedLaunchTools, current);
    const std::optional<QString> chosen = co_await showDialog<QString>(dialog, RouteStack::of(this));
    // Choosing the current tool again stores nothing. A different one is stored below even if the
    // content has gone meanwhile, as only locals are used until the next check.
    if (!chosen || *chosen == current)
        co_return;
    co_await service.setDefaultProjectToolExecutable(*chosen);
    if (!self)
        co_return;
    QList<ProjectLaunchToolOption> installed = co_await service.installedProjectLaunchTools();
    if (!self)
        co_return;
    // The stored default is read back and set together with the fresh list, so that the row and
    // its icon are taken from matching values.
    m_state.defaultToolExecutable = storedDefaultTool();
    m_state.installedLaunchTools = std::move(installed);
    rebuild();
}

QCoro::Task<> SettingsContent::checkForUpdates()
{
    // The row is not tappable during a check, but this method can also be called directly, so the
    // flag is tested here too.
    if (m_state.isCheckingForUpdates)
        co_return;
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    const QString failed = texts->local_version_check_failed();
    m_state.isCheckingForUpdates = true;
    rebuild();
    // Holds an error until the flag is cleared; thrown on at once, it would leave the row with its
    // spinner.
    std::exception_ptr failure;
    try {
        const std::optional<update::AppVersionCheckResult> result = co_await m_versionCheck.checkVersionStatus();
        if (!self)
            co_return;
        // No result means the check failed, which is told by a notice. With a result the dialog is
        // awaited, so the row counts as checking until the dialog is closed.
        if (result)
            co_await showVersionCheckResultDialog(*result, m_updates, RouteStack::of(this));
        else
            showNotice(failed);
    } catch (...) {
        failure = std::current_exception();
    }
    // A result, a missing result and an error all meet here, so the row becomes tappable again in
    // each case.
    if (self) {
        m_state.isCheckingForUpdates = false;
        rebuild();
    }
    // Passed on last, to whoever awaits the check.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace corvane::ui

#include "moc_settings_content.cpp"
