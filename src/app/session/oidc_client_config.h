#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace corvane::session {

// The sign-in provider's settings as the backend gives them
// (GET "/auth/oidc/config?native=1"); loaded anew for every use.
struct OidcClientConfig {
    QString authorizeUrl;
    QString clientId;
    QString logoutUrl;
    QString scope = QStringLiteral("openid profile email offline_access");
    QString tokenUrl;

    // Absent members keep their defaults; a member of another kind than text
    // raises core::JsonFormatError.
    static OidcClientConfig fromJson(const QJsonObject& json);

    // A provider endpoint the app may open in the browser or send a token to:
    // an absolute https URL, or http to a loopback host (127.0.0.0/8, ::1,
    // "localhost").
    static bool isTrustedEndpoint(const QUrl& url);
};

} // namespace corvane::session
