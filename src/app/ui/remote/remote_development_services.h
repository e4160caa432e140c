#pragma once

#include "core/workspace_context.h"
#include "remote/computer/developer_computer_registration.h"
#include "remote/config/remote_development_network_access.h"
#include "remote/tunnel/remote_development_tunnel_connection_state.h"
#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::core {
class WorkspaceContextSource;
}
namespace corvane::session {
class AuthSessionService;
}
namespace corvane::remote {
class CodeServers;
class ComputerRegistration;
class LocalRemoteDevelopment;
class NetworkAccessSetting;
class TunnelStatus;
} // namespace corvane::remote

namespace corvane::ui {

struct AppServices;

// Where the remote-development section runs: the runtime context, this
// computer's name, and the session's organization and project icons.
class RemoteDevelopmentHost {
public:
    virtual ~RemoteDevelopmentHost() = default;

    virtual QCoro::Task<core::WorkspaceContext> loadWorkspaceContext() = 0;
    virtual QString hostName() const = 0;
    virtual std::optional<QString> selectedOrganizationId() const = 0;
    virtual std::optional<QString> projectIconUrl(const QString& projectId) const = 0;
};

// The app's host: the runtime context of this process, the machine's host
// name and what the session holds at each call. Both outlive it.
std::shared_ptr<RemoteDevelopmentHost> sessionRemoteDevelopmentHost(
    core::WorkspaceContextSource& context, session::AuthSessionService& session);

// What the remote-development section calls, each service in the role it
// plays there: app() takes the app's services, tests give fakes. The
// section rebuilds its content when the code-servers, the network access or
// the tunnel notify. The services outlive the section; the host is held.
struct RemoteDevelopmentServices {
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using Access = remote::RemoteDevelopmentNetworkAccess;
    using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;
    using Registration = remote::DeveloperComputerRegistration;

    std::shared_ptr<RemoteDevelopmentHost> host;
    // The workspace agent.
    remote::LocalRemoteDevelopment& agent;
    remote::NetworkAccessSetting& networkAccess;
    remote::TunnelStatus& tunnel;
    remote::CodeServers& codeServers;
    // This computer's registration and the backend's remote-development flag.
    remote::ComputerRegistration& computer;

    static RemoteDevelopmentServices app(const AppServices& services);
};

} // namespace corvane::ui
