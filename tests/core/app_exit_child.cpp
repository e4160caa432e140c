// A child process of tst_app_exit: the app library started as the desktop
// host starts it (a hosting view holding the plugin halves, the library
// loaded by path, its entry point run from the event loop), then ended from
// inside the event loop once the app's services stand and its first screen
// is up. The argument says how: "exit" calls exit(1) there, as Qt's X11
// platform plugin does when the display goes away; "quit" ends the event
// loop, as closing the main window does.

#include "core/service_registry.h"
#include "remote/agent/workspace_agent_service.h"

#include "platform/hosting_view.h"
#include "platform/plugins/crash_reporting_bridge.h"
#include "platform/plugins/local_socket_deep_link_receiver.h"
#include "platform/plugins/memory_preference_store.h"
#include "platform/plugins/package_info.h"
#include "platform/plugins/plugin_keys.h"
#include "platform/plugins/url_launcher.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace corvane;

namespace {

// Opens nothing: the child has no desktop.
class NoUrlLauncher final : public platform::UrlLauncher {
public:
    using UrlLauncher::UrlLauncher;
    bool launch(const QUrl&) override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool exitInside = QApplication::arguments().value(1) == QLatin1String("exit");

    platform::HostingView view;
    platform::PluginRegistry& plugins = view.pluginRegistry();
    namespace keys = platform::PluginKeys;
    plugins.registrarForPlugin(keys::deepLinkReceiver).publish(new platform::LocalSocketDeepLinkReceiver(std::nullopt));
    plugins.registrarForPlugin(keys::packageInfo)
        .publish(new platform::PackageInfo(QStringLiteral("1.0.0"), QStringLiteral("1")));
    plugins.registrarForPlugin(keys::crashReportingBridge)
        .publish(new platform::CrashReportingBridge(QDir::homePath() + QStringLiteral("/crash-marker")));
    plugins.registrarForPlugin(keys::preferenceStore).publish(new platform::MemoryPreferenceStore());
    plugins.registrarForPlugin(keys::urlLauncher).publish(new NoUrlLauncher());
    if (!view.loadApp(QStringLiteral(CORVANE_APP_LIBRARY))) {
        std::fprintf(stderr, "cannot load the app: %s\n", qPrintable(view.loadError()));
        return 3;
    }

    // The app stands once its last service is registered and its root view
    // is shown.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, &view, [&view, exitInside] {
        if (!view.rootWidget() || !core::di().isRegistered<remote::WorkspaceAgentService>())
            return;
        std::printf("started\n");
        std::fflush(stdout);
        if (exitInside)
            std::exit(1);
        QApplication::quit();
    });
    ready.start(10);
    return application.exec();
}
