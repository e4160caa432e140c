/*
 * Wires the app's services into the bundle that the main window is built from. The one workspace
 * service fills three roles in a row, and also feeds the snapshot source, the views and the tool
 * dialogs.
 */
#include "main_window_setup.h"

#include "app_main_window_views.h"
#include "session_snapshot_source.h"

#include "remote/agent/workspace_agent_service.h"
#include "remote/config/remote_development_config_service.h"
#include "ui/main_window_roles/app_services.h"
#include "ui/remote/remote_development_services.h"
#include "workspace/service/developer_workspace_service.h"

namespace corvane::ui {

MainWindowSetup MainWindowSetup::app(const AppServices& services)
{
    // The values are matched to the struct's members by position, so a member added or moved there
    // needs the same change here.
    return MainWindowSetup {
        services.session,
        services.installQueue,
        services.tray,
        services.deepLinks,
        std::make_shared<SessionSnapshotSource>(services.session, services.workspace, &services.agent),
        services.workspace,
        services.workspace,
        services.workspace,
        services.remoteConfig,
        std::make_shared<AppMainWindowViews>(services.workspace, SettingsContent::Services::app(services),
            std::make_shared<RemoteDevelopmentServices>(RemoteDevelopmentServices::app(services))),
        ToolDialogSlots::app(services.session, services.workspace, services.support),
    };
}

} // namespace corvane::ui
