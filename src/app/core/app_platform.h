#pragma once

#include <QPointer>

namespace corvane::platform {
class CrashReportingBridge;
class DeepLinkReceiver;
class PackageInfo;
class PluginRegistry;
class PreferenceStore;
class UrlLauncher;
} // namespace corvane::platform

namespace corvane::core {

// The app library's side of the five plugin halves, found once by plugin key
// in the hosting view's registry. Services take what they need from here when
// they are built; tests install their own halves.
class AppPlatform final {
public:
    struct Plugins {
        QPointer<platform::DeepLinkReceiver> deepLinkReceiver;
        QPointer<platform::PackageInfo> packageInfo;
        QPointer<platform::CrashReportingBridge> crashReportingBridge;
        QPointer<platform::PreferenceStore> preferences;
        QPointer<platform::UrlLauncher> urlLauncher;
    };

    static void install(const Plugins& plugins);
    static void installFromRegistry(const platform::PluginRegistry& registry);
    static const Plugins& plugins();

    // Each asserts that the half is there.
    static platform::PreferenceStore& preferences();
    static platform::UrlLauncher& urlLauncher();
};

} // namespace corvane::core
