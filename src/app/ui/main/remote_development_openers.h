#pragma once

#include "main_window_remote_actions.h"

#include <QObject>

#include <memory>

namespace corvane::ui {

class MainWindowContext;
class MainWindowNavigation;
class MainWindowServices;
class WebPageOpener;

// What the remote-development section asks of the main window: the overview
// page, in cloud mode through a browser session of the backend, and the
// missing-tools dialog without the proceed-anyway choice, whose answer may
// lead to the development-setup section. It lives as long as the window;
// after each wait it goes on only while it does.
class RemoteDevelopmentOpeners final : public QObject, public MainWindowRemoteActions {
    Q_OBJECT
public:
    RemoteDevelopmentOpeners(MainWindowContext& window, MainWindowNavigation& navigation, WebPageOpener& webPages,
        std::shared_ptr<MainWindowServices> services, QObject* parent = nullptr);

    QCoro::Task<> openRemoteDevelopmentOverview(QUrl url, QString label) override;
    QCoro::Task<> showRemoteDevelopmentPrerequisitesMissing(QList<workspace::DeveloperToolStatus> tools) override;
    QCoro::Task<> showRemoteDevelopmentMissingTools(
        workspace::WorkspaceProject project, QList<workspace::DeveloperToolStatus> tools) override;

private:
    MainWindowContext& m_window;
    MainWindowNavigation& m_navigation;
    WebPageOpener& m_webPages;
    std::shared_ptr<MainWindowServices> m_services;
};

} // namespace corvane::ui
