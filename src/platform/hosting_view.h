#pragma once

#include "plugin_registry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLibrary;
class QStackedLayout;

namespace corvane::platform {

class HostingView;

// The one C entry point of the app library. It runs on the event loop after
// the host has registered its plugin halves.
extern "C" {
using AppEntryPoint = void (*)(HostingView* view);
}
inline constexpr char kAppEntryPointName[] = "corvane_app_main";

// Hosts the app library inside the main window: loads the library, runs its
// entry point and shows the root widget the app hands back. It also holds the
// plugin registry through which the app reaches the native plugin halves.
class HostingView final : public QWidget {
    Q_OBJECT
public:
    explicit HostingView(QWidget* parent = nullptr);
    ~HostingView() override;

    // Loads the library and schedules its entry point for the next turn of
    // the event loop, so the host can register its plugins first. False, with
    // loadError() set, when the library or its entry point is missing.
    bool loadApp(const QString& libraryPath);
    QString loadError() const { return m_loadError; }

    PluginRegistry& pluginRegistry() { return m_registry; }

    // Called by the app library with its root view.
    void setRootWidget(QWidget* root);
    QWidget* rootWidget() const { return m_root; }

    // Set by the app library: runs once when this view goes, after the root
    // view and before the plugin halves. The app's services go there, while
    // the halves they use still exist.
    void setTeardown(std::function<void()> teardown) { m_teardown = std::move(teardown); }

Q_SIGNALS:
    // The outcome of loadApp(): the library is loaded (its entry point runs
    // on the next turn), or it could not be (loadError() says why).
    void appLoaded();
    void appLoadFailed(const QString& error);

private:
    PluginRegistry m_registry;
    QStackedLayout* m_layout;
    QPointer<QWidget> m_root;
    QLibrary* m_library = nullptr;
    QString m_loadError;
    std::function<void()> m_teardown;
};

} // namespace corvane::platform
