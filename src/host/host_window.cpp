#include "host_window.h"

#include "package_info_values.h"

#include "platform/hosting_view.h"
#include "platform/plugins/crash_reporting_bridge.h"
#include "platform/plugins/desktop_url_launcher.h"
#include "platform/plugins/local_socket_deep_link_receiver.h"
#include "platform/plugins/package_info.h"
#include "platform/plugins/plugin_keys.h"
#include "platform/plugins/settings_preference_store.h"
#include "platform/window_service.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTimer>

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
    , m_appLibraryPath(options.appLibraryPath)
    , m_latestAppStart(options.latestAppStart)
{
    setCentralWidget(m_hostingView);
    // Until the app starts, the window alone shows: mapping it waits neither
    // for the app library nor for the accessibility bridge, which the first
    // shown child would connect to the session bus.
    m_hostingView->hide();
    setWindowTitle(QStringLiteral("Corvane App"));
    setMinimumSize(720, 520);
    applyLaunchBackground();
    registerGeneratedPlugins(options);
    platform::WindowService::setMainWindow(this);
    // A window that is not shown has nothing to paint first.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            startApp();
    });
}

void HostWindow::startApp()
{
    if (m_appStarted)
        return;
    m_appStarted = true;
    // The hosting view loads the app library; its entry point runs on the
    // next turn of the event loop, with the plugins registered above.
    m_hostingView->show();
    m_hostingView->loadApp(m_appLibraryPath);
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
    const bool handled = QMainWindow::event(event);
    // The launch background is painted: the app starts on the next turn,
    // once this frame is out.
    if (event->type() == QEvent::Paint && !m_appStarted)
        QTimer::singleShot(0, this, &HostWindow::startApp);
    return handled;
}

void HostWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_appStarted)
        QTimer::singleShot(m_latestAppStart, this, &HostWindow::startApp);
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
