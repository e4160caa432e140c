#include "clone_folder_locks.h"

#include "core/signal_wait.h"

#include <QDir>

namespace corvane::workspace {

CloneFolderLocks::CloneFolderLocks(std::chrono::milliseconds pollInterval)
    : m_pollInterval(pollInterval)
{
}

QString CloneFolderLocks::keyOf(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool CloneFolderLocks::isHeld(const QString& folder) const
{
    return m_held->contains(keyOf(folder));
}

QCoro::Task<CloneFolderLocks::Hold> CloneFolderLocks::acquire(QString folder, std::function<bool()> cancelled)
{
    const QString key = keyOf(folder);
    const std::shared_ptr<QSet<QString>> held = m_held;
    while (held->contains(key)) {
        if (cancelled && cancelled())
            co_return Hold();
        co_await core::sleepFor(m_pollInterval);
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
