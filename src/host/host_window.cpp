#include "host_window.h"

#include "package_info_values.h"

#include "platform/hosting_view.h"
#include "platform/plugins/crash_reporting_bridge.h"
#include "platform/plugins/local_socket_deep_link_receiver.h"
#include "platform/plugins/package_info.h"
#include "platform/plugins/plugin_keys.h"
#include "platform/plugins/settings_preference_store.h"
#include "platform/plugins/url_launcher.h"
#include "platform/window_service.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStandardPaths>
#include <QStyleHints>

namespace corvane::host {

namespace {

QString crashMarkerPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/crash-marker");
}

} // namespace

HostWindow::HostWindow(const Options& options, QWidget* parent)
    : QMainWindow(parent)
    , m_hostingView(new platform::HostingView(this))
{
    // The hosting view loads the app library; its entry point runs on the
    // next turn of the event loop, after the plugins below are registered.
    m_hostingView->loadApp(options.appLibraryPath);
    setCentralWidget(m_hostingView);
    setWindowTitle(QStringLiteral("Corvane App"));
    setMinimumSize(720, 520);
    applyLaunchBackground();
    registerGeneratedPlugins(options);
    platform::WindowService::setMainWindow(this);
}

QString HostWindow::loadError() const
{
    return m_hostingView->loadError();
}

bool HostWindow::systemAppearanceIsDark()
{
    // Qt 6.4 has no colour-scheme hint: a dark window colour means a dark
    // appearance.
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void HostWindow::applyLaunchBackground()
{
    applyWindowBackground();
    // The hosting view keeps the colour of the appearance at start.
    QPalette palette = m_hostingView->palette();
    palette.setColor(QPalette::Window, systemAppearanceIsDark() ? darkBackground : lightBackground);
    m_hostingView->setPalette(palette);
    m_hostingView->setAutoFillBackground(true);
}

void HostWindow::applyWindowBackground()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, systemAppearanceIsDark() ? darkBackground : lightBackground);
    setPalette(palette);
    setAutoFillBackground(true);
}

bool HostWindow::event(QEvent* event)
{
    // The window's own background follows later changes of the appearance.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyWindowBackground();
    return QMainWindow::event(event);
}

void HostWindow::registerGeneratedPlugins(const Options& options)
{
    platform::PluginRegistry& registry = m_hostingView->pluginRegistry();
    namespace keys = platform::PluginKeys;

    auto* deepLinks = new platform::LocalSocketDeepLinkReceiver(options.startLink);
    if (!options.instanceServerName.isEmpty())
        deepLinks->listen(options.instanceServerName);
    connect(deepLinks, &platform::LocalSocketDeepLinkReceiver::activationRequested, this,
        [this] { platform::WindowService::show(this); });
    registry.registrarForPlugin(keys::deepLinkReceiver).publish(deepLinks);

    registry.registrarForPlugin(keys::packageInfo)
        .publish(new platform::PackageInfo(
            QStringLiteral(CORVANE_PACKAGE_VERSION), QStringLiteral(CORVANE_PACKAGE_BUILD_NUMBER)));

    registry.registrarForPlugin(keys::crashReportingBridge)
        .publish(new platform::CrashReportingBridge(crashMarkerPath()));

    platform::PreferenceStore* preferences = options.preferencesFile.isEmpty()
        ? new platform::SettingsPreferenceStore()
        : new platform::SettingsPreferenceStore(options.preferencesFile);
    registry.registrarForPlugin(keys::preferenceStore).publish(preferences);

    registry.registrarForPlugin(keys::urlLauncher).publish(new platform::DesktopUrlLauncher());
}

} // namespace corvane::host

#include "moc_host_window.cpp"
