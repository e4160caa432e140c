/*
 * Holds one process-wide set of plugin pointers. corvane_app_main fills it from the registry
 * before it starts appMain, and the accessors read it from then on. Each install replaces the
 * whole set, so a half left out becomes null. The pointers are guarded and not owned: one turns
 * null when its object is destroyed.
 */
#include "app_platform.h"

#include "platform/plugin_registry.h"
#include "platform/plugins/crash_reporting_bridge.h"
#include "platform/plugins/deep_link_receiver.h"
#include "platform/plugins/package_info.h"
#include "platform/plugins/plugin_keys.h"
#include "platform/plugins/preference_store.h"
#include "platform/plugins/url_launcher.h"

namespace corvane::core {

namespace {

AppPlatform::Plugins& current()
{
    static AppPlatform::Plugins plugins;
    return plugins;
}

} // namespace

void AppPlatform::install(const Plugins& plugins)
{
    current() = plugins;
}

void AppPlatform::installFromRegistry(const platform::PluginRegistry& registry)
{
    namespace keys = platform::PluginKeys;
    Plugins plugins;
    plugins.deepLinkReceiver = registry.lookup<platform::DeepLinkReceiver>(keys::deepLinkReceiver);
    plugins.packageInfo = registry.lookup<platform::PackageInfo>(keys::packageInfo);
    plugins.crashReportingBridge = registry.lookup<platform::CrashReportingBridge>(keys::crashReportingBridge);
    plugins.preferences = registry.lookup<platform::PreferenceStore>(keys::preferenceStore);
    plugins.urlLauncher = registry.lookup<platform::UrlLauncher>(keys::urlLauncher);
    install(plugins);
}

const AppPlatform::Plugins& AppPlatform::plugins()
{
    return current();
}

platform::PreferenceStore& AppPlatform::preferences()
{
    // Q_ASSERT is compiled out of release builds, so callers must know that the half is installed
    // and still alive.
    Q_ASSERT(current().preferences);
    return *current().preferences;
}

platform::UrlLauncher& AppPlatform::urlLauncher()
{
    Q_ASSERT(current().urlLauncher);
    return *current().urlLauncher;
}

} // namespace corvane::core
