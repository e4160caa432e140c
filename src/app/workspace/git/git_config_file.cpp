#include "git_config_file.h"

#include "core/app_exception.h"
#include "core/secure_store/open_credential_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::workspace {

namespace {

// Git follows at most this many links to the configuration file.
constexpr int kMaximumLinks = 5;
// A bound for the paths watched on the way (links that lead in circles).
constexpr qsizetype kMaximumPathsOnTheWay = 64;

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
// good, and a device such as /dev/zero never ends.
std::optional<QByteArray> readText(const QString& path, mode_t* mode)
{
    const core::OpenedCredentialFile opened = core::openCredentialFile(path, O_RDONLY);
    if (opened.descriptor < 0) {
        if (opened.error == ENOENT)
            return std::nullopt;
        throw core::AppException(opened.refusal);
    }
    QFile file;
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.descriptor);
        throw core::AppException(QStringLiteral("%1 konnte nicht gelesen werden: %2").arg(path, file.errorString()));
    }
    struct stat info { };
    if (::fstat(file.handle(), &info) == 0 && mode)
        *mode = info.st_mode & 07777;
    const auto tooLarge = [&path] {
        return core::AppException(
            QStringLiteral("%1 ist größer als %2 MiB, mehr als eine Git-Konfiguration je hält; sie wird nicht gelesen")
                .arg(path)
                .arg(GitConfigFile::largestFile / (1024 * 1024)));
    };
    if (info.st_size > GitConfigFile::largestFile)
        throw tooLarge();
    // Bounded as well for a file that grows while it is read.
    const QByteArray text = file.read(GitConfigFile::largestFile + 1);
    if (file.error() != QFileDevice::NoError)
        throw core::AppException(QStringLiteral("%1 konnte nicht gelesen werden: %2").arg(path, file.errorString()));
    if (text.size() > GitConfigFile::largestFile)
        throw tooLarge();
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

// The path and each link's target after it, as git follows them: at most
// five links, a relative target read from its link's folder (without
// resolving the folder's own links, as git does); also a link whose target
// does not exist yet (git makes it). The last one is the file written.
QStringList linkHops(const QString& path)
{
    QStringList hops { path };
    for (int link = 0; link < kMaximumLinks; ++link) {
        const QFileInfo info(hops.last());
        if (!info.isSymLink())
            break;
        hops.append(info.symLinkTarget());
    }
    return hops;
}

} // namespace

QString GitConfigFile::resolvedPath(const QString& path)
{
    return linkHops(path).last();
}

QStringList GitConfigFile::pathsOnTheWay(const QString& path)
{
    QStringList paths;
    QSet<QString> seen;
    // The hops of the path, then those of each folder link found in their
    // folders (a folder link's target may be a link, or lie below one). Each
    // folder on the way is a name as well, whatever it is now: a link
    // replaced by a real folder, or a folder removed and made again, leads
    // elsewhere too.
    QStringList pending { path };
    while (!pending.isEmpty() && paths.size() < kMaximumPathsOnTheWay) {
        for (const QString& hop : linkHops(pending.takeFirst())) {
            if (seen.contains(hop))
                continue;
            seen.insert(hop);
            paths.append(hop);
            for (QString folder = QFileInfo(hop).absolutePath(); folder != QLatin1String("/");
                 folder = QFileInfo(folder).absolutePath()) {
                if (seen.contains(folder))
                    continue;
                if (QFileInfo(folder).isSymLink()) {
                    pending.append(folder);
                } else {
                    seen.insert(folder);
                    paths.append(folder);
                }
            }
        }
    }
    return paths;
}

std::optional<QByteArray> GitConfigFile::read(const QString& path)
{
    return readText(resolvedPath(path), nullptr);
}

QString GitConfigFile::lockPath(const QString& path)
{
    return resolvedPath(path) + QStringLiteral(".lock");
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
