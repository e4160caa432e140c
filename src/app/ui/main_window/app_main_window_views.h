#pragma once

#include "ui/main_window_roles/main_window_views.h"

#include "ui/settings/settings_content.h"

#include <memory>

namespace corvane::workspace {
class FirstRunToolCheck;
}

namespace corvane::ui {

struct RemoteDevelopmentServices;

// The app's views of the main window: the tool check on its role, the
// projects, remote-development and development-setup sections, the settings
// content on its services, and the dialogs of ui/dialogs. The services
// outlive the window.
class AppMainWindowViews : public MainWindowViews {
public:
    AppMainWindowViews(workspace::FirstRunToolCheck& toolCheck, SettingsContent::Services settings,
        std::shared_ptr<RemoteDevelopmentServices> remoteDevelopment);

    QWidget* toolCheckView(const MainWindowRoles& window) override;
    QWidget* projectsTab(const MainWindowRoles& window, const Snapshot& snapshot) override;
    QWidget* remoteDevelopmentSection(const MainWindowRoles& window, const Snapshot& snapshot) override;
    QWidget* devSetupTab(const MainWindowRoles& window, const Snapshot& snapshot) override;
    QWidget* settingsContent(const MainWindowRoles& window) override;
    QCoro::Task<> installQueueDialog(const MainWindowRoles& window, QWidget* context) override;
    QCoro::Task<std::optional<MissingDevToolsDialogResult>> missingDevToolsDialog(
        QWidget* context, MissingDevToolsRequest request) override;

private:
    workspace::FirstRunToolCheck& m_toolCheck;
    SettingsContent::Services m_settings;
    std::shared_ptr<RemoteDevelopmentServices> m_remoteDevelopment;
};

} // namespace corvane::ui
