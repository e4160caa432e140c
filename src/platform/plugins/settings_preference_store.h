#pragma once

#include "preference_store.h"

#include <QSettings>

#include <memory>

namespace corvane::platform {

// The platform's native settings: the defaults domain on macOS, an INI file
// under the user's configuration folder on Linux. Written through at once.
class SettingsPreferenceStore final : public PreferenceStore {
    Q_OBJECT
public:
    // The per-user store of this application.
    explicit SettingsPreferenceStore(QObject* parent = nullptr);
    // A store in the given INI file (tests).
    explicit SettingsPreferenceStore(const QString& iniFilePath, QObject* parent = nullptr);

    std::optional<QString> value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace corvane::platform
