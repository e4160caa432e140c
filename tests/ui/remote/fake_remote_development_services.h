#pragma once

#include "fakes/http/answer_gate.h"

#include "remote/agent/local_remote_development.h"
#include "remote/codeserver/code_servers.h"
#include "remote/computer/computer_registration.h"
#include "remote/config/network_access_setting.h"
#include "remote/tunnel/tunnel_status.h"
#include "ui/remote/remote_development_services.h"

#include <QObject>

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace corvane::testing {

// The remote-development section's services for tests, one object in all
// their roles: values the test sets, a record of every call, and
// asynchronous calls whose answers a script holds back or fails. Its one
// notification, changed(), stands for those of the code-servers, the
// network access and the tunnel.
//
// Starting the agent opens its server before the scripted answer (so a
// failing start leaves it open, as the agent does); stopping it answers
// first and then closes the server and stops every instance.
class FakeRemoteDevelopmentServices final : public QObject,
                                            public ui::RemoteDevelopmentHost,
                                            public remote::LocalRemoteDevelopment,
                                            public remote::NetworkAccessSetting,
                                            public remote::TunnelStatus,
                                            public remote::CodeServers,
                                            public remote::ComputerRegistration {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using Access = remote::RemoteDevelopmentNetworkAccess;
    using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;
    using Registration = remote::DeveloperComputerRegistration;

    // The section's services, all of them this fake (which they keep).
    static std::shared_ptr<ui::RemoteDevelopmentServices> of(
        const std::shared_ptr<FakeRemoteDevelopmentServices>& fake);

    // How one kind of call answers: held while the gate is set and closed,
    // then raising through raise when it is set.
    struct Script {
        QPointer<AnswerGate> gate;
        std::function<void()> raise;
    };

    QCoro::Task<core::WorkspaceContext> loadWorkspaceContext() override;
    QString hostName() const override { return hostname; }
    std::optional<QString> selectedOrganizationId() const override { return organizationId; }
    std::optional<QString> projectIconUrl(const QString& projectId) const override;

    bool isServerRunning() const override { return serverRunning; }
    void updateLocalSnapshot(const Snapshot& snapshot) override;
    QCoro::Task<> startLocalRemoteDevelopment(Snapshot snapshot) override;
    QCoro::Task<> stopLocalRemoteDevelopment() override;
    QCoro::Task<> restartForNetworkAccessChange(Snapshot snapshot) override;

    Access networkAccess() const override { return access; }
    QCoro::Task<> setNetworkAccess(Access value) override;
    QCoro::Task<> setCloudPublicHostname(QString hostname) override;
    QCoro::Task<> setCloudOverviewUrl(QString url) override;
    QString overviewUrl(const std::optional<QString>& language) const override;
    QString serverDomainLabel() const override;
    QMetaObject::Connection onChanged(QObject* receiver, std::function<void()> callback) override;

    TunnelState connectionState() const override { return tunnel; }
    QMetaObject::Connection onConnectionChanged(QObject*, std::function<void()>) override { return {}; }

    QList<remote::CodeServerInstance> listInstances() const override { return instances; }
    QCoro::Task<bool> isCodeServerInstalled(std::shared_ptr<remote::CodeServerStart> start = nullptr) const override;
    QCoro::Task<remote::CodeServerInstance> startLocal(QString projectId, QString projectPath, QString projectSlug,
        QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot, std::optional<int> upstreamPort,
        std::shared_ptr<remote::CodeServerStart> start) override;
    std::shared_ptr<remote::CodeServerStart> beginStart(QString projectSlug, std::optional<QString>) override
    {
        return std::make_shared<remote::CodeServerStart>(projectSlug);
    }
    QCoro::Task<remote::CodeServerInstance> stopLocal(std::optional<QString> projectId, QString projectSlug) override;
    QMetaObject::Connection onInstancesChanged(QObject*, std::function<void()>) override { return {}; }

    QCoro::Task<std::optional<Registration>> loadRegistration() override;
    QCoro::Task<Registration> ensureRegistered(QString displayName, QString organizationId) override;
    QCoro::Task<> markRemoteDevEnabled(
        bool enabled, std::optional<QString> organizationId, Registration registration) override;

    // Sets the tunnel's state and notifies.
    void setTunnel(TunnelState state);
    // Sets the instances and notifies.
    void setInstances(QList<remote::CodeServerInstance> list);
    static remote::CodeServerInstance instance(const QString& slug, bool running, const QString& url = {});

    // Scripts by call: "context", "start", "stop", "restart", "access",
    // "installed", "startCodeServer", "stopCodeServer", "loadRegistration",
    // "register", "mark", "hostname", "overviewUrl".
    QHash<QString, Script> scripts;

    // Values.
    core::WorkspaceContext context;
    QString hostname = QStringLiteral("lenas-laptop");
    std::optional<QString> organizationId = QStringLiteral("org-1");
    QHash<QString, QString> iconUrls;
    bool serverRunning = false;
    Access access = Access::localhost;
    TunnelState tunnel = TunnelState::disconnected;
    QList<remote::CodeServerInstance> instances;
    bool codeServerInstalled = true;
    std::optional<Registration> storedRegistration;
    Registration registration { QStringLiteral("computer-1"), QStringLiteral("agent-token-1"), QStringLiteral("c1"),
        QStringLiteral("c1.gateway.example.test"), QStringLiteral("https://c1.gateway.example.test/") };
    // The backend's flag as the marks left it.
    std::optional<bool> backendEnabled;
    QString overview = QStringLiteral("http://127.0.0.1:9400/");
    QString domainLabel = QStringLiteral("http://127.0.0.1:9400");
    bool domainLabelRaises = false;

    // Records: one line per call, such as "start", "mark true org-1",
    // "startCodeServer alpha".
    mutable QStringList calls;
    QList<Snapshot> agentSnapshots;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> answer(QString call) const;
};

} // namespace corvane::testing
