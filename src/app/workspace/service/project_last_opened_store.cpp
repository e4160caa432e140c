/*
 * Keeps one preference per project id, and on reading drops an entry that is absent or unreadable
 * without failing the other ids.
 */
#include "project_last_opened_store.h"

#include "platform/plugins/preference_store.h"

namespace corvane::workspace {

ProjectLastOpenedStore::ProjectLastOpenedStore(platform::PreferenceStore& preferences)
    : m_preferences(preferences)
{
}

QHash<QString, QDateTime> ProjectLastOpenedStore::load(const QStringList& projectIds) const
{
    QHash<QString, QDateTime> lastOpened;
    for (const QString& id : projectIds) {
        const std::optional<QString> stored = m_preferences.value(keyPrefix + id);
        if (!stored)
            continue;
        const QDateTime time = QDateTime::fromString(stored->trimmed(), Qt::ISODateWithMs);
        if (time.isValid())
            lastOpened.insert(id, time);
    }
    return lastOpened;
}

void ProjectLastOpenedStore::markOpened(const QString& projectId, const QDateTime& time)
{
    // Must stay the format that load parses. Text of a local time carries no UTC offset, for
    // example 2024-05-01T09:30:00.000, so it is read back as local time.
    m_preferences.setValue(keyPrefix + projectId, time.toLocalTime().toString(Qt::ISODateWithMs));
}

} // namespace corvane::workspace
