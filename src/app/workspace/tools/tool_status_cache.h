#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::workspace {

// The result of the last inspection of all tools, kept in the preference
// store. It is read from the store at most once per process; a cache of
// another platform or app version, or one that does not read, counts as none
// until the next write. Writers are not serialized: the last write wins.
class ToolStatusCache final {
public:
    static inline const QString preferenceKey = QStringLiteral("corvane_tool_status_cache");

    explicit ToolStatusCache(platform::PreferenceStore& preferences);
    Q_DISABLE_COPY_MOVE(ToolStatusCache)

    std::optional<QList<DeveloperToolStatus>> load();
    // Writes the list as the cache (app version, platform, local save time,
    // tools, in this order) and keeps it as the memo.
    void persist(const QList<DeveloperToolStatus>& tools);
    // The local time of the cached list; none before it was read or written,
    // or when the stored one has none.
    const std::optional<QDateTime>& savedAt() const { return m_savedAt; }

private:
    std::optional<QList<DeveloperToolStatus>> read();

    platform::PreferenceStore& m_preferences;
    bool m_loaded = false;
    std::optional<QList<DeveloperToolStatus>> m_statuses;
    std::optional<QDateTime> m_savedAt;
};

} // namespace corvane::workspace
