#pragma once

#include "fakes/http/answer_gate.h"

#include "ui/remote/remote_development_services.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace corvane::testing {

// The remote-development section's services for tests: values the test
// sets, a record of every call, and asynchronous calls whose answers a
// script holds back or fails.
//
// Starting the agent opens its server before the scripted answer (so a
// failing start leaves it open, as the agent does); stopping it answers
// first and then closes the server and stops every instance.
class FakeRemoteDevelopmentServices final : public ui::RemoteDevelopmentServices {
    Q_OBJECT
public:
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
    QString overviewUrl(std::optional<QString> language) const override;
    QString serverDomainLabel() const override;

    TunnelState tunnelState() const override { return tunnel; }

    QList<remote::CodeServerInstance> listInstances() const override { return instances; }
    QCoro::Task<bool> isCodeServerInstalled() override;
    QCoro::Task<remote::CodeServerInstance> startCodeServer(QString projectId, QString projectPath, QString projectSlug,
        QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot) override;
    QCoro::Task<remote::CodeServerInstance> stopCodeServer(QString projectId, QString projectSlug) override;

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
    QStringList calls;
    QList<Snapshot> agentSnapshots;

private:
    QCoro::Task<> answer(QString call);
};

} // namespace corvane::testing
