/*
 * Keeps the preferences in a sorted map, so keys() lists them in ascending order and they vanish
 * with the object.
 */
#include "memory_preference_store.h"

namespace corvane::platform {

std::optional<QString> MemoryPreferenceStore::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    // A missing key gives nullopt, which keeps it distinct from a stored empty string.
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryPreferenceStore::setValue(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void MemoryPreferenceStore::remove(const QString& key)
{
    m_values.remove(key);
}

QStringList MemoryPreferenceStore::keys() const
{
    return m_values.keys();
}

} // namespace corvane::platform

#include "moc_memory_preference_store.cpp"
