// macOS: no event there tells that a writer closed a file (kqueue and
// FSEvents report each write as it happens). Only a file renamed into place
// is surely whole: a watched name that holds another file than before, or
// none any more, counts as a finished write. A file written in place is
// taken at its next replacement, or at the next start.

#include "finished_write_watch.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>

#include <sys/stat.h>
#include <utility>

namespace corvane::workspace {

namespace {

// The file's identity; 0 without one.
quint64 fileIdentity(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return quint64(info.st_ino) ^ (quint64(info.st_dev) << 32);
}

} // namespace

struct FinishedWriteWatch::Watches {
    QFileSystemWatcher watcher;
    // Watched path -> the file that held its name when last seen.
    QHash<QString, quint64> identities;
    Callback onFinishedWrite;

    void look();
};

FinishedWriteWatch::FinishedWriteWatch(Callback onFinishedWrite)
    : m_watches(std::make_unique<Watches>())
{
    m_watches->onFinishedWrite = std::move(onFinishedWrite);
    Watches* watches = m_watches.get();
    QObject::connect(&m_watches->watcher, &QFileSystemWatcher::directoryChanged, &m_watches->watcher,
        [watches] { watches->look(); });
}

FinishedWriteWatch::~FinishedWriteWatch() = default;

void FinishedWriteWatch::watch(const QStringList& files)
{
    QHash<QString, quint64> identities;
    QStringList folders;
    for (const QString& file : files) {
        identities.insert(file, fileIdentity(file));
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString& folder : m_watches->watcher.directories()) {
        if (!folders.contains(folder))
            m_watches->watcher.removePath(folder);
    }
    for (const QString& folder : folders) {
        if (!m_watches->watcher.directories().contains(folder) && QFileInfo(folder).isDir())
            m_watches->watcher.addPath(folder);
    }
    m_watches->identities = std::move(identities);
}

void FinishedWriteWatch::Watches::look()
{
    bool replaced = false;
    for (auto it = identities.begin(); it != identities.end(); ++it) {
        // A file that appears where there was none may still be written
        // through the descriptor that made it.
        const quint64 now = fileIdentity(it.key());
        replaced = replaced || (it.value() != 0 && now != it.value());
        it.value() = now;
    }
    if (replaced && onFinishedWrite)
        onFinishedWrite();
}

} // namespace corvane::workspace
