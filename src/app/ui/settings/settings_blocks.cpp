/*
 * Turns the state, the session and the localized texts into a fresh widget tree. build() asks one
 * method per block for a titled section, and most of them put their rows on a card first. The rows
 * and menus that are looked up later go into the caller's SettingsViews, which also carries the
 * user card and the organization row from one build to the next. Those two are lifted out of the
 * old tree while a key joined from their shown values stays the same. So the caller has to pass
 * the same SettingsViews every time and keep the old tree until build() has returned.
 */
#include "settings_blocks.h"

#include "icloud_warning_box.h"
#include "selected_organization_row.h"
#include "settings_action_row.h"
#include "settings_menu_button.h"
#include "settings_section_block.h"
#include "settings_user_card.h"
#include "user_initials.h"

#include "core/app_version_info.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "session/auth_session_service.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/rounded_box.h"
#include "ui/tools/tool_icons.h"
#include "ui/widgets/settings_action_row_loading_skeleton.h"
#include "workspace/service/native_platform_shell.h"

#include <QStringList>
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
    // The layout is installed on the box, so adding a row makes the box its parent: the rows are
    // deleted with the card, and a row taken over from the last build changes owner here.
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

// The view of the last build when it showed the same: taken out of the old
// build for the new one. Otherwise none, and the key is remembered.
template <typename View> View* takeOver(const QPointer<View>& view, const QString& key, QString& lastKey)
{
    // The key alone is not enough: the pointer turns null when the view was deleted, and then a
    // new one is needed even for an equal key. On the first build both are empty and the caller
    // creates the view. After a changed key the old view stays in the old tree and goes with it.
    if (!view || key != lastKey) {
        lastKey = key;
        return nullptr;
    }
    // Without this the view would be deleted together with the old tree. Changing the parent also
    // hides a widget, which is why the callers show it again.
    view->setParent(nullptr);
    return view.data();
}

} // namespace

// Keeps references only, so all four arguments must outlive this object.
SettingsBlocks::SettingsBlocks(const session::AuthSessionService& session, const l10n::AppLocalizations& texts,
    const SettingsState& state, const SettingsActions& actions)
    : m_session(session)
    , m_texts(texts)
    , m_state(state)
    , m_actions(actions)
{
}

QWidget* SettingsBlocks::build(SettingsViews& views) const
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(userBlock(views));
    // Null without a selected organization. Skipping it keeps the layout at a single gap of 24
    // between the user and the workspace.
    if (QWidget* organization = organizationBlock(views))
        layout->addWidget(organization);
    layout->addWidget(workspaceBlock(views));
    layout->addWidget(webBlock(views));
    layout->addWidget(applicationBlock(views));
    layout->addWidget(aboutBlock());
    return body;
}

QWidget* SettingsBlocks::userBlock(SettingsViews& views) const
{
    const std::optional<session::AuthenticatedUser>& user = m_session.user();
    // Without a user the initials are made from "U". With one they come from the name, or from the
    // email when the name is empty; the name line itself has no such fallback.
    QString initials = initialsFromUser(QStringLiteral("U"));
    std::optional<QString> avatarUrl;
    if (user) {
        initials = initialsFromUser(!user->name.isEmpty() ? user->name : user->email);
        if (user->avatarUrl)
            avatarUrl = m_session.resolveBackendMediaUrl(user->avatarUrl);
    }
    const QString name = user ? user->name : m_texts.local_settings_not_signed_in();
    const QString email = user ? user->email : QString();
    const SettingsUserCard::Texts menu { m_texts.corvane_tooltip_open_user_menu(), m_texts.corvane_action_edit(),
        m_texts.corvane_action_logout() };
    // Everything the card shows is in the key, the menu texts too, so a change of language
    // replaces the card. The line break keeps neighbours apart: "ab", "c" and "a", "bc" would both
    // join to "abc" without it. The actions are not part of the key, so a card taken over keeps
    // those it was created with.
    const QString key
        = QStringList { initials, name, email, avatarUrl.value_or(QString()), menu.menuTooltip, menu.edit, menu.logout }
              .join(QLatin1Char('\n'));
    SettingsUserCard* userCard = takeOver(views.userCard, key, views.userCardKey);
    if (!userCard)
        userCard = new SettingsUserCard(initials, name, email, avatarUrl, menu, m_actions.editUser, m_actions.logout);
    views.userCard = userCard;
    QWidget* box = card({ userCard });
    // Only now, inside the box: shown without a parent, the card would open as a window of its
    // own.
    userCard->show();
    return new SettingsSectionBlock(m_texts.local_settings_user_section(), box);
}

QWidget* SettingsBlocks::organizationBlock(SettingsViews& views) const
{
    const std::optional<session::UserOrganization> organization = m_session.selectedOrganization();
    if (!organization) {
        // The old row may still exist until its tree is deleted. Forgetting it means that a later
        // selection of the same organization creates a new row, although the remembered key still
        // matches.
        views.organizationRow = nullptr;
        return nullptr;
    }
    const QString projectLine = l10n::LocalClientMessages::organizationProjectLine(
        m_texts, organization->role, static_cast<int>(organization->projectCount));
    // The id keeps two organizations with equal name, role and picture apart. The project line is
    // already localized, so it brings the language, the role and the project count into the key.
    const QString key = QStringList { organization->id, organization->name, projectLine,
        m_session.resolveBackendMediaUrl(organization->logoUrl) }
                            .join(QLatin1Char('\n'));
    SelectedOrganizationRow* row = takeOver(views.organizationRow, key, views.organizationRowKey);
    if (!row)
        row = new SelectedOrganizationRow(m_session, *organization, projectLine, m_actions.switchOrganization);
    views.organizationRow = row;
    QWidget* box = card({ row });
    row->show();
    return new SettingsSectionBlock(m_texts.local_settings_organization_section(), box);
}

QWidget* SettingsBlocks::workspaceBlock(SettingsViews& views) const
{
    // Which of these views exist depends on the state below. The old ones are deleted with a
    // delay, so without the reset the pointers would lead to views that are no longer shown.
    views.loadingSkeleton = nullptr;
    views.defaultToolRow = nullptr;
    views.defaultToolMenu = nullptr;
    views.workspaceRootMenu = nullptr;
    views.iCloudWarning = nullptr;
    QList<QWidget*> rows;
    // Three cases: the skeleton while loading, the default tool once tools are known, and no row
    // at all when loading found none. The workspace folder follows in each case.
    if (m_state.isLoading) {
        views.loadingSkeleton = new SettingsActionRowLoadingSkeleton;
        views.loadingSkeleton->setObjectName(QStringLiteral("local-settings-loading"));
        rows.append(views.loadingSkeleton);
    } else if (!m_state.installedLaunchTools.isEmpty()) {
        const std::optional<ProjectLaunchToolOption> selected = m_state.selectedInstalledProjectLaunchTool();
        views.defaultToolMenu = new SettingsMenuButton(m_texts.local_settings_default_tool_actions(),
            { { m_texts.local_settings_select_default_tool(), QStringLiteral("local-settings-select-default-tool"),
                m_actions.selectDefaultTool } });
        views.defaultToolMenu->setObjectName(QStringLiteral("local-settings-default-tool-menu"));
        // Without a selected tool the row stays, with an empty subtitle and no icon, so the menu
        // to choose one remains in reach. The empty tap action leaves the row itself unclickable;
        // only its menu acts.
        views.defaultToolRow
            = new SettingsActionRow(m_texts.local_settings_default_tool(), selected ? selected->label() : QString(),
                views.defaultToolMenu, {}, selected ? std::optional<QString>(selected->iconAsset()) : std::nullopt);
        views.defaultToolRow->setObjectName(QStringLiteral("local-settings-default-tool"));
        rows.append(views.defaultToolRow);
    }

    QWidget* trailing = nullptr;
    // The spinner takes the place of the menu, so workspaceRootMenu stays null and no second edit
    // can start from this row while the first is being stored.
    if (m_state.isSavingWorkspaceRoot) {
        trailing = new CircularSpinner(18, 2);
        trailing->setObjectName(QStringLiteral("local-settings-workspace-root-saving"));
    } else {
        views.workspaceRootMenu = new SettingsMenuButton(m_texts.local_settings_workspace_root_actions(),
            {
                { l10n::LocalClientMessages::openInFileManagerLabel(m_texts, m_state.platform),
                    QStringLiteral("local-settings-open-workspace-root"), m_actions.openWorkspaceRoot },
                { workspace::NativePlatformShell::copyPathLabel(m_texts),
                    QStringLiteral("local-settings-copy-workspace-root"), m_actions.copyWorkspaceRoot },
                { m_texts.local_settings_workspace_root_edit(), QStringLiteral("local-settings-edit-workspace-root"),
                    m_actions.editWorkspaceRoot },
            });
        views.workspaceRootMenu->setObjectName(QStringLiteral("local-settings-workspace-root-menu"));
        trailing = views.workspaceRootMenu;
    }
    views.workspaceRootRow = new SettingsActionRow(m_texts.local_settings_workspace_root(), m_state.workspaceRoot,
        trailing, {}, fileManagerAssetPath(m_state.platform));
    views.workspaceRootRow->setObjectName(QStringLiteral("local-settings-workspace-root"));
    rows.append(views.workspaceRootRow);

    // The warning belongs under the card, not on it, so a plain widget stacks the two inside one
    // section.
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(card(rows));
    if (m_state.workspaceRootInICloud) {
        views.iCloudWarning = new ICloudWarningBox(m_texts.local_icloud_workspace_current_warning());
        layout->addWidget(views.iCloudWarning);
    }
    return new SettingsSectionBlock(m_texts.local_settings_workspace_section(), block);
}

// Both rows are built whether or not their links are configured; a missing link is only reported
// when its row is tapped.
QWidget* SettingsBlocks::webBlock(SettingsViews& views) const
{
    views.webPanelRow = new SettingsActionRow(m_texts.local_settings_web_panel_title(),
        m_texts.local_settings_web_panel_body(), trailingIcon(QStringLiteral("open_in_new")), m_actions.openWebPanel,
        QStringLiteral("assets/tech-icons/gitlab.png"));
    views.webPanelRow->setObjectName(QStringLiteral("local-settings-web-panel"));
    views.wikiRow = new SettingsActionRow(m_texts.local_settings_wiki_title(), m_texts.local_settings_wiki_body(),
        trailingIcon(QStringLiteral("open_in_new")), m_actions.openWiki,
        QStringLiteral("assets/tech-icons/documentation.png"));
    views.wikiRow->setObjectName(QStringLiteral("local-settings-wiki"));
    return new SettingsSectionBlock(m_texts.local_settings_web_section(), card({ views.webPanelRow, views.wikiRow }));
}

QWidget* SettingsBlocks::applicationBlock(SettingsViews& views) const
{
    // While a check runs the row shows a progress indicator and cannot be
    // tapped: one check at a time.
    QWidget* trailing = nullptr;
    // Stays empty during a check, and an empty function makes isTappable() false.
    std::function<void()> onTap;
    if (m_state.isCheckingForUpdates) {
        trailing = new CircularSpinner(18, 2);
    } else {
        trailing = trailingIcon(QStringLiteral("system_update"));
        onTap = m_actions.checkForUpdates;
    }
    views.updateRow = new SettingsActionRow(m_texts.local_settings_check_for_updates(),
        m_texts.local_settings_app_version_label(core::AppVersionInfo::versionLabel()), trailing, onTap);
    views.updateRow->setObjectName(QStringLiteral("local-settings-check-updates"));
    return new SettingsSectionBlock(m_texts.local_settings_app_section(), card({ views.updateRow }));
}

// Needs no SettingsViews: the rows show fixed values, have neither a trailing view nor a tap
// action, and are not looked up after the build.
QWidget* SettingsBlocks::aboutBlock() const
{
    auto* environment
        = new SettingsActionRow(m_texts.local_settings_about_environment(), QStringLiteral("prod"), nullptr);
    environment->setObjectName(QStringLiteral("local-settings-about-environment"));
    auto* version
        = new SettingsActionRow(m_texts.local_settings_about_version(), core::AppVersionInfo::version(), nullptr);
    version->setObjectName(QStringLiteral("local-settings-about-version"));
    auto* build
        = new SettingsActionRow(m_texts.local_settings_about_build(), core::AppVersionInfo::buildNumber(), nullptr);
    build->setObjectName(QStringLiteral("local-settings-about-build"));
    return new SettingsSectionBlock(m_texts.settings_about(), card({ environment, version, build }));
}

} // namespace corvane::ui
