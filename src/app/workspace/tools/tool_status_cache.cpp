/*
 * Remembers the last tool inspection in memory and as one JSON string in the preference store. The
 * first load() parses the stored string and later calls return the memo. persist() replaces both,
 * so a load() after it does not read the store.
 */
#include "tool_status_cache.h"

#include "core/app_version_info.h"
#include "core/ordered_json_object.h"
#include "platform/plugins/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::workspace {

ToolStatusCache::ToolStatusCache(platform::PreferenceStore& preferences)
    : m_preferences(preferences)
{
}

std::optional<QList<DeveloperToolStatus>> ToolStatusCache::load()
{
    if (m_loaded)
        return m_statuses;
    // Set before the read, so a failed or rejected read is also remembered and not tried again.
    m_loaded = true;
    try {
        m_statuses = read();
    } catch (...) {
        // A status of the wrong shape spoils the whole cache.
        m_statuses.reset();
    }
    return m_statuses;
}

void ToolStatusCache::persist(const QList<DeveloperToolStatus>& tools)
{
    // One timestamp serves the memo and the stored text, so both name the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    m_statuses = tools;
    m_loaded = true;
    m_savedAt = now;

    QList<core::OrderedJsonObject> entries;
    entries.reserve(tools.size());
    for (const DeveloperToolStatus& tool : tools)
        entries.append(tool.toJson());
    core::OrderedJsonObject cache;
    cache.insert(QStringLiteral("appVersion"), core::AppVersionInfo::version())
        .insert(QStringLiteral("platform"), QStringLiteral("macos"))
        .insert(QStringLiteral("savedAt"), now.toString(Qt::ISODateWithMs))
        .insert(QStringLiteral("tools"), entries);
    m_preferences.setValue(preferenceKey, QString::fromUtf8(cache.toJson()));
}

std::optional<QList<DeveloperToolStatus>> ToolStatusCache::read()
{
    const QString stored = m_preferences.value(preferenceKey).value_or(QString());
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject cache = document.object();
    // A missing key yields an undefined value, which equals no string, so a cache without platform
    // or version is rejected too.
    if (cache.value(QStringLiteral("platform")) != QJsonValue(QStringLiteral("macos"))
        || cache.value(QStringLiteral("appVersion")) != QJsonValue(core::AppVersionInfo::version())
        || !cache.value(QStringLiteral("tools")).isArray())
        return std::nullopt;

    QList<DeveloperToolStatus> statuses;
    for (const QJsonValue& entry : cache.value(QStringLiteral("tools")).toArray()) {
        if (!entry.isObject())
            continue;
        DeveloperToolStatus status = DeveloperToolStatus::fromJson(entry.toObject());
        if (!status.executable().isEmpty())
            statuses.append(std::move(status));
    }
    // Entries without an executable were skipped above; if none remain, the cache counts as
    // absent, not as an empty list.
    if (statuses.isEmpty())
        return std::nullopt;
    // Taken last, after the exits above, so a rejected cache leaves m_savedAt untouched.
    const QDateTime savedAt
        = QDateTime::fromString(cache.value(QStringLiteral("savedAt")).toString(), Qt::ISODateWithMs);
    if (savedAt.isValid())
        m_savedAt = savedAt;
    return statuses;
}

} // namespace corvane::workspace
