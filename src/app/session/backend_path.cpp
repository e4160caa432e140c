/*
 * Percent-encodes an id as one path segment, "a/b" becoming "a%2Fb", and refuses the ids that
 * encoding cannot keep from changing the path.
 */
#include "backend_path.h"

#include "backend_request_exception.h"

#include <QUrl>

namespace corvane::session {

QString backendPathSegment(const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw BackendRequestException(QStringLiteral("Ungültige ID: \"%1\".").arg(id));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace corvane::session
