#pragma once

#include "workspace/models/gitlab_public_config.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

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

    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

private:
    QCoro::Task<GitlabPublicConfig> fetch();
    QCoro::Task<std::optional<GitlabPublicConfig>> fetchFromBackend();

    WorkspaceBackend& m_backend;
    QNetworkAccessManager m_network;
    std::optional<GitlabPublicConfig> m_loaded;
    std::chrono::milliseconds m_timeLimit { 10000 };
};

} // namespace corvane::workspace
