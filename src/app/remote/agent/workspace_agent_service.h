#pragma once

#include "agent_presence.h"
#include "workspace_agent_reports.h"
#include "workspace_agent_start.h"

#include "local_remote_development.h"

#include "core/workspace_context.h"
#include "net/http_server.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::core {
class WorkspaceContextService;
} // namespace corvane::core
namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}

namespace corvane::remote {

class CodeServerControllerService;
class DeveloperComputerService;
class RemoteDevelopmentConfigService;
class RemoteDevelopmentTunnelService;
class WorkspaceAgentCodeServerProxy;
class WorkspaceAgentProjects;
class WorkspaceAgentRouter;
class WorkspaceAgentSignIn;

// The services the workspace agent works with; they outlive it.
struct WorkspaceAgentServices {
    CodeServerControllerService& controller;
    core::WorkspaceContextService& context;
    RemoteDevelopmentConfigService& config;
    RemoteDevelopmentTunnelService& tunnel;
    session::AuthSessionService& session;
    workspace::DeveloperWorkspaceService& workspace;
    // This computer's registration and heartbeat (on a developer's computer).
    DeveloperComputerService& computer;
};

// How the workspace agent runs; tests shorten the times and move the port.
struct WorkspaceAgentSetup {
    quint16 port = 9400;
    std::chrono::milliseconds heartbeatInterval { std::chrono::seconds(30) };
    // Between the attempts of the gateway configuration sync.
    std::chrono::milliseconds gatewaySyncRetryWait { std::chrono::seconds(3) };
    // A start of a project the agent does not know reloads the snapshot at
    // most once in this time.
    std::chrono::milliseconds unknownProjectReloadInterval { std::chrono::seconds(10) };
    WorkspaceAgentReports::Limits reportLimits;
    // The children (sudo, tailscale) and the home folder.
    workspace::ProcessContext processContext;
    // None: the proxy's.
    std::optional<net::HttpServer::Limits> serverLimits;
};

// Makes this machine's projects reachable from a browser: owns the agent's
// HTTP server (overview page, start and stop of each project's code-server,
// the proxy to it), keeps the agent's project list, reports to the backend
// while the app runs inside a remote workspace (a heartbeat every 30 s, the
// code-server state of each project, the workspace configuration), and keeps
// the gateway tunnel open when the network access is cloud.
//
// Started by the workspace start-up (startIfNeeded) or by the remote-
// development section on a developer's computer (startLocalRemoteDevelopment).
class WorkspaceAgentService final : public QObject, public LocalRemoteDevelopment, public WorkspaceAgentStart {
    Q_OBJECT
public:
    using Services = WorkspaceAgentServices;
    using Setup = WorkspaceAgentSetup;

    explicit WorkspaceAgentService(Services services, Setup setup = Setup(), QObject* parent = nullptr);
    ~WorkspaceAgentService() override;
    Q_DISABLE_COPY_MOVE(WorkspaceAgentService)

    // Workspace mode only: keeps the snapshot when given, starts the server
    // with the heartbeat once (a failure is logged and raised), then, unless
    // the tunnel is connected, syncs the gateway configuration and ensures
    // the tunnel.
    QCoro::Task<> startIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot = std::nullopt) override;
    // For the remote-development section: serves the snapshot's projects,
    // starts the server (the heartbeat in workspace mode only), syncs the
    // gateway configuration in workspace mode and ensures the tunnel. A
    // failure reaches the caller; what was started before it stays.
    QCoro::Task<> startLocalRemoteDevelopment(workspace::DeveloperWorkspaceSnapshot snapshot) override;
    // Stops the tunnel, every code-server, the computer heartbeat, then the
    // heartbeat and the server.
    QCoro::Task<> stopLocalRemoteDevelopment() override;
    // Only while remote development is on or the server runs: closes the
    // server and, when on, opens it again at the new bind address.
    QCoro::Task<> restartForNetworkAccessChange(workspace::DeveloperWorkspaceSnapshot snapshot) override;

    void updateLocalSnapshot(const workspace::DeveloperWorkspaceSnapshot& snapshot) override;
    void updateLocalProjects(const QList<workspace::WorkspaceProject>& projects);
    // Cancels the heartbeat and closes the server, cutting open connections.
    void dispose();

    bool isServerRunning() const override;
    bool isHeartbeatRunning() const { return m_heartbeatTimer != nullptr; }
    bool isRemoteDevelopmentEnabled() const { return m_remoteDevelopmentEnabled; }
    const QList<workspace::WorkspaceProject>& localProjects() const;
    const std::optional<workspace::DeveloperWorkspaceSnapshot>& localSnapshot() const;

    WorkspaceAgentReports& reports() { return *m_reports; }
    WorkspaceAgentProjects& projects() { return *m_projects; }

private:
    core::WorkspaceContext currentContext();
    core::WorkspaceContext loadAndKeepContext();
    void startServer(bool withHeartbeat);
    QCoro::Task<> syncWorkspaceGatewayConfig();
    QCoro::Task<> syncWorkspaceGatewayConfigWithRetry();
    QCoro::Task<> ensureTunnel();
    QCoro::Task<> stopTunnel();
    QString homeDirectory() const;

    CodeServerControllerService& m_controller;
    core::WorkspaceContextService& m_contextService;
    RemoteDevelopmentConfigService& m_config;
    RemoteDevelopmentTunnelService& m_tunnel;
    session::AuthSessionService& m_session;
    DeveloperComputerService& m_computer;
    Setup m_setup;

    std::unique_ptr<WorkspaceAgentCodeServerProxy> m_proxy;
    std::unique_ptr<WorkspaceAgentReports> m_reports;
    std::unique_ptr<WorkspaceAgentSignIn> m_signIn;
    std::unique_ptr<WorkspaceAgentProjects> m_projects;
    std::unique_ptr<WorkspaceAgentRouter> m_router;

    // A child of the agent, so that one whose deletion is still pending
    // goes with it.
    QPointer<net::HttpServer> m_server;
    std::unique_ptr<QTimer> m_heartbeatTimer;
    std::optional<core::WorkspaceContext> m_context;
    bool m_remoteDevelopmentEnabled = false;
    bool m_serverStartedForWorkspace = false;
    // For the starts and stops of projects, which may outlive the agent.
    // Ends first, as the agent goes.
    AgentPresence m_presence;
};

} // namespace corvane::remote
