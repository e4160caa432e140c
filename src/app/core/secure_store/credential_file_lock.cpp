#include "credential_file_lock.h"

#include "secure_store_exception.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane::core {

namespace {

// Short: a holder only reads and rewrites a small file.
constexpr std::chrono::milliseconds kCredentialLockPollInterval(2);

SecureStoreException credentialLockFailure(const QString& detail)
{
    return SecureStoreException(QStringLiteral("Die Zugangsdaten konnten nicht gespeichert werden."), detail);
}

} // namespace

CredentialFileLock::CredentialFileLock(int descriptor)
    : m_descriptor(descriptor)
{
}

CredentialFileLock::~CredentialFileLock()
{
    // Closing the descriptor releases the lock.
    ::close(m_descriptor);
}

QCoro::Task<std::unique_ptr<CredentialFileLock>> CredentialFileLock::acquire(
    QString lockPath, std::chrono::milliseconds waitLimit)
{
    const QByteArray path = QFile::encodeName(lockPath);
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw credentialLockFailure(
            QStringLiteral("%1: %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
    std::unique_ptr<CredentialFileLock> lock(new CredentialFileLock(descriptor));
    const QDeadlineTimer deadline(waitLimit);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw credentialLockFailure(
                QStringLiteral("%1: %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
        if (deadline.hasExpired())
            throw credentialLockFailure(
                QStringLiteral("%1 stayed locked for %2 ms").arg(lockPath).arg(waitLimit.count()));
        co_await QCoro::sleepFor(kCredentialLockPollInterval);
    }
    co_return lock;
}

} // namespace corvane::core
