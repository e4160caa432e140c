#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::workspace {

// The Git server's public settings.
class GitlabPublicConfig final {
public:
    GitlabPublicConfig() = default;
    GitlabPublicConfig(QString webOrigin, QString apiBaseUrl);

    // The web address of the server without a path.
    const QString& webOrigin() const { return m_webOrigin; }
    // The base URL of its REST API.
    const QString& apiBaseUrl() const { return m_apiBaseUrl; }

    bool isValid() const;

    // "webOrigin" and "apiBaseUrl", trimmed, absent as empty. Raises
    // core::JsonFormatError for a member of the wrong kind.
    static GitlabPublicConfig fromJson(const QJsonObject& json);
    // From the build setting GIT_API_BASE_URL (raises a StateError when it is
    // not configured); the web origin is that URL without a final "/api/v4".
    static GitlabPublicConfig fromEnv();

private:
    QString m_webOrigin;
    QString m_apiBaseUrl;
};

} // namespace corvane::workspace
