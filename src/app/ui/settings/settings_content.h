#pragma once

#include "settings_blocks.h"
#include "settings_links.h"
#include "settings_state.h"

#include "workspace/models/project_launch_tool_option.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corvane::l10n {
class AppLocalizations;
}
namespace corvane::session {
class AuthSessionService;
}
namespace corvane::update {
class UpdateInstaller;
class VersionStatusCheck;
} // namespace corvane::update
namespace corvane::workspace {
class WorkspaceSettings;
}

namespace corvane::ui {

struct AppServices;

class SelectedOrganizationRow;
class SettingsActionRow;
class SettingsMenuButton;
class SettingsUserCard;

// The settings, shown in the main window's settings section and on the
// "/settings" page: the user with edit and logout, the selected
// organization with the switcher, the workspace (default launcher, the
// workspace folder with its actions, a warning when it lies in iCloud
// Drive), links into the web frontend, the update check and About. It loads
// the workspace settings once, and builds itself anew from its state and the
// session at every change of either.
class SettingsContent final : public QWidget {
    Q_OBJECT
public:
    using AsyncAction = std::function<QCoro::Task<>()>;

    // What the settings call: the session, the workspace's settings, the
    // version check and the update's installer. They outlive the content.
    struct Services {
        session::AuthSessionService& session;
        workspace::WorkspaceSettings& workspace;
        update::VersionStatusCheck& versionCheck;
        update::UpdateInstaller& updates;

        static Services app(const AppServices& services);
    };

    // onLogout logs out; onSwitchOrganization opens the host's organization
    // switcher (without it the content opens the switcher itself);
    // onWorkspaceRootChanged follows a new workspace folder.
    SettingsContent(Services services, AsyncAction onLogout, AsyncAction onSwitchOrganization = {},
        std::function<void()> onWorkspaceRootChanged = {}, QWidget* parent = nullptr);
    ~SettingsContent() override;

    // State.
    const SettingsState& state() const { return m_state; }
    bool isLoading() const { return m_state.isLoading; }
    bool isSavingWorkspaceRoot() const { return m_state.isSavingWorkspaceRoot; }
    bool isCheckingForUpdates() const { return m_state.isCheckingForUpdates; }
    bool workspaceRootInICloud() const { return m_state.workspaceRootInICloud; }
    const QString& workspaceRoot() const { return m_state.workspaceRoot; }
    const QString& defaultToolExecutable() const { return m_state.defaultToolExecutable; }
    const QList<workspace::ProjectLaunchToolOption>& installedLaunchTools() const
    {
        return m_state.installedLaunchTools;
    }

    // The views of the current build; null where a view is not shown.
    SettingsUserCard* userCard() const;
    SelectedOrganizationRow* organizationRow() const;
    QWidget* loadingSkeleton() const;
    SettingsActionRow* defaultToolRow() const;
    SettingsMenuButton* defaultToolMenu() const;
    SettingsActionRow* workspaceRootRow() const;
    SettingsMenuButton* workspaceRootMenu() const;
    QWidget* iCloudWarning() const;
    SettingsActionRow* webPanelRow() const;
    SettingsActionRow* wikiRow() const;
    SettingsActionRow* updateRow() const;

    // The actions of the menus and rows.
    QCoro::Task<> openOrganizationSwitcher();
    QCoro::Task<> logout();
    QCoro::Task<> editUserInBrowser();
    QCoro::Task<> openWebPanel();
    QCoro::Task<> openWiki();
    QCoro::Task<> openWorkspaceRootInFileManager();
    void copyWorkspaceRoot();
    QCoro::Task<> editWorkspaceRoot();
    QCoro::Task<> selectDefaultProjectTool();
    QCoro::Task<> checkForUpdates();

signals:
    // The content was built anew.
    void rebuilt();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadWorkspaceSettings();
    QCoro::Task<> selectOrganization(QString organizationId);
    QCoro::Task<> openLink(std::optional<QUrl> url, QString failureText);
    SettingsActions makeActions();
    QString storedDefaultTool() const;
    void showNotice(const QString& text);
    void rebuild();

    session::AuthSessionService& m_session;
    workspace::WorkspaceSettings& m_workspace;
    update::VersionStatusCheck& m_versionCheck;
    update::UpdateInstaller& m_updates;
    AsyncAction m_onLogout;
    AsyncAction m_onSwitchOrganization;
    std::function<void()> m_onWorkspaceRootChanged;
    const SettingsLinks m_links;
    SettingsState m_state;
    const SettingsActions m_actions;

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
    SettingsViews m_views;
};

} // namespace corvane::ui
