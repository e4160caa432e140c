#pragma once

#include "ui/main_window_roles/main_window_remote_actions.h"

#include <QObject>

namespace corvane::remote {
class NetworkAccessSetting;
}

namespace corvane::ui {

class MainWindowContext;
class MainWindowNavigation;
class WebPageOpener;

// What the remote-development section asks of the main window: the overview
// page, in cloud mode through a browser session of the backend, and the
// missing-tools dialog without the proceed-anyway choice, whose answer may
// lead to the development-setup section. It lives as long as the window;
// after each wait it goes on only while it does.
class RemoteDevelopmentOpeners final : public QObject, public MainWindowRemoteActions {
    Q_OBJECT
public:
    // networkAccess: whether this computer is reached through the cloud
    // gateway; it outlives the window.
    RemoteDevelopmentOpeners(MainWindowContext& window, MainWindowNavigation& navigation, WebPageOpener& webPages,
        const remote::NetworkAccessSetting& networkAccess, QObject* parent = nullptr);

    QCoro::Task<> openRemoteDevelopmentOverview(QUrl url, QString label) override;
    QCoro::Task<> showRemoteDevelopmentPrerequisitesMissing(QList<workspace::DeveloperToolStatus> tools) override;
    QCoro::Task<> showRemoteDevelopmentMissingTools(
        workspace::WorkspaceProject project, QList<workspace::DeveloperToolStatus> tools) override;

private:
    MainWindowContext& m_window;
    MainWindowNavigation& m_navigation;
    WebPageOpener& m_webPages;
    const remote::NetworkAccessSetting& m_networkAccess;
};

} // namespace corvane::ui
