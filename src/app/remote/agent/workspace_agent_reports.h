#pragma once

#include "core/shared_load.h"
#include "core/workspace_context.h"
#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {
class WorkspaceContextService;
} // namespace corvane::core
namespace corvane::session {
class AuthSessionService;
}

namespace corvane::remote {

// What the workspace agent tells the backend and asks of it, with the
// workspace agent token that the provisioning leaves in a file: the
// heartbeat (which may carry a new login password for this machine), each
// project's code-server state, and the workspace configuration. Reports are
// made only in workspace mode with a backend URL, a workspace id and a
// token file; without one of them nothing is sent, silently. They never
// raise: failures are logged. The token is read at every use and never
// logged.
class WorkspaceAgentReports final {
public:
    struct Limits {
        // Below the heartbeat interval, so that a silent backend does not
        // collect open heartbeats.
        std::chrono::milliseconds heartbeat { std::chrono::seconds(20) };
        std::chrono::milliseconds status { std::chrono::seconds(20) };
        std::chrono::milliseconds config { std::chrono::seconds(10) };
        // How long a fetched configuration serves the page, its JSON and the
        // starts (workspaceConfig()).
        std::chrono::milliseconds configCacheTime { std::chrono::seconds(5) };
        std::chrono::milliseconds loginPassword { std::chrono::seconds(60) };
    };

    // The context function gives the agent's stored context, else a fresh
    // load. The session gives the backend's address.
    WorkspaceAgentReports(core::WorkspaceContextService& contextService,
        std::function<core::WorkspaceContext()> context, session::AuthSessionService& session,
        workspace::ProcessContext processContext, Limits limits);

    // The session's workspace API base URL, trimmed; none when empty.
    std::optional<QString> workspaceApiBackend();
    // The trimmed file text; none for a blank path or a missing file.
    static std::optional<QString> readFile(const std::optional<QString>& path);

    QCoro::Task<> reportHeartbeat();
    QCoro::Task<> reportProjectStatus(QString projectId, QString status);
    // The configuration object, or none (also on any failure), fetched now;
    // callers that come while a fetch runs share it. The answer is kept for
    // workspaceConfig().
    QCoro::Task<std::optional<QJsonObject>> fetchWorkspaceConfig();
    // The configuration fetched less than the cache time ago, else one
    // fetched now (as fetchWorkspaceConfig()): a burst of requests makes one
    // fetch.
    QCoro::Task<std::optional<QJsonObject>> workspaceConfig();

    // The "applyLoginPassword" of a heartbeat answer as text, trimmed; none
    // when absent, null or blank.
    static std::optional<QString> loginPasswordFromAnswer(const QByteArray& body);

private:
    struct Target {
        QString baseUrl;
        QString workspaceId;
        QString agentToken;

        QUrl url(const QString& leaf) const;
    };

    // The last configuration answer and the fetch under way; shared with
    // that fetch, which may end after this object.
    struct ConfigCache {
        std::optional<QJsonObject> config;
        QElapsedTimer age; // since the last answer; invalid before the first
        core::SharedLoad<std::optional<QJsonObject>> fetch { core::SharedLoadResult::dropped };
    };

    std::optional<Target> target();
    QCoro::Task<std::optional<QJsonObject>> fetchConfigOnce();
    static QCoro::Task<std::optional<QJsonObject>> keepConfig(
        std::shared_ptr<ConfigCache> cache, QCoro::Task<std::optional<QJsonObject>> fetching);

    core::WorkspaceContextService& m_contextService;
    std::function<core::WorkspaceContext()> m_context;
    session::AuthSessionService& m_session;
    workspace::ProcessContext m_processContext;
    Limits m_limits;
    std::shared_ptr<ConfigCache> m_configCache = std::make_shared<ConfigCache>();
};

} // namespace corvane::remote
