#pragma once

#include "ui/main_window_roles/main_window_views.h"

#include "ui/devsetup/tool_dialog_slots.h"

#include <memory>

namespace corvane::remote {
class NetworkAccessSetting;
}
namespace corvane::session {
class AuthSessionService;
class CorvaneDeepLinkService;
class TrayIconService;
} // namespace corvane::session
namespace corvane::workspace {
class ProjectOperations;
class ToolInstallQueueService;
class FirstRunToolCheck;
class ToolJobs;
} // namespace corvane::workspace

namespace corvane::ui {

struct AppServices;
class SnapshotSource;

// What the main window is built from: the services it holds for its whole
// life, the roles of the services its parts call, and its views. app()
// fills it from the app's services, tests from fakes. Everything but the
// snapshot source outlives the window; the source lives as long as the
// window's snapshot notifier.
struct MainWindowSetup {
    session::AuthSessionService& session;
    workspace::ToolInstallQueueService& installQueue;
    session::TrayIconService& tray;
    session::CorvaneDeepLinkService& deepLinks;
    // The snapshot notifier's and the organization switch's loads.
    std::shared_ptr<SnapshotSource> snapshots;
    // The first-run tool check with its automatic steps, and the tool
    // actions' jobs.
    workspace::FirstRunToolCheck& toolCheck;
    workspace::ToolJobs& toolJobs;
    // The project actions and their clone flow.
    workspace::ProjectOperations& projects;
    // Whether the remote-development overview goes through the cloud.
    const remote::NetworkAccessSetting& networkAccess;
    // The views of the window's places.
    std::shared_ptr<MainWindowViews> views;
    // The dialogs of the tool actions.
    ToolDialogSlots toolDialogs;

    // The app's: the workspace service in its roles, the session's
    // snapshots with the workspace agent as their listener, and the app's
    // views.
    static MainWindowSetup app(const AppServices& services);
};

} // namespace corvane::ui
