/*
 * Gets the Git server settings from the backend or, failing that, from the build setting, and
 * keeps them in m_loaded. ensureLoaded() returns the kept settings or runs fetch(), which is the
 * only place that fills m_loaded. current() and knownWebOrigin() read the same field but never ask
 * the backend; until it is filled they work from the build setting.
 */
#include "gitlab_public_config_loader.h"

#include "workspace_backend.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "session/backend_transport_error.h"

#include <QJsonDocument>

namespace corvane::workspace {

using core::QbLogger;

GitlabPublicConfigLoader::GitlabPublicConfigLoader(WorkspaceBackend& backend)
    : m_backend(backend)
{
}

QCoro::Task<GitlabPublicConfig> GitlabPublicConfigLoader::ensureLoaded()
{
    // A copy: co_return moves from a non-const lvalue it is given.
    if (m_loaded)
        co_return GitlabPublicConfig(*m_loaded);
    co_return co_await fetch();
}

GitlabPublicConfig GitlabPublicConfigLoader::current() const
{
    return m_loaded ? *m_loaded : GitlabPublicConfig::fromEnv();
}

QString GitlabPublicConfigLoader::knownWebOrigin() const
{
    if (m_loaded)
        return m_loaded->webOrigin();
    // fromEnv() raises when the setting is not configured; here that becomes an empty origin.
    try {
        return GitlabPublicConfig::fromEnv().webOrigin();
    } catch (const core::AppException&) {
        return QString();
    }
}

QCoro::Task<GitlabPublicConfig> GitlabPublicConfigLoader::fetch()
{
    // Every failed attempt comes back as no value, not as an exception, so a single test leads to
    // the fallback.
    std::optional<GitlabPublicConfig> config = co_await fetchFromBackend();
    if (!config) {
        try {
            config = GitlabPublicConfig::fromEnv();
        } catch (...) {
            // Without the build setting there is nothing to keep: the next
            // caller asks the backend again.
            QbLogger::error(
                QStringLiteral("[DeveloperWorkspace] Git server settings are neither served nor configured"),
                std::current_exception());
            co_return GitlabPublicConfig();
        }
    }
    // The fallback is kept as well: after one failed request the build setting answers every later
    // call, and the backend is not asked again.
    m_loaded = config;
    co_return *config;
}

namespace {

const session::BackendHttpClient::Headers kJsonHeaders { { "Content-Type", "application/json" } };

} // namespace

QCoro::Task<std::optional<GitlabPublicConfig>> GitlabPublicConfigLoader::fetchFromBackend()
{
    try {
        const QUrl url(m_backend.apiBaseUrl().trimmed() + path);
        // The scheme needs its own test: an empty base URL leaves just "/auth/gitlab/config",
        // which QUrl accepts as a valid relative URL.
        if (!url.isValid() || url.scheme().isEmpty()) {
            QbLogger::info(QStringLiteral("[DeveloperWorkspace] No API base URL for the Git server settings"));
            co_return std::nullopt;
        }
        // The first snapshot load waits for this answer: a backend that does
        // not answer must not hold it up for good.
        std::optional<session::BackendAnswer> answer;
        // An unreachable backend is an expected case and is logged as information; other
        // exceptions pass on to the outer handler, which logs an error.
        try {
            answer = co_await m_http.send(session::BackendHttpClient::get, url, kJsonHeaders);
        } catch (const session::BackendTransportError& error) {
            QbLogger::info(QStringLiteral("[DeveloperWorkspace] Git server settings request failed: %1")
                               .arg(QString::fromUtf8(error.what())));
            co_return std::nullopt;
        }
        const int status = answer->status;
        if (!answer->isSuccess()) {
            QbLogger::info(
                QStringLiteral("[DeveloperWorkspace] Git server settings request answered status %1").arg(status));
            co_return std::nullopt;
        }
        QJsonParseError parseError {};
        const QJsonDocument document = QJsonDocument::fromJson(answer->body, &parseError);
        // An array parses without error too, so the kind of the document is tested separately.
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            QbLogger::info(QStringLiteral("[DeveloperWorkspace] Git server settings answer is no JSON object"));
            co_return std::nullopt;
        }
        const GitlabPublicConfig config = GitlabPublicConfig::fromJson(document.object());
        // Tested before returning, because fetch() keeps what it gets and would not replace
        // incomplete settings later.
        if (!config.isValid()) {
            QbLogger::info(QStringLiteral("[DeveloperWorkspace] Git server settings answer is incomplete"));
            co_return std::nullopt;
        }
        co_return config;
    } catch (...) {
        // Also reached when reading the object's members raises; giving no value lets fetch() go
        // on to the build setting.
        QbLogger::error(
            QStringLiteral("[DeveloperWorkspace] Git server settings could not be read"), std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace corvane::workspace
