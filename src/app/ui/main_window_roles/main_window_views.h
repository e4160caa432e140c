#pragma once

#include "ui/dialogs/missing_dev_tools_dialog_result.h"

#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace corvane::ui {

struct MainWindowRoles;

// The views of the main window's places: the tool check, the three
// snapshot sections, the settings content, the install queue dialog and the
// missing-tools dialog. Each gets the window's roles and takes those it
// uses. AppMainWindowViews gives the app's.
//
// Views are built anew whenever their pane rebuilds and keep no copy of the
// window's data; dialogs open on the route stack of the context view and
// end when they close.
class MainWindowViews {
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;

    virtual ~MainWindowViews() = default;

    // Shown alone while the first-run tool check is due; it calls
    // MainWindowNavigation::completeToolCheckWithGit when done.
    virtual QWidget* toolCheckView(const MainWindowRoles& window) = 0;
    // The content of the three snapshot sections, inside the pane's scroll
    // view.
    virtual QWidget* projectsTab(const MainWindowRoles& window, const Snapshot& snapshot) = 0;
    virtual QWidget* remoteDevelopmentSection(const MainWindowRoles& window, const Snapshot& snapshot) = 0;
    virtual QWidget* devSetupTab(const MainWindowRoles& window, const Snapshot& snapshot) = 0;
    // The settings section's content; it follows the session itself.
    virtual QWidget* settingsContent(const MainWindowRoles& window) = 0;
    // The downloads button's dialog; returns when it is closed.
    virtual QCoro::Task<> installQueueDialog(const MainWindowRoles& window, QWidget* context) = 0;
    // The missing developer tools dialog; none when closed without an answer.
    virtual QCoro::Task<std::optional<MissingDevToolsDialogResult>> missingDevToolsDialog(
        QWidget* context, MissingDevToolsRequest request)
        = 0;
};

} // namespace corvane::ui
