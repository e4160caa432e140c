#include "backend_path.h"

#include <QUrl>

namespace corvane::session {

QString backendPathSegment(const QString& id)
{
    // "." is encoded too: a segment of dots would otherwise walk up the path.
    return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArray(), QByteArrayLiteral(".")));
}

} // namespace corvane::session
