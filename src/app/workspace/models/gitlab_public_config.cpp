/*
 * Builds the pair of web origin and API base URL, either from a JSON object or from the build
 * setting, where the origin is derived from the API URL. Neither factory checks that both texts
 * are present; isValid() tells that afterwards.
 */
#include "gitlab_public_config.h"

#include "core/json_reader.h"

#include "core/build_settings.h"

#include <utility>

namespace corvane::workspace {

GitlabPublicConfig::GitlabPublicConfig(QString webOrigin, QString apiBaseUrl)
    : m_webOrigin(std::move(webOrigin))
    , m_apiBaseUrl(std::move(apiBaseUrl))
{
}

bool GitlabPublicConfig::isValid() const
{
    return !m_webOrigin.isEmpty() && !m_apiBaseUrl.isEmpty();
}

GitlabPublicConfig GitlabPublicConfig::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    return GitlabPublicConfig(
        reader.trimmedString(QStringLiteral("webOrigin")), reader.trimmedString(QStringLiteral("apiBaseUrl")));
}

GitlabPublicConfig GitlabPublicConfig::fromEnv()
{
    const QString apiBaseUrl = core::requireEnvUrl(core::BuildSettings::gitApiBaseUrl);
    const QString apiSuffix = QStringLiteral("/api/v4");
    QString webOrigin = apiBaseUrl;
    // "host/api/v4" gives the origin "host"; a URL that ends otherwise is used whole as the
    // origin.
    if (webOrigin.endsWith(apiSuffix))
        webOrigin.chop(apiSuffix.size());
    return GitlabPublicConfig(webOrigin, apiBaseUrl);
}

} // namespace corvane::workspace
