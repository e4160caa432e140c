#pragma once

#include "main_window_setup.h"
#include "search_target.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_projects.h"
#include "ui/main_window_roles/main_window_remote_actions.h"
#include "ui/main_window_roles/main_window_roles.h"
#include "ui/main_window_roles/main_window_tools.h"
#include "ui/main_window_roles/main_window_web_pages.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane::session {
class CorvaneDeepLinkService;
class TrayIconService;
} // namespace corvane::session

namespace corvane::ui {

class MainScaffoldGate;
class OrganizationSwitch;
class ProjectActions;
class RemoteDevelopmentOpeners;
class ToolActions;
class WebPageOpener;

// The main window's state. It holds what the window holds (its context)
// and carries out the sections and navigation itself; the other roles are
// parts of their own that it composes: the tool actions, the project
// actions with the clone flow, the web pages and the remote-development
// openers. The view (MainScaffold) shows what the gate selects and hands
// each of its views the roles that view uses.
//
// It lives as long as its view. Asynchronous operations stop quietly at
// their next wait once it is gone; service calls already started run to
// their end.
class MainScaffoldState final : public QObject, public MainWindowContext, public MainWindowNavigation {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using ToolList = QList<workspace::DeveloperToolStatus>;

    // view: the window's screen, for its route, dialogs and message table.
    MainScaffoldState(QWidget* view, MainWindowSetup setup, QObject* parent = nullptr);
    ~MainScaffoldState() override;
    Q_DISABLE_COPY_MOVE(MainScaffoldState)

    MainScaffoldGate& gate() const { return *m_gate; }
    MainWindowViews& views() const { return *m_views; }
    MainWindowRoles roles();
    MainWindowTools& tools();
    MainWindowProjects& projects();
    MainWindowWebPages& webPages();
    MainWindowRemoteActions& remoteDevelopment();

    // The context.
    session::AuthSessionService& session() override { return m_session; }
    workspace::ToolInstallQueueService& installQueue() override { return m_installQueue; }
    SectionSelection& sections() override { return *m_sections; }
    WorkspaceSnapshotNotifier& workspace() override { return *m_workspace; }
    workspace::GitIdentity sessionGitIdentity() const override;
    QCoro::Task<> restartWorkspaceSnapshot(SnapshotReloadOptions options) override;

    // Sections and navigation.
    QCoro::Task<> selectDesktopSection(DesktopSection section) override;
    QCoro::Task<> activateProjectsTab() override;
    QCoro::Task<> activateDevSetupTab(std::optional<QString> projectId) override;
    QCoro::Task<> selectOrganization(QString organizationId) override;
    QCoro::Task<> showOrganizationSwitcher() override;
    QCoro::Task<> handleOpenProjectDeepLink(session::CorvaneOpenProjectDeepLink link) override;
    QCoro::Task<> completeToolCheckWithGit(ToolList tools) override;
    QCoro::Task<> openSearch(std::optional<Snapshot> snapshot) override;
    QCoro::Task<> openInstallQueueDialog() override;
    QCoro::Task<std::optional<MissingDevToolsDialogResult>> showMissingDevToolsDialog(
        MissingDevToolsRequest request) override;
    QCoro::Task<> logout() override;

    // Replaces the window by the sign-in screen ("/") while it is the route
    // "/home".
    void replaceWithSignIn();

private:
    void handleSessionPairChanged(bool signedIn);
    void handlePendingOpenProject();
    void handleTrayNavigation();
    QCoro::Task<> carryOutSearchTarget(SearchTarget target);

    QPointer<QWidget> m_view;
    session::AuthSessionService& m_session;
    workspace::ToolInstallQueueService& m_installQueue;
    session::TrayIconService& m_trayIconService;
    session::CorvaneDeepLinkService& m_deepLinks;
    workspace::FirstRunToolCheck& m_toolCheck;
    std::shared_ptr<MainWindowViews> m_views;
    MainScaffoldGate* m_gate;
    std::shared_ptr<WorkspaceSnapshotNotifier> m_workspace;
    SectionSelection* m_sections;
    OrganizationSwitch* m_organizationSwitch;
    WebPageOpener* m_webPages;
    RemoteDevelopmentOpeners* m_remoteDevelopment;
    ToolActions* m_toolActions;
    ProjectActions* m_projectActions;
};

} // namespace corvane::ui
