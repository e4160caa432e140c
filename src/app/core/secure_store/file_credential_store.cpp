#include "file_credential_store.h"

#include "secure_store_exception.h"

#include "core/home_directory.h"
#include "core/json_format_error.h"
#include "core/json_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace corvane::core {

namespace {

const QString kReadFailed = QStringLiteral("Die gespeicherten Zugangsdaten konnten nicht gelesen werden.");
const QString kWriteFailed = QStringLiteral("Die Zugangsdaten konnten nicht gespeichert werden.");

constexpr QFileDevice::Permissions kUserOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kUserOnlyFolder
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
    QJsonObject items = load();
    items.insert(key, value);
    save(items);
    co_return;
}

QCoro::Task<> FileCredentialStore::remove(QString key)
{
    QJsonObject items = load();
    if (!items.contains(key))
        co_return;
    items.remove(key);
    save(items);
}

QJsonObject FileCredentialStore::load() const
{
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStoreException(kReadFailed, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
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
        throw SecureStoreException(kReadFailed, QStringLiteral("%1 is unreadable: %2").arg(m_path, error.message()));
    }
}

void FileCredentialStore::save(const QJsonObject& items) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kUserOnlyFolder))
        throw SecureStoreException(kWriteFailed, QStringLiteral("%1 cannot be made private").arg(folder));
    QSaveFile file(m_path);
    // The new file is private before the first byte goes in.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kUserOnlyFile))
        throw SecureStoreException(kWriteFailed, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    file.write(QJsonDocument(items).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw SecureStoreException(kWriteFailed, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
}

} // namespace corvane::core
