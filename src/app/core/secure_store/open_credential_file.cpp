#include "open_credential_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::core {

OpenedCredentialFile openCredentialFile(const QString& path, int flags, unsigned int mode)
{
    OpenedCredentialFile opened;
    // Without waiting: the open of a FIFO would wait for a writer.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode_t(mode));
    if (descriptor < 0) {
        opened.error = errno;
        opened.refusal = opened.error == ELOOP
            ? QStringLiteral("%1 is a symbolic link; it is not followed").arg(path)
            : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(opened.error)));
        return opened;
    }
    struct stat info { };
    if (::fstat(descriptor, &info) != 0) {
        opened.error = errno;
        opened.refusal = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(opened.error)));
        ::close(descriptor);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        opened.refusal = QStringLiteral("%1 is not a regular file; it is not used").arg(path);
        return opened;
    }
    // A regular file never waits; its later reads and writes block as usual.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    opened.descriptor = descriptor;
    return opened;
}

} // namespace corvane::core
