#include "settings_content.h"

#include "default_tool_dialog.h"
#include "icloud_warning_box.h"
#include "selected_organization_row.h"
#include "settings_action_row.h"
#include "settings_menu_button.h"
#include "settings_section_block.h"
#include "settings_user_card.h"
#include "user_initials.h"

#include "core/app_exception.h"
#include "core/app_platform.h"
#include "core/app_version_info.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "core/stack_trace.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "platform/plugins/url_launcher.h"
#include "session/auth_session_service.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/route_stack.h"
#include "ui/main/browser_page_confirm_dialog.h"
#include "ui/main/organization_switcher_dialog.h"
#include "ui/widgets/settings_action_row_loading_skeleton.h"
#include "ui/widgets/version_check_result_dialog.h"
#include "update/app_version_check_service.h"
#include "workspace/launch/default_project_tool.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/mac_os_icloud_path.h"
#include "workspace/service/native_platform_shell.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace corvane::ui {

using workspace::ProjectLaunchToolOption;

namespace {

// The rows of a block on one card.
QWidget* card(const QList<QWidget*>& rows)
{
    auto* box = new RoundedBox(&AppColorPalette::surface, 12);
    box->setOutline(&AppColorPalette::border);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return box;
}

IconView* trailingIcon(const QString& glyph)
{
    auto* icon = new IconView(glyph, 20);
    icon->setColorRole(&AppColorPalette::textSecondary);
    return icon;
}

} // namespace

SettingsContent::SettingsContent(AsyncAction onLogout, AsyncAction onSwitchOrganization,
    std::function<void()> onWorkspaceRootChanged, QWidget* parent)
    : QWidget(parent)
    , m_session(core::di().get<session::AuthSessionService>())
    , m_workspace(core::di().get<workspace::DeveloperWorkspaceService>())
    , m_onLogout(std::move(onLogout))
    , m_onSwitchOrganization(std::move(onSwitchOrganization))
    , m_onWorkspaceRootChanged(std::move(onWorkspaceRootChanged))
    , m_links(SettingsLinks::fromBuildSettings())
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("local-settings-content"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The folder and the default tool show at once; the rest loads once.
    m_workspaceRoot = m_workspace.workspaceRoot();
    m_defaultToolExecutable = storedDefaultTool();
    connect(&m_session, &session::AuthSessionService::changed, this, &SettingsContent::rebuild);
    core::spawnDetached(loadWorkspaceSettings());
    rebuild();
}

SettingsContent::~SettingsContent() = default;

SettingsUserCard* SettingsContent::userCard() const
{
    return m_userCard;
}

SelectedOrganizationRow* SettingsContent::organizationRow() const
{
    return m_organizationRow;
}

QWidget* SettingsContent::loadingSkeleton() const
{
    return m_skeleton;
}

SettingsActionRow* SettingsContent::defaultToolRow() const
{
    return m_defaultToolRow;
}

SettingsMenuButton* SettingsContent::defaultToolMenu() const
{
    return m_defaultToolMenu;
}

SettingsActionRow* SettingsContent::workspaceRootRow() const
{
    return m_workspaceRootRow;
}

SettingsMenuButton* SettingsContent::workspaceRootMenu() const
{
    return m_workspaceRootMenu;
}

QWidget* SettingsContent::iCloudWarning() const
{
    return m_iCloudWarning;
}

SettingsActionRow* SettingsContent::webPanelRow() const
{
    return m_webPanelRow;
}

SettingsActionRow* SettingsContent::wikiRow() const
{
    return m_wikiRow;
}

SettingsActionRow* SettingsContent::updateRow() const
{
    return m_updateRow;
}

QString SettingsContent::storedDefaultTool() const
{
    return m_workspace.defaultProjectToolExecutable().value_or(workspace::DefaultProjectTool::fallbackId);
}

std::optional<ProjectLaunchToolOption> SettingsContent::selectedInstalledProjectLaunchTool() const
{
    for (const ProjectLaunchToolOption& option : m_installedLaunchTools)
        if (option.executable() == m_defaultToolExecutable)
            return option;
    return std::nullopt;
}

void SettingsContent::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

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
    if (NoticeArea* notices = NoticeArea::root())
        notices->showText(text);
}

QCoro::Task<> SettingsContent::loadWorkspaceSettings()
{
    QPointer<SettingsContent> self(this);
    workspace::DeveloperWorkspaceService& service = m_workspace;
    // An error here leaves the skeleton in place (the uncaught-error handler
    // logs it).
    co_await service.reconcileDefaultProjectToolWithInstalled();
    QList<ProjectLaunchToolOption> installed = co_await service.installedProjectLaunchTools();
    const bool inICloud = co_await service.isWorkspaceRootICloudSynced();
    if (!self)
        co_return;
    m_workspaceRoot = service.workspaceRoot();
    m_workspaceRootInICloud = inICloud;
    m_defaultToolExecutable = storedDefaultTool();
    m_installedLaunchTools = std::move(installed);
    m_isLoading = false;
    rebuild();
}

void SettingsContent::rebuild()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    // The old views go after the event in progress: a click on one of them
    // may be what rebuilds the content.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_userCard = nullptr;
    m_organizationRow = nullptr;
    m_skeleton = nullptr;
    m_defaultToolRow = nullptr;
    m_defaultToolMenu = nullptr;
    m_workspaceRootRow = nullptr;
    m_workspaceRootMenu = nullptr;
    m_iCloudWarning = nullptr;
    m_webPanelRow = nullptr;
    m_wikiRow = nullptr;
    m_updateRow = nullptr;
    m_body = new QWidget;
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(buildUserBlock(*texts));
    if (QWidget* organization = buildOrganizationBlock(*texts))
        layout->addWidget(organization);
    layout->addWidget(buildWorkspaceBlock(*texts));
    layout->addWidget(buildWebBlock(*texts));
    layout->addWidget(buildApplicationBlock(*texts));
    layout->addWidget(buildAboutBlock(*texts));
    m_layout->addWidget(m_body);
    emit rebuilt();
}

QWidget* SettingsContent::buildUserBlock(const l10n::AppLocalizations& texts)
{
    const std::optional<session::AuthenticatedUser>& user = m_session.user();
    QString initials = initialsFromUser(QStringLiteral("U"));
    std::optional<QString> avatarUrl;
    if (user) {
        initials = initialsFromUser(!user->name.isEmpty() ? user->name : user->email);
        if (user->avatarUrl)
            avatarUrl = m_session.resolveBackendMediaUrl(user->avatarUrl);
    }
    QPointer<SettingsContent> self(this);
    m_userCard = new SettingsUserCard(
        initials, user ? user->name : texts.local_settings_not_signed_in(), user ? user->email : QString(), avatarUrl,
        { texts.corvane_tooltip_open_user_menu(), texts.corvane_action_edit(), texts.corvane_action_logout() },
        [self] {
            if (self)
                core::spawnDetached(self->editUserInBrowser());
        },
        [self] {
            if (self)
                core::spawnDetached(self->logout());
        });
    return new SettingsSectionBlock(texts.local_settings_user_section(), card({ m_userCard }));
}

QWidget* SettingsContent::buildOrganizationBlock(const l10n::AppLocalizations& texts)
{
    const std::optional<session::UserOrganization> organization = m_session.selectedOrganization();
    if (!organization)
        return nullptr;
    QPointer<SettingsContent> self(this);
    m_organizationRow = new SelectedOrganizationRow(m_session, *organization,
        l10n::LocalClientMessages::organizationProjectLine(
            texts, organization->role, static_cast<int>(organization->projectCount)),
        [self] {
            if (self)
                core::spawnDetached(self->openOrganizationSwitcher());
        });
    return new SettingsSectionBlock(texts.local_settings_organization_section(), card({ m_organizationRow }));
}

QWidget* SettingsContent::buildWorkspaceBlock(const l10n::AppLocalizations& texts)
{
    QPointer<SettingsContent> self(this);
    QList<QWidget*> rows;
    if (m_isLoading) {
        m_skeleton = new SettingsActionRowLoadingSkeleton;
        m_skeleton->setObjectName(QStringLiteral("local-settings-loading"));
        rows.append(m_skeleton);
    } else if (!m_installedLaunchTools.isEmpty()) {
        const std::optional<ProjectLaunchToolOption> selected = selectedInstalledProjectLaunchTool();
        m_defaultToolMenu = new SettingsMenuButton(texts.local_settings_default_tool_actions(),
            { { texts.local_settings_select_default_tool(), QStringLiteral("local-settings-select-default-tool"),
                [self] {
                    if (self)
                        core::spawnDetached(self->selectDefaultProjectTool());
                } } });
        m_defaultToolMenu->setObjectName(QStringLiteral("local-settings-default-tool-menu"));
        m_defaultToolRow
            = new SettingsActionRow(texts.local_settings_default_tool(), selected ? selected->label() : QString(),
                m_defaultToolMenu, {}, selected ? std::optional<QString>(selected->iconAsset()) : std::nullopt);
        m_defaultToolRow->setObjectName(QStringLiteral("local-settings-default-tool"));
        rows.append(m_defaultToolRow);
    }

    QWidget* trailing = nullptr;
    if (m_isSavingWorkspaceRoot) {
        trailing = new CircularSpinner(18, 2);
        trailing->setObjectName(QStringLiteral("local-settings-workspace-root-saving"));
    } else {
        m_workspaceRootMenu = new SettingsMenuButton(texts.local_settings_workspace_root_actions(),
            {
                { l10n::LocalClientMessages::openInFileManagerLabel(texts),
                    QStringLiteral("local-settings-open-workspace-root"),
                    [self] {
                        if (self)
                            core::spawnDetached(self->openWorkspaceRootInFileManager());
                    } },
                { workspace::NativePlatformShell::copyPathLabel(texts),
                    QStringLiteral("local-settings-copy-workspace-root"),
                    [self] {
                        if (self)
                            self->copyWorkspaceRoot();
                    } },
                { texts.local_settings_workspace_root_edit(), QStringLiteral("local-settings-edit-workspace-root"),
                    [self] {
                        if (self)
                            core::spawnDetached(self->editWorkspaceRoot());
                    } },
            });
        m_workspaceRootMenu->setObjectName(QStringLiteral("local-settings-workspace-root-menu"));
        trailing = m_workspaceRootMenu;
    }
    m_workspaceRootRow = new SettingsActionRow(texts.local_settings_workspace_root(), m_workspaceRoot, trailing, {},
        QStringLiteral("assets/tech-icons/finder.png"));
    m_workspaceRootRow->setObjectName(QStringLiteral("local-settings-workspace-root"));
    rows.append(m_workspaceRootRow);

    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(card(rows));
    if (m_workspaceRootInICloud) {
        m_iCloudWarning = new ICloudWarningBox(texts.local_icloud_workspace_current_warning());
        layout->addWidget(m_iCloudWarning);
    }
    return new SettingsSectionBlock(texts.local_settings_workspace_section(), block);
}

QWidget* SettingsContent::buildWebBlock(const l10n::AppLocalizations& texts)
{
    QPointer<SettingsContent> self(this);
    m_webPanelRow = new SettingsActionRow(
        texts.local_settings_web_panel_title(), texts.local_settings_web_panel_body(),
        trailingIcon(QStringLiteral("open_in_new")),
        [self] {
            if (self)
                core::spawnDetached(self->openWebPanel());
        },
        QStringLiteral("assets/tech-icons/gitlab.png"));
    m_webPanelRow->setObjectName(QStringLiteral("local-settings-web-panel"));
    m_wikiRow = new SettingsActionRow(
        texts.local_settings_wiki_title(), texts.local_settings_wiki_body(),
        trailingIcon(QStringLiteral("open_in_new")),
        [self] {
            if (self)
                core::spawnDetached(self->openWiki());
        },
        QStringLiteral("assets/tech-icons/documentation.png"));
    m_wikiRow->setObjectName(QStringLiteral("local-settings-wiki"));
    return new SettingsSectionBlock(texts.local_settings_web_section(), card({ m_webPanelRow, m_wikiRow }));
}

QWidget* SettingsContent::buildApplicationBlock(const l10n::AppLocalizations& texts)
{
    QPointer<SettingsContent> self(this);
    QWidget* trailing = nullptr;
    std::function<void()> onTap;
    if (m_isCheckingForUpdates) {
        trailing = new CircularSpinner(18, 2);
    } else {
        trailing = trailingIcon(QStringLiteral("system_update"));
        onTap = [self] {
            if (self)
                core::spawnDetached(self->checkForUpdates());
        };
    }
    m_updateRow = new SettingsActionRow(texts.local_settings_check_for_updates(),
        texts.local_settings_app_version_label(core::AppVersionInfo::versionLabel()), trailing, onTap);
    m_updateRow->setObjectName(QStringLiteral("local-settings-check-updates"));
    return new SettingsSectionBlock(texts.local_settings_app_section(), card({ m_updateRow }));
}

QWidget* SettingsContent::buildAboutBlock(const l10n::AppLocalizations& texts)
{
    auto* environment
        = new SettingsActionRow(texts.local_settings_about_environment(), QStringLiteral("prod"), nullptr);
    environment->setObjectName(QStringLiteral("local-settings-about-environment"));
    auto* version
        = new SettingsActionRow(texts.local_settings_about_version(), core::AppVersionInfo::version(), nullptr);
    version->setObjectName(QStringLiteral("local-settings-about-version"));
    auto* build
        = new SettingsActionRow(texts.local_settings_about_build(), core::AppVersionInfo::buildNumber(), nullptr);
    build->setObjectName(QStringLiteral("local-settings-about-build"));
    return new SettingsSectionBlock(texts.settings_about(), card({ environment, version, build }));
}

QCoro::Task<> SettingsContent::openOrganizationSwitcher()
{
    if (m_onSwitchOrganization) {
        AsyncAction hostSwitcher = m_onSwitchOrganization;
        co_await hostSwitcher();
        co_return;
    }
    QPointer<SettingsContent> self(this);
    session::AuthSessionService& session = m_session;
    const std::optional<QString> chosen = co_await showOrganizationSwitcherDialog(this, session);
    if (!self || !chosen || *chosen == session.selectedOrganizationId())
        co_return;
    co_await selectOrganization(*chosen);
}

QCoro::Task<> SettingsContent::selectOrganization(QString organizationId)
{
    QPointer<SettingsContent> self(this);
    co_await m_session.selectOrganization(std::move(organizationId));
    if (self)
        rebuild();
}

QCoro::Task<> SettingsContent::logout()
{
    AsyncAction onLogout = m_onLogout;
    co_await onLogout();
}

QCoro::Task<> SettingsContent::editUserInBrowser()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    const std::optional<QUrl> account = m_links.account;
    const QString failure = texts->local_settings_account_open_failed();
    auto* dialog
        = new BrowserPageConfirmDialog(texts->local_settings_edit_user_title(), texts->local_settings_edit_user_body());
    dialog->setObjectName(QStringLiteral("local-settings-edit-user-dialog"));
    const std::optional<bool> confirmed = co_await showDialog<bool>(dialog, RouteStack::of(this));
    if (!confirmed.value_or(false))
        co_return;
    platform::UrlLauncher* launcher = core::AppPlatform::plugins().urlLauncher;
    const bool opened = account && launcher && launcher->launch(*account);
    if (!opened && self)
        self->showNotice(failure);
}

QCoro::Task<> SettingsContent::openWebPanel()
{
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
    co_return;
}

QCoro::Task<> SettingsContent::openWorkspaceRootInFileManager()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    const QString failure = l10n::LocalClientMessages::workspaceRootOpenFailureMessage(*texts);
    const bool opened = co_await m_workspace.platformShell().openPathInFileManager(m_workspaceRoot, true);
    if (!opened && self)
        showNotice(failure);
}

void SettingsContent::copyWorkspaceRoot()
{
    QGuiApplication::clipboard()->setText(m_workspaceRoot);
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        showNotice(texts->local_settings_workspace_root_copied());
}

QCoro::Task<> SettingsContent::editWorkspaceRoot()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    workspace::DeveloperWorkspaceService& service = m_workspace;
    const QString rejected = texts->local_icloud_workspace_picker_rejected();
    const QString updated = texts->local_settings_workspace_root_updated();

    // 1. The folder chooser; cancelled or empty: nothing.
    const std::optional<QString> picked = co_await service.platformShell().pickDirectory(
        m_workspaceRoot, texts->local_settings_workspace_root_picker_prompt());
    const QString path = picked.value_or(QString()).trimmed();
    if (path.isEmpty())
        co_return;

    // 2. No folder in iCloud Drive.
    const bool synced = co_await service.iCloudPath().isICloudSyncedPath(path);
    if (!self)
        co_return;
    if (synced) {
        showNotice(rejected);
        co_return;
    }

    // 3. Stored, while the menu shows a progress indicator. A failure to
    //    store it (such as the Git hooks that follow the folder) clears the
    //    indicator and is told, so the row never spins for good.
    m_isSavingWorkspaceRoot = true;
    rebuild();
    std::optional<bool> stored;
    std::exception_ptr failure;
    try {
        stored = co_await service.setWorkspaceRoot(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        core::QbLogger::error(
            QStringLiteral("[Settings] The workspace root could not be stored"), failure, core::currentStackTrace());
        m_isSavingWorkspaceRoot = false;
        rebuild();
        showNotice(core::describeException(failure));
        co_return;
    }

    // 5. Refused by the service.
    if (!*stored) {
        m_isSavingWorkspaceRoot = false;
        rebuild();
        showNotice(rejected);
        co_return;
    }

    // 4. The new folder, with its iCloud state.
    const bool inICloud = co_await service.isWorkspaceRootICloudSynced();
    if (!self)
        co_return;
    m_workspaceRoot = service.workspaceRoot();
    m_workspaceRootInICloud = inICloud;
    m_isSavingWorkspaceRoot = false;
    rebuild();
    if (m_onWorkspaceRootChanged)
        m_onWorkspaceRootChanged();
    showNotice(updated);
}

QCoro::Task<> SettingsContent::selectDefaultProjectTool()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts || m_installedLaunchTools.isEmpty())
        co_return;
    QPointer<SettingsContent> self(this);
    workspace::DeveloperWorkspaceService& service = m_workspace;
    const QString current = m_defaultToolExecutable;
    auto* dialog = new DefaultToolDialog(*texts, m_installedLaunchTools, current);
    const std::optional<QString> chosen = co_await showDialog<QString>(dialog, RouteStack::of(this));
    if (!chosen || *chosen == current)
        co_return;
    co_await service.setDefaultProjectToolExecutable(*chosen);
    if (!self)
        co_return;
    QList<ProjectLaunchToolOption> installed = co_await service.installedProjectLaunchTools();
    if (!self)
        co_return;
    m_defaultToolExecutable = storedDefaultTool();
    m_installedLaunchTools = std::move(installed);
    rebuild();
}

QCoro::Task<> SettingsContent::checkForUpdates()
{
    if (m_isCheckingForUpdates)
        co_return;
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        co_return;
    QPointer<SettingsContent> self(this);
    const QString failed = texts->local_version_check_failed();
    m_isCheckingForUpdates = true;
    rebuild();
    std::exception_ptr failure;
    try {
        const std::optional<update::AppVersionCheckResult> result
            = co_await core::di().get<update::AppVersionCheckService>().checkVersionStatus();
        if (!self)
            co_return;
        if (result)
            co_await showVersionCheckResultDialog(*result, RouteStack::of(this));
        else
            showNotice(failed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_isCheckingForUpdates = false;
        rebuild();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace corvane::ui
