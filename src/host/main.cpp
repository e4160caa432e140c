#include "host_window.h"

#include "platform/plugins/local_socket_deep_link_receiver.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace {

QString instanceServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/corvane-app.socket");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane-app"));
    QApplication::setOrganizationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane App"));
    QApplication::setQuitOnLastWindowClosed(true);

    using corvane::platform::LocalSocketDeepLinkReceiver;
    const std::optional<QString> link
        = LocalSocketDeepLinkReceiver::linkFromArguments(QApplication::arguments(), QStringLiteral("corvane"));
    const QString serverName = instanceServerName();
    // One instance per user: a later launch hands its link over and ends.
    if (LocalSocketDeepLinkReceiver::forwardToRunningInstance(serverName, link.value_or(QString())))
        return 0;

    corvane::host::HostWindow::Options options;
    options.appLibraryPath = QApplication::applicationDirPath() + QStringLiteral("/libcorvane-app.so");
    options.startLink = link;
    options.instanceServerName = serverName;
    corvane::host::HostWindow window(options);
    if (!window.loadError().isEmpty())
        std::fprintf(stderr, "corvane-app: %s\n", qPrintable(window.loadError()));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
