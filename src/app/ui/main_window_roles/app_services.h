#pragma once

namespace corvane::core {
class WorkspaceContextService;
}
namespace corvane::remote {
class CodeServerControllerService;
class DeveloperComputerService;
class RemoteDevelopmentConfigService;
class RemoteDevelopmentTunnelService;
class WorkspaceAgentService;
} // namespace corvane::remote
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

// The app's services as the composition root (startup.cpp) hands them to
// the places that build screens and views: the route table, the main
// window's set-up and its views. Nothing else reads it: each screen, view
// and part takes in its constructor only the services, or the roles of
// them, that it calls. They all outlive every screen.
struct AppServices {
    core::WorkspaceContextService& context;
    session::AuthSessionService& session;
    session::TrayIconService& tray;
    session::CorvaneDeepLinkService& deepLinks;
    workspace::DeveloperWorkspaceService& workspace;
    workspace::ToolInstallQueueService& installQueue;
    debug_report::SupportDebugService& support;
    update::AppVersionCheckService& versionCheck;
    update::AppUpdateService& updates;
    remote::RemoteDevelopmentConfigService& remoteConfig;
    remote::RemoteDevelopmentTunnelService& tunnel;
    remote::CodeServerControllerService& codeServers;
    remote::DeveloperComputerService& computer;
    remote::WorkspaceAgentService& agent;
};

} // namespace corvane::ui
