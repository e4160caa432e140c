/*
 * Checks one path component as text alone, without touching the disk; a name like "..a" passes.
 */
#include "folder_name.h"

namespace corvane::workspace {

bool isSafeFolderName(const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(u'\0'));
}

} // namespace corvane::workspace
