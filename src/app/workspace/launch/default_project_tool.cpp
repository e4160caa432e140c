/*
 * Holds one launcher id in memory and mirrors it in the preference store. loadStored has to run
 * first: until then the stored choice is unknown and the fallback id stands in for it.
 * reconcileWithInstalled compares that id with the installed launchers and passes a replacement to
 * setDefault, which alone writes the store.
 */
#include "default_project_tool.h"

#include "platform/plugins/preference_store.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/tools/tool_status_cache.h"

#include <algorithm>

namespace corvane::workspace {

DefaultProjectTool::DefaultProjectTool(
    platform::PreferenceStore& preferences, const ExecutableLookup& lookup, ToolStatusCache& cache)
    : m_preferences(preferences)
    , m_lookup(lookup)
    , m_cache(cache)
{
}

void DefaultProjectTool::loadStored()
{
    m_stored = m_preferences.value(preferenceKey);
}

QCoro::Task<QList<ProjectLaunchToolOption>> DefaultProjectTool::installedProjectLaunchTools() const
{
    QList<ProjectLaunchToolOption> installed;
    const std::optional<QList<DeveloperToolStatus>> cached = m_cache.load();
    for (const ProjectLaunchToolOption& option : ProjectLaunchToolOption::all()) {
        bool present = false;
        if (cached) {
            // With a cache nothing is probed: a launcher whose id is not in the cached list counts
            // as not installed.
            present = std::any_of(cached->cbegin(), cached->cend(), [&option](const DeveloperToolStatus& status) {
                return status.executable() == option.executable() && status.installed();
            });
        } else {
            present = co_await m_lookup.toolIsInstalled(option.executable());
        }
        if (present)
            installed.append(option);
    }
    co_return installed;
}

ProjectLaunchToolOption DefaultProjectTool::defaultProjectToolOption() const
{
    const QString id = m_stored.value_or(fallbackId);
    for (const ProjectLaunchToolOption& option : ProjectLaunchToolOption::all()) {
        if (option.executable() == id)
            return option;
    }
    // A stored id that matches no option ends here, so the fixed list must not be empty.
    return ProjectLaunchToolOption::all().first();
}

QCoro::Task<> DefaultProjectTool::reconcileWithInstalled()
{
    // Without a cache this stops before the fallback in installedProjectLaunchTools could probe
    // every launcher.
    if (!m_cache.load())
        co_return;
    const QList<ProjectLaunchToolOption> installed = co_await installedProjectLaunchTools();
    const QString current = m_stored.value_or(fallbackId);
    const bool defaultInstalled = std::any_of(installed.cbegin(), installed.cend(),
        [&current](const ProjectLaunchToolOption& option) { return option.executable() == current; });
    // With nothing installed the stored id stays. Otherwise, if "cursor" is current and only two
    // others are installed, the first of those two is passed on; setDefault probes it again, so an
    // outdated cache entry changes nothing.
    if (!installed.isEmpty() && !defaultInstalled)
        co_await setDefault(installed.first().executable());
}

QCoro::Task<> DefaultProjectTool::setDefault(QString toolId)
{
    const QString id = toolId.trimmed();
    const QList<ProjectLaunchToolOption>& options = ProjectLaunchToolOption::all();
    const bool known = std::any_of(options.cbegin(), options.cend(),
        [&id](const ProjectLaunchToolOption& option) { return option.executable() == id; });
    if (!known)
        co_return;
    const bool installed = co_await m_lookup.toolIsInstalled(id);
    if (!installed)
        co_return;
    // Memory and store change together, and only after the last suspension, so a rejected id
    // leaves both as they were.
    m_stored = id;
    m_preferences.setValue(preferenceKey, id);
}

} // namespace corvane::workspace
