/*
 * Compares dotted versions by number, not as text, so "1.10" is above "1.9" and "1.2" equals
 * "1.2.0".
 */
#include "version_compare.h"

#include <QStringList>

#include <algorithm>

namespace corvane::core {

qint64 readVersionNumber(const QString& piece)
{
    bool ok = false;
    const qint64 value = piece.trimmed().toLongLong(&ok, 10);
    // A number too large for 64 bits also counts as 0, as does a piece with a suffix such as
    // "2-beta".
    return ok ? value : 0;
}

int compareVersions(const QString& left, const QString& right)
{
    const QStringList a = left.split(QLatin1Char('.'));
    const QStringList b = right.split(QLatin1Char('.'));
    const qsizetype length = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = i < a.size() ? readVersionNumber(a.at(i)) : 0;
        const qint64 y = i < b.size() ? readVersionNumber(b.at(i)) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace corvane::core
