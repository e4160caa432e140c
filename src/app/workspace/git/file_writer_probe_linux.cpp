// Linux: each process's open descriptors in /proc/<pid>/fd, and their open
// flags in /proc/<pid>/fdinfo.

#include "file_writer_probe.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::workspace {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed opendir needs no special handling.
struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Picks the process and descriptor entries out of a listing; ".", ".." and names like "self" fail
// the digit test.
bool isNumber(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// The descriptor's open flags allow writing ("flags:" in fdinfo, octal).
bool opensForWriting(const QByteArray& fdinfo)
{
    QFile file(QString::fromLatin1(fdinfo));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("flags:"))
            continue;
        // The text after "flags:" is octal. For 0100001 the mask leaves O_WRONLY, which counts as
        // writing; O_RDWR counts as well. An unreadable number counts as not writing.
        bool ok = false;
        const int flags = line.mid(6).trimmed().toInt(&ok, 8);
        return ok && (flags & O_ACCMODE) != O_RDONLY;
    }
    return false;
}

} // namespace

bool FileWriterProbe::heldOpenForWriting(const QString& path)
{
    struct stat file { };
    // stat follows links, so the comparison below works on the target's inode and device, and a
    // descriptor opened through another hard link matches too.
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    const Directory processes(::opendir("/proc"));
    if (!processes)
        return false;
    while (const dirent* process = ::readdir(processes.get())) {
        if (!isNumber(process->d_name))
            continue;
        const QByteArray base = QByteArray("/proc/") + process->d_name;
        // Another user's process (or one that just ended) shows nothing.
        const Directory descriptors(::opendir((base + "/fd").constData()));
        if (!descriptors)
            continue;
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            if (!isNumber(descriptor->d_name))
                continue;
            struct stat opened { };
            // This stat goes through the descriptor's link to the open file itself. Inode numbers
            // repeat across file systems, hence the device check. A descriptor closed in the
            // meantime fails here and is skipped.
            if (::stat((base + "/fd/" + descriptor->d_name).constData(), &opened) != 0 || opened.st_ino != file.st_ino
                || opened.st_dev != file.st_dev)
                continue;
            // The flags are read last, for descriptors of the right file only.
            if (opensForWriting(base + "/fdinfo/" + descriptor->d_name))
                return true;
        }
    }
    return false;
}

} // namespace corvane::workspace
