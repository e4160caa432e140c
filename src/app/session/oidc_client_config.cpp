/*
 * Reads the provider's settings from JSON and judges separately whether a URL may serve as an
 * endpoint. Parsing keeps the URL texts as they come, even empty or malformed ones, so a
 * successful fromJson says nothing about them; that answer comes from isTrustedEndpoint.
 */
#include "oidc_client_config.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"

#include <QHostAddress>

namespace corvane::session {

OidcClientConfig OidcClientConfig::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    OidcClientConfig config;
    config.authorizeUrl = reader.optionalString(QStringLiteral("authorizeUrl")).value_or(QString());
    config.clientId = reader.optionalString(QStringLiteral("clientId")).value_or(QString());
    config.logoutUrl = reader.optionalString(QStringLiteral("logoutUrl")).value_or(QString());
    // Assigned only when present: falling back to an empty text, as for the other members, would
    // wipe the default scope.
    if (const auto scope = reader.optionalString(QStringLiteral("scope")))
        config.scope = *scope;
    config.tokenUrl = reader.optionalString(QStringLiteral("tokenUrl")).value_or(QString());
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
