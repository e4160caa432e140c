#include "file_credential_store.h"

#include "credential_file_lock.h"
#include "open_credential_file.h"
#include "secure_store_exception.h"

#include "core/home_directory.h"
#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "core/qb_logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::core {

namespace {

const QString kFileStoreReadFailed = QStringLiteral("Die gespeicherten Zugangsdaten konnten nicht gelesen werden.");
const QString kFileStoreWriteFailed = QStringLiteral("Die Zugangsdaten konnten nicht gespeichert werden.");

constexpr QFileDevice::Permissions kFileStoreUserOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFileStoreUserOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

QString FileCredentialStore::defaultPath()
{
    return homeDirectory() + QStringLiteral("/.config/corvane/credentials.json");
}

FileCredentialStore::FileCredentialStore(QString path)
    : m_path(std::move(path))
{
}

QCoro::Task<std::optional<QString>> FileCredentialStore::read(QString key)
{
    const QJsonObject items = load();
    const std::optional<QString> value = JsonReader(items).optionalString(key);
    co_return value;
}

QCoro::Task<> FileCredentialStore::write(QString key, QString value)
{
    const std::unique_ptr<CredentialFileLock> held = co_await lock();
    QJsonObject items = load();
    const QJsonValue current = items.value(key);
    if (current.isString() && current.toString() == value)
        co_return;
    items.insert(key, value);
    save(items);
}

QCoro::Task<> FileCredentialStore::remove(QString key)
{
    if (!exists())
        co_return;
    const std::unique_ptr<CredentialFileLock> held = co_await lock();
    QJsonObject items = load();
    if (!items.contains(key))
        co_return;
    items.remove(key);
    save(items);
}

QString FileCredentialStore::lockPath() const
{
    return m_path + QStringLiteral(".lock");
}

bool FileCredentialStore::exists() const
{
    return QFileInfo::exists(m_path);
}

QCoro::Task<> FileCredentialStore::moveInto(SecureCredentialStore& target)
{
    if (!exists())
        co_return;
    const std::unique_ptr<CredentialFileLock> held = co_await lock();
    const QJsonObject items = load();
    for (auto it = items.begin(); it != items.end(); ++it)
        co_await target.write(it.key(), it.value().toString());
    // The lock file stays: another process may be waiting on it.
    if (QFile::exists(m_path) && !QFile::remove(m_path))
        throw SecureStoreException(kFileStoreWriteFailed, QStringLiteral("%1 cannot be removed").arg(m_path));
}

QCoro::Task<std::unique_ptr<CredentialFileLock>> FileCredentialStore::lock() const
{
    makePrivateFolder();
    co_return co_await CredentialFileLock::acquire(lockPath());
}

void FileCredentialStore::makePrivateFolder() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kFileStoreUserOnlyFolder))
        throw SecureStoreException(kFileStoreWriteFailed, QStringLiteral("%1 cannot be made private").arg(folder));
}

QJsonObject FileCredentialStore::load() const
{
    // A link in the file's place is refused, not followed, and so is what is
    // no regular file (see openCredentialFile).
    const OpenedCredentialFile opened = openCredentialFile(m_path, O_RDONLY);
    if (opened.descriptor < 0) {
        if (opened.error == ENOENT)
            return {};
        throw SecureStoreException(kFileStoreReadFailed, opened.refusal);
    }
    const int descriptor = opened.descriptor;
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw SecureStoreException(kFileStoreReadFailed, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    }
    makeUserOnly(descriptor);
    // A few items take a few KiB: a larger file is no store of the app's,
    // and reading it would take its size in memory several times over. The
    // reason goes to the user with the message (the helper prints both), so
    // it is in the message's language.
    struct stat info { };
    if (::fstat(descriptor, &info) == 0 && info.st_size > largestFile)
        throw SecureStoreException(kFileStoreReadFailed,
            QStringLiteral("%1 ist %2 MiB groß, mehr als die %3 MiB, die ein Zugangsdatenspeicher je hält; sie wird "
                           "nicht gelesen")
                .arg(m_path)
                .arg(qint64(info.st_size) / (1024 * 1024))
                .arg(largestFile / (1024 * 1024)));
    try {
        const QJsonValue value = JsonReader::parseAnyJson(file.readAll());
        if (!value.isObject())
            throw JsonFormatError(QStringLiteral("not a JSON object"));
        const QJsonObject items = value.toObject();
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (!it.value().isString())
                throw JsonFormatError::wrongKind(it.key(), QStringLiteral("ein Text"));
        }
        return items;
    } catch (const JsonFormatError& error) {
        // The detail names what is wrong, never a value.
        throw SecureStoreException(
            kFileStoreReadFailed, QStringLiteral("%1 is unreadable: %2").arg(m_path, error.message()));
    }
}

void FileCredentialStore::makeUserOnly(int descriptor) const
{
    // A file that others may read (made by hand, copied, or left by a tool
    // with a wider umask) is the user's alone from its first read on.
    struct stat info { };
    if (::fstat(descriptor, &info) != 0 || (info.st_mode & 07777 & ~mode_t(0600)) == 0)
        return;
    if (::fchmod(descriptor, 0600) == 0)
        QbLogger::info(QStringLiteral("[SecureStore] %1 had the modes %2; it is user-only (0600) now")
                           .arg(m_path, QString::number(info.st_mode & 07777, 8)));
    else
        QbLogger::error(
            QStringLiteral("[SecureStore] %1 has the modes %2 and cannot be made user-only: %3")
                .arg(m_path, QString::number(info.st_mode & 07777, 8), QString::fromLocal8Bit(std::strerror(errno))));
}

void FileCredentialStore::save(const QJsonObject& items) const
{
    // The folder is made private when the lock is taken.
    QSaveFile file(m_path);
    // The new file is private before the first byte goes in.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kFileStoreUserOnlyFile))
        throw SecureStoreException(kFileStoreWriteFailed, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    file.write(QJsonDocument(items).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw SecureStoreException(kFileStoreWriteFailed, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
}

} // namespace corvane::core
