#pragma once

#include "workspace/models/project_launch_tool_option.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::workspace {

class ExecutableLookup;
class ToolStatusCache;

// The launcher that opens a project by default, chosen in the settings and
// kept in the preference store; Cursor when none is chosen. It follows the
// installed launchers once a tool status cache exists.
class DefaultProjectTool final {
public:
    static inline const QString preferenceKey = QStringLiteral("corvane_default_project_tool");
    static inline const QString fallbackId = QStringLiteral("cursor");

    // Everything must outlive the default.
    DefaultProjectTool(platform::PreferenceStore& preferences, const ExecutableLookup& lookup, ToolStatusCache& cache);
    Q_DISABLE_COPY_MOVE(DefaultProjectTool)

    // Reads the stored id as it stands (absent stays absent).
    void loadStored();
    const std::optional<QString>& stored() const { return m_stored; }

    // The launchers whose tools are installed, in the fixed order: from the
    // tool status cache when there is one, else probed one after another.
    QCoro::Task<QList<ProjectLaunchToolOption>> installedProjectLaunchTools() const;
    // The option of the stored id, else Cursor's.
    ProjectLaunchToolOption defaultProjectToolOption() const;
    // With a cache: when launchers are installed and none is the default,
    // the first installed one becomes the default.
    QCoro::Task<> reconcileWithInstalled();
    // Keeps the trimmed id when it is a launcher and its tool is installed;
    // otherwise nothing changes.
    QCoro::Task<> setDefault(QString toolId);

private:
    platform::PreferenceStore& m_preferences;
    const ExecutableLookup& m_lookup;
    ToolStatusCache& m_cache;
    std::optional<QString> m_stored;
};

} // namespace corvane::workspace
