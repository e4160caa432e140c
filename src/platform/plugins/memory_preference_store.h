#pragma once

#include "preference_store.h"

#include <QMap>

namespace corvane::platform {

// A preference store that lives in memory only (tests, and code that must not
// touch the user's settings).
class MemoryPreferenceStore final : public PreferenceStore {
    Q_OBJECT
public:
    using PreferenceStore::PreferenceStore;

    std::optional<QString> value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;

private:
    QMap<QString, QString> m_values;
};

} // namespace corvane::platform
