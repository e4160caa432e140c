#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::workspace {

// When each project was last opened in a tool on this computer: one
// preference per project holding the ISO 8601 text of the local time.
class ProjectLastOpenedStore final {
public:
    static inline const QString keyPrefix = QStringLiteral("corvane_project_last_opened_");

    explicit ProjectLastOpenedStore(platform::PreferenceStore& preferences);
    Q_DISABLE_COPY_MOVE(ProjectLastOpenedStore)

    // Ids without a stored value, and values that are no ISO 8601 date-time,
    // are left out.
    QHash<QString, QDateTime> load(const QStringList& projectIds) const;
    // Records the time (local) of a launch under the project id as given.
    void markOpened(const QString& projectId, const QDateTime& time);

private:
    platform::PreferenceStore& m_preferences;
};

} // namespace corvane::workspace
