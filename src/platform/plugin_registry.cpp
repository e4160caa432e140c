/*
 * Keeps plugin objects in publishing order and finds them by key. A registrar carries one key and
 * passes its object to add(), which hands ownership to the registry's owner.
 */
#include "plugin_registry.h"

#include <utility>

namespace corvane::platform {

PluginRegistrar::PluginRegistrar(PluginRegistry& registry, QString key)
    : m_registry(registry)
    , m_key(std::move(key))
{
}

void PluginRegistrar::publish(QObject* half)
{
    m_registry.add(m_key, half);
}

PluginRegistry::PluginRegistry(QObject* owner)
    : m_owner(owner)
{
}

PluginRegistrar PluginRegistry::registrarForPlugin(const QString& key)
{
    return PluginRegistrar(*this, key);
}

void PluginRegistry::add(const QString& key, QObject* half)
{
    Q_ASSERT(half);
    Q_ASSERT(!plugin(key));
    half->setParent(m_owner);
    half->setObjectName(key);
    m_entries.append({ key, half });
}

// An object destroyed early leaves a null pointer in its entry, so this returns null while keys()
// still lists the key.
QObject* PluginRegistry::plugin(const QString& key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.key == key)
            return entry.half;
    }
    return nullptr;
}

QStringList PluginRegistry::keys() const
{
    QStringList result;
    for (const Entry& entry : m_entries)
        result.append(entry.key);
    return result;
}

} // namespace corvane::platform
