/*
 * Puts a root before fixed absolute paths. Trailing slashes are cut from the root because the path
 * brings its own: "/tmp/x/" and "/usr" give "/tmp/x/usr", and a root of "/" ends up empty.
 */
#include "system_paths.h"

#include <utility>

namespace corvane::core {

SystemPaths::SystemPaths(QString root)
    : m_root(std::move(root))
{
    while (m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

SystemPaths SystemPaths::system()
{
    return SystemPaths(QString());
}

SystemPaths SystemPaths::under(const QString& root)
{
    return SystemPaths(root);
}

QString SystemPaths::path(const QString& absolutePath) const
{
    Q_ASSERT(absolutePath.startsWith(QLatin1Char('/')));
    return m_root + absolutePath;
}

} // namespace corvane::core
