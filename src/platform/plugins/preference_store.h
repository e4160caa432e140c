/*
 * Abstract interface for string preferences: implementations supply reading, writing, removal and
 * listing, and contains() rests on value().
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::platform {

// Per-user string key-value store of the app's settings.
class PreferenceStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;

    // A key whose value is an empty string still counts as present.
    bool contains(const QString& key) const { return value(key).has_value(); }
};

} // namespace corvane::platform
