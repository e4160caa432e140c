#pragma once

#include "secure_credential_store.h"

#include <QJsonObject>

namespace corvane::core {

// The credential store of a machine without a keyring service (a headless
// workspace): one JSON object of key and value in a file that only the user
// can read, as command-line tools keep their tokens on such machines. The
// folder is made 0700, the file 0600; every change is written to a new file
// in the same folder and renamed over the old one, so a crash never leaves
// half a file. Used only where no Secret Service answers
// (PlatformCredentialStore decides).
class FileCredentialStore final : public SecureCredentialStore {
public:
    // "~/.config/corvane/credentials.json".
    static QString defaultPath();

    explicit FileCredentialStore(QString path = defaultPath());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QString& path() const { return m_path; }

private:
    // The stored object; an empty one when there is no file yet.
    QJsonObject load() const;
    void save(const QJsonObject& items) const;

    QString m_path;
};

} // namespace corvane::core
