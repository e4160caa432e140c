#pragma once

#include "fakes/tools/fake_tool_kit.h"
#include "session/session_fixture.h"

#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "net/http_client.h"
#include "net/http_server.h"
#include "remote/config/remote_development_network_access.h"
#include "workspace/models/developer_workspace_snapshot.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {
class WorkspaceContextService;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}
namespace corvane::remote {
class CodeServerControllerService;
class RemoteDevelopmentConfigService;
class RemoteDevelopmentTunnelService;
class WorkspaceAgentService;
} // namespace corvane::remote

namespace corvane::testing {

// The workspace agent among its real neighbours: the session against a fake
// backend (with the workspace-agent endpoints), the workspace service, the
// network access setting, the tunnel and the code-server controller, all in
// one registry; child processes (code-server, sudo, tailscale, lsof) are
// fakes of a FakeToolKit, whose home is the agent's home. The fake
// code-server is a small HTTP server on the port it is given that answers
// "code-server <path>" (a PUT: "code-server PUT <path> <bytes read>"). In
// workspace mode the provisioning's files lie in
// the test's HOME. The agent listens on a free port of 127.0.0.1.
class AgentTestWorld final {
public:
    struct Options {
        bool workspaceMode = true;
        remote::RemoteDevelopmentNetworkAccess access = remote::RemoteDevelopmentNetworkAccess::localhost;
        bool codeServerInstalled = true;
        // The agent's port; 0: a free one.
        quint16 port = 0;
        // The time limit of each backend report.
        std::chrono::milliseconds reportLimit { std::chrono::seconds(5) };
        // Between two reloads of the snapshot for starts of unknown
        // projects; none: the agent's own.
        std::optional<std::chrono::milliseconds> unknownProjectReloadInterval;
        // Runs before the code-server controller reads its state file, with
        // the fake code-server in place: what an earlier run of the app
        // left behind.
        std::function<void(FakeToolKit&)> beforeRestore;
        // How long a fetched workspace configuration serves; none: the
        // agent's own.
        std::optional<std::chrono::milliseconds> configCacheTime;
        // The limits of the agent's server; none: the agent's own.
        std::optional<net::HttpServer::Limits> serverLimits;
        // How long a stopped code-server's group has before SIGKILL.
        std::chrono::milliseconds stopGrace { 300 };
    };

    static inline const QString workspaceId = QStringLiteral("ws-1");
    static inline const QString agentToken = QStringLiteral("agent-secret-1");

    AgentTestWorld();
    explicit AgentTestWorld(Options options);
    ~AgentTestWorld();
    Q_DISABLE_COPY_MOVE(AgentTestWorld)

    // A file of the provisioning in the configuration folder.
    static QString configFile(const QString& name);
    static void writeFile(const QString& path, const QByteArray& content);

    // A project in the workspace folder of the kit's home; its folder exists
    // (with a Git repository) unless told otherwise.
    workspace::WorkspaceProject project(
        const QString& id, const QString& slug, const QString& name = {}, bool folder = true, bool git = true) const;
    // A snapshot of those projects with code-server and the editor extension
    // installed.
    workspace::DeveloperWorkspaceSnapshot snapshot(const QList<workspace::WorkspaceProject>& projects) const;
    QString workspaceRoot() const;

    // A request to the agent's server; Host is 127.0.0.1:<port> unless given.
    net::HttpClientResponse request(const QByteArray& method, const QByteArray& target,
        const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& body = {});
    // Signed in through a restore of freshly issued tokens.
    void signIn();
    // Starts the server the way the remote-development section does.
    void startServing(const QList<workspace::WorkspaceProject>& projects);
    // The fake code-server runs this bash code first, then serves.
    void runBeforeCodeServer(const QString& bashCode);

    const QStringList& errors() const { return m_errors; }
    const QStringList& infos() const { return m_infos; }
    QList<core::QbLogger::Record> records() const { return m_records; }

    Options options;
    SessionFixture session;
    FakeToolKit kit;
    std::unique_ptr<core::ServiceRegistry> registry;
    session::AuthSessionService* auth = nullptr;
    core::WorkspaceContextService* context = nullptr;
    workspace::DeveloperWorkspaceService* workspace = nullptr;
    remote::RemoteDevelopmentConfigService* config = nullptr;
    remote::RemoteDevelopmentTunnelService* tunnel = nullptr;
    remote::CodeServerControllerService* controller = nullptr;
    remote::WorkspaceAgentService* agent = nullptr;
    quint16 port = 0;

private:
    net::HttpClient m_client;
    QStringList m_errors;
    QStringList m_infos;
    QList<core::QbLogger::Record> m_records;
};

// A port of 127.0.0.1 that nothing listens on now.
quint16 freeLoopbackPort();

} // namespace corvane::testing
