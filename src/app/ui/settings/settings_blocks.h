#pragma once

#include "settings_state.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace corvane::l10n {
class AppLocalizations;
}
namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class SelectedOrganizationRow;
class SettingsActionRow;
class SettingsMenuButton;
class SettingsUserCard;

// The actions the views of the settings run.
struct SettingsActions {
    std::function<void()> editUser;
    std::function<void()> logout;
    std::function<void()> switchOrganization;
    std::function<void()> selectDefaultTool;
    std::function<void()> openWorkspaceRoot;
    std::function<void()> copyWorkspaceRoot;
    std::function<void()> editWorkspaceRoot;
    std::function<void()> openWebPanel;
    std::function<void()> openWiki;
    std::function<void()> checkForUpdates;
};

// The views of the last build, null where a view is not shown, and what the
// user card and the organization row showed.
struct SettingsViews {
    QPointer<SettingsUserCard> userCard;
    QPointer<SelectedOrganizationRow> organizationRow;
    QPointer<QWidget> loadingSkeleton;
    QPointer<SettingsActionRow> defaultToolRow;
    QPointer<SettingsMenuButton> defaultToolMenu;
    QPointer<SettingsActionRow> workspaceRootRow;
    QPointer<SettingsMenuButton> workspaceRootMenu;
    QPointer<QWidget> iCloudWarning;
    QPointer<SettingsActionRow> webPanelRow;
    QPointer<SettingsActionRow> wikiRow;
    QPointer<SettingsActionRow> updateRow;
    QString userCardKey;
    QString organizationRowKey;
};

// Builds the blocks of the settings from top to bottom: user, organization
// (only with a selected one), workspace, links, application and About. The
// user card and the organization row of the last build are taken over when
// what they show is the same, so their pictures are not loaded again.
class SettingsBlocks final {
public:
    SettingsBlocks(const session::AuthSessionService& session, const l10n::AppLocalizations& texts,
        const SettingsState& state, const SettingsActions& actions);

    // The blocks in one view; views gets the new build's views.
    QWidget* build(SettingsViews& views) const;

private:
    QWidget* userBlock(SettingsViews& views) const;
    QWidget* organizationBlock(SettingsViews& views) const;
    QWidget* workspaceBlock(SettingsViews& views) const;
    QWidget* webBlock(SettingsViews& views) const;
    QWidget* applicationBlock(SettingsViews& views) const;
    QWidget* aboutBlock() const;

    const session::AuthSessionService& m_session;
    const l10n::AppLocalizations& m_texts;
    const SettingsState& m_state;
    const SettingsActions& m_actions;
};

} // namespace corvane::ui
