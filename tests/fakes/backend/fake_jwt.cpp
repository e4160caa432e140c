/*
 * Joins a fixed RS256 header, the claims and a constant text as signature into the three dotted
 * parts of a token, so equal claims give equal tokens.
 */
#include "fake_jwt.h"

#include <QJsonDocument>

namespace corvane::testing {

namespace {

QByteArray encodePart(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QString makeFakeJwt(const QJsonObject& claims)
{
    const QByteArray header
        = QJsonDocument(QJsonObject { { "alg", "RS256" }, { "typ", "JWT" } }).toJson(QJsonDocument::Compact);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(encodePart(header) + '.' + encodePart(payload) + '.' + encodePart("fake-signature"));
}

} // namespace corvane::testing
