/*
 * Resolves links in absolute paths whose last parts may not exist yet, and tests by text alone
 * whether one path lies below another.
 */
#include "linked_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace corvane::core {

std::optional<QString> pathWithLinksFollowed(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    QStringList rest = QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (rest.contains(QLatin1String(".")) || rest.contains(QLatin1String("..")))
        return std::nullopt;
    QStringList existing;
    while (!rest.isEmpty()) {
        const QFileInfo next(QLatin1Char('/') + (existing + QStringList { rest.first() }).join(QLatin1Char('/')));
        // exists() follows links and is false for a dangling one; isSymLink() keeps it in the
        // existing part, where canonicalFilePath() then gives an empty text and the result is
        // none.
        if (!next.exists() && !next.isSymLink())
            break;
        existing.append(rest.takeFirst());
    }
    const QString resolved = QFileInfo(QLatin1Char('/') + existing.join(QLatin1Char('/'))).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    if (rest.isEmpty())
        return resolved;
    // A bare root is dropped, or "/new" would come out as "//new".
    return (resolved == QLatin1String("/") ? QString() : resolved) + QLatin1Char('/') + rest.join(QLatin1Char('/'));
}

bool liesInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path == folder)
        return false;
    // The closing slash keeps "/a/bc" from counting as inside "/a/b".
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace corvane::core
