#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::session {

// The payload claims of a bearer token (a JSON Web Token) that the session
// uses. The signature is not checked: the backend does that; the app only
// reads when to refresh and which kind of session it holds.
class JwtClaims final {
public:
    // Seconds before "exp" from which a token is refreshed ahead of time.
    static constexpr qint64 refreshMarginSeconds = 300;

    // None when the token has fewer than two parts or its second part is not
    // Base64 URL-safe encoded UTF-8 JSON object text.
    static std::optional<QJsonObject> payload(const QString& token);
    // True only when the claim "corvaneSession" is the JSON value true.
    static bool hasCorvaneSession(const QString& token);
    // The instant of "exp" when it is a JSON integer.
    static std::optional<QDateTime> expiry(const QString& token);
    // True when the token has an expiry and now is later than it minus the
    // refresh margin.
    static bool shouldRefresh(const QString& token, const QDateTime& now);
};

} // namespace corvane::session
