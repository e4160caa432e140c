/*
 * Keeps the preferences in a QSettings object that the constructor picks: the native per-user
 * store or a given INI file. Each change is followed by sync(), so it is written out before the
 * call returns instead of waiting for the event loop.
 */
#include "settings_preference_store.h"

namespace corvane::platform {

SettingsPreferenceStore::SettingsPreferenceStore(QObject* parent)
    : PreferenceStore(parent)
    , m_settings(std::make_unique<QSettings>(
          QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("corvane"), QStringLiteral("corvane-app")))
{
}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& iniFilePath, QObject* parent)
    : PreferenceStore(parent)
    , m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

std::optional<QString> SettingsPreferenceStore::value(const QString& key) const
{
    const QVariant stored = m_settings->value(key);
    // An invalid QVariant means that the key is not stored.
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void SettingsPreferenceStore::setValue(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsPreferenceStore::remove(const QString& key)
{
    // QSettings also removes the children of a key: removing "a" drops "a/b" too.
    m_settings->remove(key);
    m_settings->sync();
}

QStringList SettingsPreferenceStore::keys() const
{
    return m_settings->allKeys();
}

} // namespace corvane::platform

#include "moc_settings_preference_store.cpp"
