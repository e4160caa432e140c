#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::testing {

// A JSON Web Token with the given payload claims: header and payload Base64
// URL-safe without padding, and a signature that no one checks.
QString makeFakeJwt(const QJsonObject& claims);

} // namespace corvane::testing
