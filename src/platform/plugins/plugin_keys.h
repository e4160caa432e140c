#pragma once

#include <QLatin1StringView>

namespace corvane::platform::PluginKeys {

// The plugin keys, in the order the host registers the native halves.
inline constexpr QLatin1StringView deepLinkReceiver { "DeepLinkReceiverPlugin" };
inline constexpr QLatin1StringView packageInfo { "PackageInfoPlugin" };
inline constexpr QLatin1StringView crashReportingBridge { "CrashReportingBridgePlugin" };
inline constexpr QLatin1StringView preferenceStore { "PreferenceStorePlugin" };
inline constexpr QLatin1StringView urlLauncher { "UrlLauncherPlugin" };

} // namespace corvane::platform::PluginKeys
