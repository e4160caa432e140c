#pragma once

#include "core/workspace_context.h"
#include "remote/codeserver/code_server_instance.h"
#include "remote/computer/developer_computer_registration.h"
#include "remote/config/remote_development_network_access.h"
#include "remote/tunnel/remote_development_tunnel_connection_state.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/workspace_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::ui {

// What the remote-development section asks of the workspace agent, the
// network access setting, the tunnel, the code-server controller, this
// computer's registration, the runtime context and the session, in one
// place: the app forwards to the services of the registry
// (RegistryRemoteDevelopmentServices), tests script their own.
//
// changed() is the one merged notification of the code-server controller,
// the configuration and the tunnel.
class RemoteDevelopmentServices : public QObject {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using Access = remote::RemoteDevelopmentNetworkAccess;
    using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;
    using Registration = remote::DeveloperComputerRegistration;

    explicit RemoteDevelopmentServices(QObject* parent = nullptr);
    ~RemoteDevelopmentServices() override;
    Q_DISABLE_COPY_MOVE(RemoteDevelopmentServices)

    // Where this process runs, and the session's side.
    virtual QCoro::Task<core::WorkspaceContext> loadWorkspaceContext() = 0;
    virtual QString hostName() const = 0;
    virtual std::optional<QString> selectedOrganizationId() const = 0;
    virtual std::optional<QString> projectIconUrl(const QString& projectId) const = 0;

    // The workspace agent.
    virtual bool isServerRunning() const = 0;
    virtual void updateLocalSnapshot(const Snapshot& snapshot) = 0;
    virtual QCoro::Task<> startLocalRemoteDevelopment(Snapshot snapshot) = 0;
    virtual QCoro::Task<> stopLocalRemoteDevelopment() = 0;
    virtual QCoro::Task<> restartForNetworkAccessChange(Snapshot snapshot) = 0;

    // The network access setting. overviewUrl and serverDomainLabel may
    // raise for a stored URL they cannot read.
    virtual Access networkAccess() const = 0;
    virtual QCoro::Task<> setNetworkAccess(Access access) = 0;
    virtual QCoro::Task<> setCloudPublicHostname(QString hostname) = 0;
    virtual QCoro::Task<> setCloudOverviewUrl(QString url) = 0;
    virtual QString overviewUrl(std::optional<QString> language) const = 0;
    virtual QString serverDomainLabel() const = 0;

    // The tunnel.
    virtual TunnelState tunnelState() const = 0;

    // The code-server controller.
    virtual QList<remote::CodeServerInstance> listInstances() const = 0;
    virtual QCoro::Task<bool> isCodeServerInstalled() = 0;
    virtual QCoro::Task<remote::CodeServerInstance> startCodeServer(QString projectId, QString projectPath,
        QString projectSlug, QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot)
        = 0;
    virtual QCoro::Task<remote::CodeServerInstance> stopCodeServer(QString projectId, QString projectSlug) = 0;

    // This computer's registration and the backend's remote-development flag.
    virtual QCoro::Task<std::optional<Registration>> loadRegistration() = 0;
    virtual QCoro::Task<Registration> ensureRegistered(QString displayName, QString organizationId) = 0;
    virtual QCoro::Task<> markRemoteDevEnabled(
        bool enabled, std::optional<QString> organizationId, Registration registration)
        = 0;

Q_SIGNALS:
    void changed();
};

} // namespace corvane::ui
