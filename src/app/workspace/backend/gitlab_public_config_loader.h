#pragma once

#include "session/backend_http_client.h"
#include "workspace/models/gitlab_public_config.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace corvane::workspace {

class WorkspaceBackend;

// The Git server's public settings: asked of the backend once per process,
// with the build setting as the fallback for every failure.
class GitlabPublicConfigLoader final {
public:
    static inline const QString path = QStringLiteral("/auth/gitlab/config");

    explicit GitlabPublicConfigLoader(WorkspaceBackend& backend);
    Q_DISABLE_COPY_MOVE(GitlabPublicConfigLoader)

    // The kept settings, else fetched and kept. Never fails.
    QCoro::Task<GitlabPublicConfig> ensureLoaded();
    // The kept settings, else those of the build setting (not kept); raises a
    // StateError when that is not configured.
    GitlabPublicConfig current() const;
    // The web origin of current(); "" while neither is known. Never fails.
    QString knownWebOrigin() const;

    void setTimeLimit(std::chrono::milliseconds limit) { m_http.setTimeLimit(limit); }

private:
    QCoro::Task<GitlabPublicConfig> fetch();
    QCoro::Task<std::optional<GitlabPublicConfig>> fetchFromBackend();

    WorkspaceBackend& m_backend;
    // The backend client's limits: a total deadline, a capped answer and
    // redirects within the backend's origin only.
    session::BackendHttpClient m_http { std::chrono::seconds(10) };
    std::optional<GitlabPublicConfig> m_loaded;
};

} // namespace corvane::workspace
