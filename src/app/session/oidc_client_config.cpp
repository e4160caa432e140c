#include "oidc_client_config.h"

#include "json_format_error.h"

#include <QHostAddress>

namespace corvane::session {

OidcClientConfig OidcClientConfig::fromJson(const QJsonObject& json)
{
    OidcClientConfig config;
    config.authorizeUrl = json::optionalText(json, QStringLiteral("authorizeUrl")).value_or(QString());
    config.clientId = json::optionalText(json, QStringLiteral("clientId")).value_or(QString());
    config.logoutUrl = json::optionalText(json, QStringLiteral("logoutUrl")).value_or(QString());
    if (const auto scope = json::optionalText(json, QStringLiteral("scope")))
        config.scope = *scope;
    config.tokenUrl = json::optionalText(json, QStringLiteral("tokenUrl")).value_or(QString());
    return config;
}

bool OidcClientConfig::isTrustedEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace corvane::session
