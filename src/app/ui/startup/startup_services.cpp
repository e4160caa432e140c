/*
 * Fills the start-up sequence's roles from the app's services. Except for the editors' trust
 * settings, which are created here, the roles are references, so the app's services must outlive
 * the result.
 */
#include "startup_services.h"

#include "core/workspace_context_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "session/auth_session_service.h"
#include "ui/main_window_roles/app_services.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "workspace/extension/editor_trust_settings_service.h"
#include "workspace/service/developer_workspace_service.h"

namespace corvane::ui {

StartupServices StartupServices::app(const AppServices& services)
{
    // The editors' settings are written on a workspace machine only.
    const bool onWorkspaceMachine = services.context.load().isWorkspace();
    // The values are matched to the struct's fields by position, so both must keep one order. The
    // workspace service fills three roles: snapshots, first-run tool check and folder defaults.
    return StartupServices {
        services.versionCheck,
        services.updates,
        services.context,
        services.session,
        services.workspace,
        services.workspace,
        std::make_shared<workspace::EditorTrustSettingsService>(onWorkspaceMachine, workspace::ProcessContext()),
        services.workspace,
        services.agent,
    };
}

} // namespace corvane::ui
