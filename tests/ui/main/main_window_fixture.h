#pragma once

#include "fake_main_window_services.h"

#include "support/condition_wait.h"

#include "fake_tool_kit.h"
#include "fakes/backend/fake_backend.h"
#include "fakes/backend/fake_browser.h"
#include "fakes/backend/fake_sign_in_provider.h"

#include "platform/plugins/memory_preference_store.h"
#include "ui/main/main_scaffold_slots.h"

#include <QMainWindow>
#include <QTest>

#include <memory>

namespace corvane::session {
class AuthSessionService;
class CorvaneDeepLinkService;
class TrayIconService;
} // namespace corvane::session
namespace corvane::workspace {
class ToolInstallQueueService;
}
namespace corvane::ui {
class CorvaneApp;
class MainScaffold;
class ModalDialog;
class MainShell;
class RouteStack;
} // namespace corvane::ui

namespace corvane::testing {

// The main window in the root view of a desktop window, against the real
// session on a fake backend (127.0.0.1) and fake window services. Builds
// the service registry the window looks up; gone with the fixture.
class MainWindowFixture final {
public:
    // Where the registry's workspace service comes from: the fixture's own,
    // on fake tools, or one the test registers after building the fixture.
    enum class WorkspaceService { onFakeTools, fromTest };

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
    FakeBackend& backend() { return *m_backend; }
    FakeBrowser& browser() { return *m_browser; }
    FakeToolKit& tools() { return m_tools; }
    QMainWindow& window() { return *m_window; }
    ui::CorvaneApp& app() const { return *m_app; }

    // The views the window is opened with (defaults unless changed before
    // openHome).
    ui::MainScaffoldSlots views;
    std::shared_ptr<FakeMainWindowServices> services = std::make_shared<FakeMainWindowServices>();
    // When set before openHome, the window gets these services in place of
    // the fake (the registry's, for tests on the real workspace service).
    std::shared_ptr<ui::MainWindowServices> windowServices;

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
    session::AuthSessionService* m_session = nullptr;
    session::CorvaneDeepLinkService* m_deepLinks = nullptr;
    session::TrayIconService* m_tray = nullptr;
    workspace::ToolInstallQueueService* m_queue = nullptr;
    std::unique_ptr<QMainWindow> m_window;
    ui::CorvaneApp* m_app = nullptr;
};

} // namespace corvane::testing
