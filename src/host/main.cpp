/*
 * Starts the desktop app, or passes its link to an instance that is already running. The
 * forwarding attempt comes before any window is built, so a launch that hands over or gets no
 * answer ends without showing one. Otherwise the link and server name go into the window's
 * options, and the event loop runs until the last window closes.
 */
#include "host_window.h"

#include "platform/hosting_view.h"
#include "platform/plugins/local_socket_deep_link_receiver.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The names must be set before the window exists: Qt builds the per-user data folder, where
    // the window puts its crash marker, from organization and application name.
    QApplication::setApplicationName(QStringLiteral("corvane-app"));
    QApplication::setOrganizationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane App"));
    QApplication::setQuitOnLastWindowClosed(true);

    using corvane::platform::LocalSocketDeepLinkReceiver;
    const std::optional<QString> link
        = LocalSocketDeepLinkReceiver::linkFromArguments(QApplication::arguments(), QStringLiteral("corvane"));
    // One instance per user: a later launch hands its link over and ends.
    // Without a private runtime folder every launch runs alone.
    const QString serverName = LocalSocketDeepLinkReceiver::defaultServerName().value_or(QString());
    if (serverName.isEmpty()) {
        std::fprintf(
            stderr, "corvane-app: no private runtime folder; this instance takes no links of later launches\n");
    } else {
        // A launch without a link is forwarded too, with an empty string.
        switch (LocalSocketDeepLinkReceiver::forwardToRunningInstance(serverName, link.value_or(QString()))) {
        case LocalSocketDeepLinkReceiver::Forward::delivered:
            return 0;
        case LocalSocketDeepLinkReceiver::Forward::notAnswering:
            // A live instance is never replaced: this launch ends instead.
            std::fprintf(stderr, "corvane-app: the running instance does not answer; try again\n");
            return 1;
        // Nobody holds the name, so this process carries on and its window listens under it.
        case LocalSocketDeepLinkReceiver::Forward::noInstance:
            break;
        }
    }

    corvane::host::HostWindow::Options options;
    options.appLibraryPath = QApplication::applicationDirPath() + QStringLiteral("/libcorvane-app.so");
    options.startLink = link;
    options.instanceServerName = serverName;
    corvane::host::HostWindow window(options);
    QObject::connect(window.hostingView(), &corvane::platform::HostingView::appLoadFailed,
        [](const QString& error) { std::fprintf(stderr, "corvane-app: %s\n", qPrintable(error)); });
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
