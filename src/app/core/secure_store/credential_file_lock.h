#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace corvane::core {

// An exclusive lock on a lock file beside a credential file, taken by every
// process that changes that file (the app and each run of the Git credential
// helper), so that no read-change-write step loses another one's change. It
// is an advisory flock: the system releases it when the holder ends, also
// when it dies. The wait polls on the event loop; it never blocks it.
class CredentialFileLock final {
public:
    static constexpr std::chrono::milliseconds defaultWaitLimit = std::chrono::seconds(10);

    ~CredentialFileLock();
    Q_DISABLE_COPY_MOVE(CredentialFileLock)

    // Holds the lock once every earlier holder let go. The lock file is made
    // (user-only) when it is missing; its folder must exist. Raises
    // SecureStoreException when the file cannot be opened (a link in its
    // place is not followed, and what is no regular file, such as a FIFO,
    // is not used) or the lock is not free within the wait limit.
    static QCoro::Task<std::unique_ptr<CredentialFileLock>> acquire(
        QString lockPath, std::chrono::milliseconds waitLimit = defaultWaitLimit);

private:
    explicit CredentialFileLock(int descriptor);

    int m_descriptor;
};

} // namespace corvane::core
