/*
 * Joins the main window's operations interface with the objects that carry it out. Calls enter
 * through the MainWindowOperations overrides, and those that may wait return a QCoro task; gate(),
 * views() and replaceWithSignIn() come on top of the interface. App-wide services are held by
 * reference, the window's services and the snapshot notifier are shared so that running work can
 * outlast the window, and the helpers belong to this object.
 */
#pragma once

#include "main_scaffold_slots.h"
#include "main_window_operations.h"
#include "search_target.h"
#include "workspace_snapshot_notifier.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane::session {
class CorvaneDeepLinkService;
class TrayIconService;
} // namespace corvane::session

namespace corvane::ui {

// Declared only, as the members are pointers and a shared_ptr, which accept an incomplete type.
// Code that uses what gate() or sections() returns has to include the class's own header.
class MainScaffoldGate;
class MainWindowServices;
class OrganizationSwitch;
class ToolActions;
class ProjectActions;
class ProjectCloneFlow;
class WebPageOpener;

// The main window's state and its operations. It composes the gates, the
// section selection, the workspace snapshot notifier, the organization
// switch and the web pages; the view (MainScaffold) shows what the gate
// selects and gives its views this state as their MainWindowOperations.
//
// It lives as long as its view. Asynchronous operations stop quietly at
// their next wait once it is gone; service calls already started run to
// their end.
class MainScaffoldState final : public QObject, public MainWindowOperations {
    Q_OBJECT
public:
    // view: the window's screen, for its route, dialogs and message table.
    MainScaffoldState(QWidget* view, std::shared_ptr<MainWindowServices> services, MainScaffoldSlots views,
        QObject* parent = nullptr);
    // Ends the snapshot notifier but deletes no helper itself; those go with their QObject parent,
    // after the destructor's body has run.
    ~MainScaffoldState() override;
    Q_DISABLE_COPY_MOVE(MainScaffoldState)

    MainScaffoldGate& gate() const { return *m_gate; }
    const MainScaffoldSlots& views() const { return m_views; }

    // These accessors return references to what the window itself uses, not copies. The sections
    // and the workspace exist only once the constructor's body has made them.
    session::AuthSessionService& session() override { return m_session; }
    workspace::ToolInstallQueueService& installQueue() override { return m_installQueue; }
    SectionSelection& sections() override { return *m_sections; }
    WorkspaceSnapshotNotifier& workspace() override { return *m_workspace; }
    workspace::GitIdentity sessionGitIdentity() const override;

    // The coroutines here take their parameters by value, so the arguments live in the coroutine's
    // frame across waits. A reference parameter could dangle once the caller has gone on.
    QCoro::Task<> restartWorkspaceSnapshot(SnapshotReloadOptions options) override;
    QCoro::Task<> selectDesktopSection(DesktopSection section) override;
    QCoro::Task<> activateProjectsTab() override;
    QCoro::Task<> activateDevSetupTab(std::optional<QString> projectId) override;
    QCoro::Task<> selectOrganization(QString organizationId) override;
    QCoro::Task<> showOrganizationSwitcher() override;
    QCoro::Task<> handleOpenProjectDeepLink(session::CorvaneOpenProjectDeepLink link) override;
    QCoro::Task<> completeToolCheckWithGit(ToolList tools) override;
    QCoro::Task<> openUrl(QUrl url, QString label) override;
    QCoro::Task<> openBrowserPage(QString body, QString label, QString title, QUrl url) override;
    QCoro::Task<> openHelp() override;
    QCoro::Task<> openDocs() override;
    QCoro::Task<> openRemoteDevelopmentOverview(QUrl url, QString label) override;
    // Empty both when the dialog was closed without an answer and when it could not be shown.
    QCoro::Task<std::optional<MissingDevToolsDialogResult>> showMissingDevToolsDialog(
        MissingDevToolsRequest request) override;
    QCoro::Task<> showRemoteDevelopmentPrerequisitesMissing(ToolList tools) override;
    QCoro::Task<> showRemoteDevelopmentMissingTools(workspace::WorkspaceProject project, ToolList tools) override;
    QCoro::Task<> openSearch(std::optional<Snapshot> snapshot) override;
    QCoro::Task<> openInstallQueueDialog() override;
    QCoro::Task<> logout() override;

    // Tools (ToolActions).
    std::optional<QDateTime> toolStatusSavedAt() override;
    QCoro::Task<> installTool(workspace::DeveloperToolStatus tool) override;
    QCoro::Task<> uninstallTool(workspace::DeveloperToolStatus tool) override;
    QCoro::Task<bool> confirmToolUninstall(workspace::DeveloperToolStatus tool) override;
    QCoro::Task<> showToolSettings(workspace::DeveloperToolStatus tool) override;
    QCoro::Task<> configureGit() override;
    QCoro::Task<> patchGitToolInSnapshot() override;
    QCoro::Task<> showGitlabTokenInfo() override;
    QCoro::Task<> showAsdfPluginVersions(workspace::DeveloperToolStatus tool) override;
    QCoro::Task<std::optional<BrewInstallConsent>> confirmMacOsHomebrewInstall() override;
    QCoro::Task<> openInstallTaskDetails(std::shared_ptr<workspace::ToolInstallTask> task) override;
    std::shared_ptr<workspace::ToolInstallTask> installTaskFor(const workspace::DeveloperToolStatus& tool) override;
    void handleInstallTaskFinished(std::shared_ptr<workspace::ToolInstallTask> task) override;
    QCoro::Task<> refreshToolsAfterInstall(QString executable, bool succeeded) override;

    workspace::ProjectLaunchToolOption defaultProjectToolOption() override;
    QCoro::Task<> openProjectWithDefaultTool(Snapshot snapshot, workspace::WorkspaceProject project) override;
    QCoro::Task<> openProjectTool(QString toolName, QString launchId, workspace::WorkspaceProject project) override;
    QCoro::Task<> openLocalProjectOverviewDetails(workspace::WorkspaceProject project, Snapshot snapshot) override;
    QCoro::Task<bool> cloneProject(workspace::WorkspaceProject project) override;
    QCoro::Task<> openInTerminal(QString path) override;
    QCoro::Task<> openInFileManager(QString path) override;
    void copy(QString text, QString label) override;
    QCoro::Task<> openCreateProjectInCorvane() override;

    // Replaces the window by the sign-in screen ("/") while it is the route
    // "/home".
    void replaceWithSignIn();

private:
    WorkspaceSnapshotNotifier::Behaviours snapshotBehaviours();
    void handleSessionPairChanged(bool signedIn);
    // Called after the first frame and at each sign-in; without a pending link it does nothing.
    void handlePendingOpenProject();
    void handleTrayNavigation();
    // May throw when the organization switch or a fetch fails; openSearch is the caller that
    // catches it.
    QCoro::Task<> carryOutSearchTarget(SearchTarget target);

    // Becomes null when the view is destroyed, so an operation that resumes late can test it
    // before opening a dialog or changing the route.
    QPointer<QWidget> m_view;
    // Members are initialized in the order they are declared, and the gate is built from
    // m_session, so this has to stay above m_gate.
    session::AuthSessionService& m_session;
    workspace::ToolInstallQueueService& m_installQueue;
    session::TrayIconService& m_trayIconService;
    session::CorvaneDeepLinkService& m_deepLinks;
    std::shared_ptr<MainWindowServices> m_services;
    MainScaffoldSlots m_views;
    MainScaffoldGate* m_gate;
    // Shared, because restartWorkspaceSnapshot keeps a copy while a reload runs; the destructor
    // disposes of it explicitly.
    std::shared_ptr<WorkspaceSnapshotNotifier> m_workspace;
    // This pointer and those below start as null and are set in the constructor's body.
    SectionSelection* m_sections;
    OrganizationSwitch* m_organizationSwitch;
    WebPageOpener* m_webPages;
    ToolActions* m_toolActions;
    ProjectActions* m_projectActions;
    ProjectCloneFlow* m_cloneFlow;
};

} // namespace corvane::ui
