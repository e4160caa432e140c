/*
 * Reads claims from the second part of a token. The other methods build on payload() and treat an
 * unreadable token like one without the claim, so a token with no usable expiry is not due for a
 * refresh.
 */
#include "jwt_claims.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace corvane::session {

std::optional<QJsonObject> JwtClaims::payload(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;
    // Without the abort option, Qt would skip invalid characters and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || parts.at(1).isEmpty())
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool JwtClaims::hasCorvaneSession(const QString& token)
{
    const std::optional<QJsonObject> claims = payload(token);
    // Compared as a JSON value, so the text "true" and the number 1 do not count.
    return claims && claims->value(QStringLiteral("corvaneSession")) == QJsonValue(true);
}

std::optional<QDateTime> JwtClaims::expiry(const QString& token)
{
    const std::optional<QJsonObject> claims = payload(token);
    if (!claims)
        return std::nullopt;
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    const double seconds = exp.toDouble();
    // Checked before the cast, which is undefined for a double outside qint64. In milliseconds the
    // limit is 9.0e18, still below the qint64 maximum of about 9.22e18.
    if (!exp.isDouble() || std::trunc(seconds) != seconds || std::abs(seconds) > 9.0e15)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
}

bool JwtClaims::shouldRefresh(const QString& token, const QDateTime& now)
{
    const std::optional<QDateTime> exp = expiry(token);
    // With an expiry of 12:00:00, 11:55:00 gives false and 11:55:01 true.
    return exp && now > exp->addSecs(-refreshMarginSeconds);
}

} // namespace corvane::session
