#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace corvane::platform {

class PluginRegistry;

// What a plugin's native half registers itself with. One registrar per
// plugin key; the half is published once and from then on found by key.
class PluginRegistrar final {
public:
    PluginRegistrar(PluginRegistry& registry, QString key);

    const QString& key() const { return m_key; }
    // Takes ownership of the half (it becomes a child of the registry's owner).
    void publish(QObject* half);

private:
    PluginRegistry& m_registry;
    QString m_key;
};

// The plugin registry of the hosting view. The app library looks the halves
// up by plugin key and talks to them through their typed interfaces; values
// are copied across, neither side frees the other's objects.
class PluginRegistry final {
public:
    explicit PluginRegistry(QObject* owner);
    Q_DISABLE_COPY_MOVE(PluginRegistry)

    PluginRegistrar registrarForPlugin(const QString& key);

    QObject* plugin(const QString& key) const;
    template <typename T> T* lookup(const QString& key) const { return qobject_cast<T*>(plugin(key)); }

    // Plugin keys in the order their halves were published.
    QStringList keys() const;

private:
    friend class PluginRegistrar;
    void add(const QString& key, QObject* half);

    struct Entry {
        QString key;
        QPointer<QObject> half;
    };
    QObject* m_owner;
    QList<Entry> m_entries;
};

} // namespace corvane::platform
