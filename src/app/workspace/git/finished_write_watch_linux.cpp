// Linux: inotify's close-after-write and moved-to events on the files and
// their folders, and the folders' create, delete and moved-from events.

#include "finished_write_watch.h"

#include "core/qb_logger.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace corvane::workspace {

using core::QbLogger;

struct FinishedWriteWatch::Watches {
    int descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    // Watch descriptor -> the names watched in its folder; "" for a watch
    // of the file itself (a write through another of its names).
    QHash<int, QSet<QByteArray>> names;
    Callback onFinishedWrite;

    void readEvents();
};

FinishedWriteWatch::FinishedWriteWatch(Callback onFinishedWrite)
    : m_watches(std::make_unique<Watches>())
{
    m_watches->onFinishedWrite = std::move(onFinishedWrite);
    m_watches->descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watches->descriptor < 0) {
        QbLogger::error(
            QStringLiteral("[DeveloperWorkspace] Writes of the files the app keeps an eye on cannot be watched: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    m_watches->notifier = std::make_unique<QSocketNotifier>(m_watches->descriptor, QSocketNotifier::Read);
    Watches* watches = m_watches.get();
    QObject::connect(m_watches->notifier.get(), &QSocketNotifier::activated, m_watches->notifier.get(),
        [watches] { watches->readEvents(); });
}

FinishedWriteWatch::~FinishedWriteWatch()
{
    m_watches->notifier.reset();
    if (m_watches->descriptor >= 0)
        ::close(m_watches->descriptor);
}

void FinishedWriteWatch::watch(const QStringList& files)
{
    if (m_watches->descriptor < 0)
        return;
    QHash<int, QSet<QByteArray>> names;
    for (const QString& file : files) {
        const QFileInfo info(file);
        // A watch holds the inode the path names now (a file replaced since
        // gets a watch of its own); adding it again gives the same one.
        const int folder
            = ::inotify_add_watch(m_watches->descriptor, QFile::encodeName(info.absolutePath()).constData(),
                IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
        if (folder >= 0)
            names[folder].insert(QFile::encodeName(info.fileName()));
        // A folder (a folder link on the way to a file) is watched by its
        // name only: a watch of itself would replace the events of its watch
        // as the folder of another file.
        if (info.isDir())
            continue;
        const int itself
            = ::inotify_add_watch(m_watches->descriptor, QFile::encodeName(file).constData(), IN_CLOSE_WRITE);
        if (itself >= 0)
            names[itself].insert(QByteArray());
    }
    for (auto it = m_watches->names.cbegin(); it != m_watches->names.cend(); ++it) {
        if (!names.contains(it.key()))
            ::inotify_rm_watch(m_watches->descriptor, it.key());
    }
    m_watches->names = std::move(names);
}

void FinishedWriteWatch::Watches::readEvents()
{
    bool finished = false;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = ::read(descriptor, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Events were dropped: any of them may have been the one.
            if (event->mask & IN_Q_OVERFLOW) {
                finished = true;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                names.remove(event->wd);
                continue;
            }
            const auto watched = names.constFind(event->wd);
            const QByteArray name = event->len > 0 ? QByteArray(event->name) : QByteArray();
            if (watched != names.cend() && watched->contains(name))
                finished = true;
        }
    }
    if (finished && onFinishedWrite)
        onFinishedWrite();
}

} // namespace corvane::workspace
