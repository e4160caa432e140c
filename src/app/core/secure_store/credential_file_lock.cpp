#include "credential_file_lock.h"

#include "open_credential_file.h"
#include "secure_store_exception.h"

#include "core/signal_wait.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane::core {

namespace {

// A holder only reads and rewrites a small file: the wait starts short and
// grows, so that many waiting processes do not keep each other busy.
constexpr std::chrono::milliseconds kCredentialLockFirstPoll(1);
constexpr std::chrono::milliseconds kCredentialLockLongestPoll(25);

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
    // A link in the lock file's place is refused, not followed (it would
    // make or lock a file elsewhere), and so is what is no regular file.
    const OpenedCredentialFile opened = openCredentialFile(lockPath, O_RDWR | O_CREAT);
    if (opened.descriptor < 0)
        throw credentialLockFailure(opened.refusal);
    const int descriptor = opened.descriptor;
    std::unique_ptr<CredentialFileLock> lock(new CredentialFileLock(descriptor));
    const QDeadlineTimer deadline(waitLimit);
    std::chrono::milliseconds poll = kCredentialLockFirstPoll;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw credentialLockFailure(
                QStringLiteral("%1: %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
        if (deadline.hasExpired())
            throw credentialLockFailure(
                QStringLiteral("%1 stayed locked for %2 ms").arg(lockPath).arg(waitLimit.count()));
        co_await sleepFor(poll);
        poll = std::min(poll * 2, kCredentialLockLongestPoll);
    }
    co_return lock;
}

} // namespace corvane::core
