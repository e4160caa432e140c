#pragma once

#include "fake_window_services.h"

#include "support/condition_wait.h"

#include "fake_tool_kit.h"
#include "fakes/backend/fake_backend.h"
#include "fakes/backend/fake_browser.h"
#include "fakes/backend/fake_sign_in_provider.h"

#include "platform/plugins/memory_preference_store.h"
#include "ui/devsetup/tool_dialog_slots.h"
#include "ui/main_window/main_window_setup.h"
#include "ui/main_window_roles/main_window_views.h"

#include <QMainWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace corvane::session {
class AuthSessionService;
class CorvaneDeepLinkService;
class TrayIconService;
} // namespace corvane::session
namespace corvane::debug_report {
class SupportDebugService;
}
namespace corvane::update {
class AppUpdateService;
class AppVersionCheckService;
} // namespace corvane::update
namespace corvane::workspace {
class DeveloperWorkspaceService;
class ToolInstallQueueService;
} // namespace corvane::workspace
namespace corvane::ui {
class CorvaneApp;
class MainScaffold;
class ModalDialog;
class MainShell;
class RouteStack;
} // namespace corvane::ui

namespace corvane::testing {

// The main window in the root view of a desktop window, against the real
// session on a fake backend (127.0.0.1) and fake window services; the
// window is built at openHome from the services the fixture holds then.
class MainWindowFixture final {
public:
    // Where the workspace service comes from (the tool check, the fake's
    // jobs, the settings content and the dialogs): the fixture's own, on
    // fake tools, or one the test gives useWorkspace() after building the
    // fixture.
    enum class WorkspaceService { onFakeTools, fromTest };

    // The window's places, each the app's view unless the test sets its own
    // before openHome.
    struct Views {
        using Snapshot = ui::MainWindowViews::Snapshot;
        using View = std::function<QWidget*(const ui::MainWindowRoles& window)>;
        using SnapshotView = std::function<QWidget*(const ui::MainWindowRoles& window, const Snapshot& snapshot)>;

        View toolCheckView;
        SnapshotView projectsTab;
        // The fixture builds no remote services: an empty view by default
        // (tests/ui/remote has its own).
        SnapshotView remoteDevelopmentSection;
        SnapshotView devSetupTab;
        View settingsContent;
        std::function<QCoro::Task<std::optional<ui::MissingDevToolsDialogResult>>(
            QWidget* context, ui::MissingDevToolsRequest request)>
            missingDevToolsDialog;
        // Each dialog the test sets replaces the app's.
        ui::ToolDialogSlots toolDialogs;
    };

    // The fixture's own workspace service runs the programs of that desktop
    // (macOS: osascript, open and swift, all faked).
    explicit MainWindowFixture(WorkspaceService workspaceService = WorkspaceService::onFakeTools,
        workspace::ProcessContext::Platform platform = workspace::ProcessContext::Platform::macOs);
    ~MainWindowFixture();
    Q_DISABLE_COPY_MOVE(MainWindowFixture)

    // Restores the (empty) stored session, then signs in through the fake
    // provider: restored and signed in, organization "alpha" selected.
    void signIn();
    // Replaces the current page with "/home".
    ui::MainScaffold* openHome();
    // The main window once its shell shows.
    ui::MainShell* openShell();
    // Signs in and opens the shell; returns once the first snapshot is there
    // and the first frame has passed, with the recorded service calls
    // cleared. Null when the shell did not show.
    ui::MainShell* openSignedInShell();
    // The open dialog of that kind, once there is one (null after a while).
    template <typename Dialog> Dialog* openDialog()
    {
        Dialog* found = nullptr;
        const bool open = corvane::testing::waitFor([&] {
            for (ui::ModalDialog* dialog : openDialogs())
                if ((found = qobject_cast<Dialog*>(dialog)))
                    return true;
            return false;
        });
        return open ? found : nullptr;
    }
    QList<ui::ModalDialog*> openDialogs() const;

    ui::RouteStack* navigator() const;
    ui::MainScaffold* home() const;
    session::AuthSessionService& session() const { return *m_session; }
    session::CorvaneDeepLinkService& deepLinks() const { return *m_deepLinks; }
    session::TrayIconService& tray() const { return *m_tray; }
    workspace::ToolInstallQueueService& queue() const { return *m_queue; }
    update::AppUpdateService& updates() const { return *m_updates; }
    FakeBackend& backend() { return *m_backend; }
    FakeBrowser& browser() { return *m_browser; }
    FakeToolKit& tools() { return m_tools; }
    QMainWindow& window() { return *m_window; }
    ui::CorvaneApp& app() const { return *m_app; }

    // The workspace service from the test (WorkspaceService::fromTest); it
    // outlives the fixture's window.
    void useWorkspace(workspace::DeveloperWorkspaceService& service) { m_workspaceService = &service; }
    workspace::DeveloperWorkspaceService& workspaceService() const { return *m_workspaceService; }
    // The window as openHome builds it.
    ui::MainWindowSetup windowSetup();

    // The views the window is opened with.
    Views views;
    std::shared_ptr<FakeWindowServices> services = std::make_shared<FakeWindowServices>();
    // When set before openHome, the window calls the workspace service in
    // all its roles in place of the fake (tests on the real workspace
    // service).
    bool realWorkspaceRoles = false;
    // The install details' debug report (a test may replace it before
    // openHome).
    std::unique_ptr<debug_report::SupportDebugService> support;

    // Switches the desktop to dark or light and waits for the theme.
    void setDark(bool dark);
    // Writes the window to screenshots/<name>.png in the test's build folder.
    void saveScreenshot(const QString& name);

private:
    std::unique_ptr<FakeSignInProvider> m_provider;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<FakeBrowser> m_browser;
    // The children of the workspace service (the settings' folder actions).
    FakeToolKit m_tools;
    platform::MemoryPreferenceStore m_preferences;
    std::unique_ptr<session::AuthSessionService> m_session;
    std::unique_ptr<workspace::ToolInstallQueueService> m_queue;
    std::unique_ptr<session::TrayIconService> m_tray;
    std::unique_ptr<session::CorvaneDeepLinkService> m_deepLinks;
    std::unique_ptr<update::AppVersionCheckService> m_versionCheck;
    std::unique_ptr<update::AppUpdateService> m_updates;
    std::unique_ptr<workspace::DeveloperWorkspaceService> m_ownWorkspace;
    workspace::DeveloperWorkspaceService* m_workspaceService = nullptr;
    std::unique_ptr<QMainWindow> m_window;
    ui::CorvaneApp* m_app = nullptr;
};

} // namespace corvane::testing
