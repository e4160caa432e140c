#pragma once

#include "secure_credential_store.h"

#include <QJsonObject>

#include <memory>

namespace corvane::core {

class CredentialFileLock;

// The credential store of a machine without a keyring service (a headless
// workspace): one JSON object of key and value in a file that only the user
// can read, as command-line tools keep their tokens on such machines. The
// folder is made 0700, the file 0600 (and opened without following a link
// in its place, and only as a regular file, as is the lock file); every change is written to a new file
// in the same folder and renamed over the old one, so a crash never leaves
// half a file. The app and the Git credential helper program change the file
// at the same time: every read-change-write step holds the lock file beside
// it (CredentialFileLock), and a change that changes nothing writes nothing
// (Git stores the credential after every fetch). Used only where no Secret
// Service answers (PlatformCredentialStore decides).
class FileCredentialStore final : public SecureCredentialStore {
public:
    // A file larger than this is refused before it is read.
    static constexpr qint64 largestFile = 16 * 1024 * 1024;

    // "~/.config/corvane/credentials.json".
    static QString defaultPath();

    explicit FileCredentialStore(QString path = defaultPath());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QString& path() const { return m_path; }
    // The lock file beside it: path() + ".lock".
    QString lockPath() const;
    bool exists() const;

    // Hands every item to the target store, then removes the file; under the
    // lock, so no change of another process is lost on the way. Without a
    // file, nothing. Raises the target's error (the file then stays whole).
    QCoro::Task<> moveInto(SecureCredentialStore& target);

private:
    // The stored object; an empty one when there is no file yet. A link or
    // what is no regular file (a FIFO) in the file's place is refused at
    // once (SecureStoreException), and so is a file larger than largestFile;
    // a file with wider modes than 0600 is made 0600.
    QJsonObject load() const;
    void makeUserOnly(int descriptor) const;
    void save(const QJsonObject& items) const;
    void makePrivateFolder() const;
    // Makes the folder (private) and takes the lock.
    QCoro::Task<std::unique_ptr<CredentialFileLock>> lock() const;

    QString m_path;
};

} // namespace corvane::core
