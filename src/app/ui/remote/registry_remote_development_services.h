/*
 * Declares the registry-backed side of the remote-development service interface, so the section
 * can work against the base class without naming the concrete services. The object holds
 * references to what it uses and owns none of it. Starting, stopping, registering and changing
 * settings are returned as QCoro tasks, while plain state is read directly.
 */
#pragma once

#include "remote_development_services.h"

namespace corvane::core {
class ServiceRegistry;
}
namespace corvane::remote {
// Forward declarations are enough for references; the .cpp includes the full types to call them.
class CodeServerControllerService;
class DeveloperComputerService;
class RemoteDevelopmentConfigService;
class RemoteDevelopmentTunnelService;
class WorkspaceAgentService;
} // namespace corvane::remote

namespace corvane::ui {

// The remote-development section's services in the app: the services of a
// registry (the process's by default), looked up once; the computer
// registration, built lazily, at its first use.
class RegistryRemoteDevelopmentServices final : public RemoteDevelopmentServices {
    Q_OBJECT
public:
    // The registry is borrowed and must outlive this object, as must the services resolved from
    // it.
    explicit RegistryRemoteDevelopmentServices(core::ServiceRegistry* registry = nullptr, QObject* parent = nullptr);

    QCoro::Task<core::WorkspaceContext> loadWorkspaceContext() override;
    QString hostName() const override;
    std::optional<QString> selectedOrganizationId() const override;
    std::optional<QString> projectIconUrl(const QString& projectId) const override;

    bool isServerRunning() const override;
    void updateLocalSnapshot(const Snapshot& snapshot) override;
    QCoro::Task<> startLocalRemoteDevelopment(Snapshot snapshot) override;
    QCoro::Task<> stopLocalRemoteDevelopment() override;
    QCoro::Task<> restartForNetworkAccessChange(Snapshot snapshot) override;

    Access networkAccess() const override;
    QCoro::Task<> setNetworkAccess(Access access) override;
    QCoro::Task<> setCloudPublicHostname(QString hostname) override;
    QCoro::Task<> setCloudOverviewUrl(QString url) override;
    QString overviewUrl(std::optional<QString> language) const override;
    QString serverDomainLabel() const override;

    TunnelState tunnelState() const override;

    QList<remote::CodeServerInstance> listInstances() const override;
    QCoro::Task<bool> isCodeServerInstalled() override;
    QCoro::Task<remote::CodeServerInstance> startCodeServer(QString projectId, QString projectPath, QString projectSlug,
        QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot) override;
    QCoro::Task<remote::CodeServerInstance> stopCodeServer(QString projectId, QString projectSlug) override;

    // The result may be empty, whereas ensureRegistered() yields a registration or fails.
    QCoro::Task<std::optional<Registration>> loadRegistration() override;
    QCoro::Task<Registration> ensureRegistered(QString displayName, QString organizationId) override;
    QCoro::Task<> markRemoteDevEnabled(
        bool enabled, std::optional<QString> organizationId, Registration registration) override;

private:
    // Can be const and still return a mutable service, because constness does not extend through
    // the m_registry reference.
    remote::DeveloperComputerService& computer() const;

    // Must stay ahead of the four references below: members are initialised in declaration order,
    // and those are looked up through this one.
    core::ServiceRegistry& m_registry;
    remote::WorkspaceAgentService& m_agent;
    remote::RemoteDevelopmentConfigService& m_config;
    remote::RemoteDevelopmentTunnelService& m_tunnel;
    remote::CodeServerControllerService& m_controller;
};

} // namespace corvane::ui
