/*
 * Decides which folder holds the projects: an override if there is one, else a default below the
 * home directory that depends on the runtime mode. The override mirrors a preference, so
 * loadStored has to run before current reflects an earlier choice.
 */
#include "workspace_root.h"

#include "core/app_exception.h"
#include "core/home_directory.h"
#include "platform/plugins/preference_store.h"

#include <QDir>

namespace corvane::workspace {

WorkspaceRoot::WorkspaceRoot(platform::PreferenceStore& preferences)
    : m_preferences(preferences)
{
}

void WorkspaceRoot::loadStored()
{
    m_override = m_preferences.value(preferenceKey);
}

QString WorkspaceRoot::current() const
{
    if (m_override)
        return *m_override;
    return m_workspaceRuntimeMode ? workspaceModeSuggested() : suggested();
}

QString WorkspaceRoot::suggested()
{
    return core::homeDirectory() + QStringLiteral("/Documents/corvane");
}

QString WorkspaceRoot::workspaceModeSuggested()
{
    return core::homeDirectory() + QStringLiteral("/workspace");
}

void WorkspaceRoot::choose(const QString& trimmedPath)
{
    // Choosing the suggested folder or an empty path removes the preference instead of storing it,
    // so current falls back to the default.
    if (!trimmedPath.isEmpty() && trimmedPath != suggested()) {
        m_override = trimmedPath;
        m_preferences.setValue(preferenceKey, trimmedPath);
    } else {
        m_override.reset();
        m_preferences.remove(preferenceKey);
    }
}

void WorkspaceRoot::applyRuntimeMode(bool workspaceRuntime)
{
    m_workspaceRuntimeMode = workspaceRuntime;
    if (!workspaceRuntime)
        return;
    // A stored value of blanks only counts as none and is replaced by the default below.
    const QString stored = m_preferences.value(preferenceKey).value_or(QString()).trimmed();
    if (!stored.isEmpty()) {
        m_override = stored;
        return;
    }
    const QString root = workspaceModeSuggested();
    m_override = root;
    m_preferences.setValue(preferenceKey, root);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(root))
        throw core::AppException(QStringLiteral("Der Workspace-Ordner %1 konnte nicht angelegt werden.").arg(root));
}

} // namespace corvane::workspace
