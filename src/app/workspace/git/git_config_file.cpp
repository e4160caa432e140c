#include "git_config_file.h"

#include "core/app_exception.h"
#include "core/secure_store/open_credential_file.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::workspace {

namespace {

// Git follows at most this many links to the configuration file.
constexpr int kMaximumLinks = 5;
// A bound for the paths watched on the way.
constexpr qsizetype kMaximumPathsOnTheWay = 64;
// The kernel follows at most this many links in one path (MAXSYMLINKS).
constexpr int kMaximumKernelLinks = 40;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes and removes the lock file: the file stays as it was.
void releaseLock(int descriptor, const QByteArray& lock)
{
    ::close(descriptor);
    ::unlink(lock.constData());
}

// The file's bytes; none when it does not exist. The mode of an existing
// file goes to *mode when given. Only a regular file is read, and only up to
// GitConfigFile::largestFile: the open of a FIFO would wait for a writer for
// good, and a device such as /dev/zero never ends. Under git's lock this is
// all that happens between the lock's create and the write into it: the
// buffer is the size fstat gives, one byte more to see a file that grows
// meanwhile (one that does is read on to its end, within the bound).
std::optional<QByteArray> readText(const QString& path, mode_t* mode)
{
    const core::OpenedCredentialFile opened = core::openCredentialFile(path, O_RDONLY);
    if (opened.descriptor < 0) {
        if (opened.error == ENOENT)
            return std::nullopt;
        throw core::AppException(opened.refusal);
    }
    const int descriptor = opened.descriptor;
    const auto closeFile = qScopeGuard([descriptor] { ::close(descriptor); });
    const auto unreadable = [&path](int error) {
        return core::AppException(QStringLiteral("%1 konnte nicht gelesen werden: %2").arg(path, systemError(error)));
    };
    const auto tooLarge = [&path] {
        return core::AppException(
            QStringLiteral("%1 ist größer als %2 MiB, mehr als eine Git-Konfiguration je hält; sie wird nicht gelesen")
                .arg(path)
                .arg(GitConfigFile::largestFile / (1024 * 1024)));
    };
    struct stat info { };
    if (::fstat(descriptor, &info) != 0)
        throw unreadable(errno);
    if (mode)
        *mode = info.st_mode & 07777;
    if (info.st_size > GitConfigFile::largestFile)
        throw tooLarge();
    QByteArray text(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == text.size()) {
            if (done > GitConfigFile::largestFile)
                throw tooLarge();
            text.resize(std::min<qsizetype>(text.size() * 2, qsizetype(GitConfigFile::largestFile) + 1));
        }
        const ssize_t length = ::read(descriptor, text.data() + done, size_t(text.size() - done));
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            throw unreadable(errno);
        if (length == 0)
            break;
        done += length;
    }
    text.truncate(done);
    return text;
}

bool writeAll(int descriptor, const QByteArray& text)
{
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.constData() + done, size_t(text.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// The text of the link at the path; none when it is no link (or missing).
std::optional<QByteArray> linkText(const QByteArray& path)
{
    QByteArray text(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(path.constData(), text.data(), size_t(text.size()));
        if (length < 0)
            return std::nullopt;
        if (length < text.size()) {
            text.truncate(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// The path without its last part, its slash kept ("" when it has none), as
// git trims it before it puts a relative link's text in its place.
QByteArray withoutLastPart(const QByteArray& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == '/')
        --end;
    while (end > 0 && path.at(end - 1) != '/')
        --end;
    return path.left(end);
}

// The path and each link's target after it, as git's lock follows them: at
// most five links, an absolute target in the place of the path, a relative
// one in the place of its last part, the text kept as it stands (a ".."
// goes to the kernel, which takes it from the folder the way leads to, past
// a folder link). Also a link whose target does not exist yet (git makes
// it). The last one is the file written.
QList<QByteArray> linkHops(const QString& path)
{
    QList<QByteArray> hops { QFile::encodeName(path) };
    for (int link = 0; link < kMaximumLinks; ++link) {
        const std::optional<QByteArray> target = linkText(hops.last());
        if (!target)
            break;
        hops.append(target->startsWith('/') ? *target : withoutLastPart(hops.last()) + *target);
    }
    return hops;
}

// A path's way as the kernel walks it: every name it looks up, as the name
// in the folder it really lies in (each link followed, a ".." taken from the
// folder reached, not from the text).
class KernelWalk {
public:
    // The path of the folder that the path names, with no link and no ".."
    // in it (a missing part and those after it as they stand); none where
    // the kernel finds no folder there (a ".." after a missing part, links
    // in a circle).
    std::optional<QByteArray> folder(const QByteArray& path)
    {
        QByteArray at = path.startsWith('/') ? QByteArray() : QFile::encodeName(QDir::currentPath());
        m_links = 0;
        m_missing = false;
        if (!walk(at, path))
            return std::nullopt;
        return at.isEmpty() ? QByteArray("/") : at;
    }
    // Every name looked up so far, each once, in order.
    const QList<QByteArray>& names() const { return m_names; }
    // Records a name not looked up by a walk (a file's own name).
    void note(const QByteArray& name)
    {
        if (!m_seen.contains(name)) {
            m_seen.insert(name);
            m_names.append(name);
        }
    }

private:
    // Walks the path from the folder "at" ("" for the root), every part
    // followed; false where the kernel would stop.
    bool walk(QByteArray& at, const QByteArray& path)
    {
        for (const QByteArray& part : path.split('/')) {
            if (part.isEmpty() || part == ".")
                continue;
            if (part == "..") {
                if (m_missing)
                    return false;
                at = withoutLastPart(at);
                at.chop(1);
                continue;
            }
            const QByteArray name = at + '/' + part;
            note(name);
            if (!m_missing) {
                if (const std::optional<QByteArray> target = linkText(name)) {
                    if (++m_links > kMaximumKernelLinks)
                        return false;
                    if (target->startsWith('/'))
                        at.clear();
                    if (!walk(at, *target))
                        return false;
                    continue;
                }
                struct stat info { };
                m_missing = ::lstat(name.constData(), &info) != 0;
            }
            at = name;
        }
        return true;
    }

    QList<QByteArray> m_names;
    QSet<QByteArray> m_seen;
    int m_links = 0;
    bool m_missing = false;
};

// The path with its folder as the kernel finds it (see KernelWalk), its
// last part kept; each name looked up on the way to the walk. "" where the
// kernel finds no folder for it.
QByteArray physicalForm(const QByteArray& path, KernelWalk& walk)
{
    const QByteArray folderText = withoutLastPart(path);
    const std::optional<QByteArray> folder = walk.folder(folderText.isEmpty() ? QByteArray(".") : folderText);
    if (!folder)
        return {};
    const QByteArray name = path.mid(folderText.size());
    return *folder == "/" ? '/' + name : *folder + '/' + name;
}
} // namespace

QString GitConfigFile::resolvedPath(const QString& path)
{
    return QFile::decodeName(linkHops(path).last());
}

QString GitConfigFile::physicalPath(const QString& path)
{
    KernelWalk walk;
    return QFile::decodeName(physicalForm(QFile::encodeName(resolvedPath(path)), walk));
}

QStringList GitConfigFile::pathsOnTheWay(const QString& path)
{
    // Each hop of git's way is a name in the folder the kernel finds for
    // its text; every name the kernel looks up on the way to that folder
    // is one as well, whatever it is now: a link re-pointed or replaced by
    // a real folder, a folder removed and made again, leads elsewhere too.
    KernelWalk walk;
    for (const QByteArray& hop : linkHops(path)) {
        const QByteArray physical = physicalForm(hop, walk);
        if (!physical.isEmpty())
            walk.note(physical);
    }
    QStringList paths;
    for (const QByteArray& name : walk.names()) {
        if (paths.size() == kMaximumPathsOnTheWay)
            break;
        paths.append(QFile::decodeName(name));
    }
    return paths;
}

std::optional<QByteArray> GitConfigFile::read(const QString& path)
{
    return readText(resolvedPath(path), nullptr);
}

QString GitConfigFile::lockPath(const QString& path)
{
    const QString file = physicalPath(path);
    return file.isEmpty() ? QString() : file + QStringLiteral(".lock");
}

GitConfigFile::Outcome GitConfigFile::replace(
    const QString& path, const std::optional<QByteArray>& expected, const QByteArray& text)
{
    const QString target = resolvedPath(path);
    const QByteArray lock = QFile::encodeName(target + QStringLiteral(".lock"));
    // As git makes it: 0666 less the umask.
    const int descriptor = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int error = errno;
        if (error == EEXIST)
            return Outcome::lockTaken;
        throw core::AppException(QStringLiteral("%1 konnte nicht gesperrt werden: %2")
                                     .arg(QString::fromLocal8Bit(lock), systemError(error)));
    }
    mode_t mode = 0;
    std::optional<QByteArray> current;
    try {
        current = readText(target, &mode);
    } catch (...) {
        releaseLock(descriptor, lock);
        throw;
    }
    if (current != expected) {
        releaseLock(descriptor, lock);
        return Outcome::changed;
    }
    const bool written = writeAll(descriptor, text) && (!current || ::fchmod(descriptor, mode) == 0);
    const int writeError = errno;
    if (!written || ::close(descriptor) != 0) {
        const int error = written ? errno : writeError;
        if (!written)
            ::close(descriptor);
        ::unlink(lock.constData());
        throw core::AppException(
            QStringLiteral("%1 konnte nicht geschrieben werden: %2").arg(target, systemError(error)));
    }
    if (::rename(lock.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(lock.constData());
        throw core::AppException(
            QStringLiteral("%1 konnte nicht geschrieben werden: %2").arg(target, systemError(error)));
    }
    return Outcome::written;
}

} // namespace corvane::workspace
