#include "clone_folder_locks.h"

#include "core/linked_paths.h"
#include "core/signal_wait.h"

#include <QDir>

#include <optional>

namespace corvane::workspace {

CloneFolderLocks::CloneFolderLocks(std::chrono::milliseconds pollInterval)
    : m_pollInterval(pollInterval)
{
}

// Absolute and clean, with links followed as far as the folder exists; a
// path that does not resolve counts as it is named.
QString CloneFolderLocks::keyOf(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    return core::pathWithLinksFollowed(clean).value_or(clean);
}

QString CloneFolderLocks::holderAmong(const QSet<QString>& held, const QString& key)
{
    for (const QString& holder : held) {
        if (holder == key || core::liesInsideFolder(holder, key) || core::liesInsideFolder(key, holder))
            return holder;
    }
    return QString();
}

QString CloneFolderLocks::holderInTheWay(const QString& folder) const
{
    return holderAmong(*m_held, keyOf(folder));
}

QCoro::Task<CloneFolderLocks::Hold> CloneFolderLocks::acquire(QString folder, std::function<bool()> cancelled)
{
    const std::shared_ptr<QSet<QString>> held = m_held;
    // Looked up anew each time: the folder or a link on its way may have
    // come meanwhile.
    QString key = keyOf(folder);
    while (!holderAmong(*held, key).isEmpty()) {
        if (cancelled && cancelled())
            co_return Hold();
        co_await core::sleepFor(m_pollInterval);
        key = keyOf(folder);
    }
    if (cancelled && cancelled())
        co_return Hold();
    held->insert(key);
    const std::weak_ptr<QSet<QString>> set = held;
    co_return Hold(new QString(key), [set](void* token) {
        const std::unique_ptr<QString> heldKey(static_cast<QString*>(token));
        if (const std::shared_ptr<QSet<QString>> folders = set.lock())
            folders->remove(*heldKey);
    });
}

} // namespace corvane::workspace
