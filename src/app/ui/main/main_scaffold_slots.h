#pragma once

#include "missing_dev_tools_dialog_result.h"

#include "ui/devsetup/tool_dialog_slots.h"

#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane::workspace {
class ToolInstallTask;
}

namespace corvane::ui {

struct MainWindowRoles;

// The places of the main window that views of their own fill: the tool
// check, the three snapshot sections, the settings content, the install
// queue dialog, the missing-tools dialog and the reaction to finished
// install jobs. defaults() puts the app's views there.
//
// Views are built anew whenever their pane rebuilds and keep no copy of the
// window's data; dialogs open on the route stack of the context view and
// end when they close.
struct MainScaffoldSlots {
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    // Each gets the window's roles and takes those it uses.
    using View = std::function<QWidget*(const MainWindowRoles& window)>;
    using SnapshotView = std::function<QWidget*(const MainWindowRoles& window, const Snapshot& snapshot)>;

    // Shown alone while the first-run tool check is due; it calls
    // MainWindowNavigation::completeToolCheckWithGit when done.
    View toolCheckView;
    // The content of the three snapshot sections, inside the pane's scroll
    // view.
    SnapshotView projectsTab;
    SnapshotView remoteDevelopmentSection;
    SnapshotView devSetupTab;
    // The settings section's content; it follows the session itself.
    View settingsContent;
    // The downloads button's dialog; returns when it is closed.
    std::function<QCoro::Task<>(const MainWindowRoles& window, QWidget* context)> installQueueDialog;
    // The missing developer tools dialog; none when closed without an answer.
    std::function<QCoro::Task<std::optional<MissingDevToolsDialogResult>>(
        const MainWindowRoles& window, QWidget* context, MissingDevToolsRequest request)>
        missingDevToolsDialog;
    // Every install or removal job that ended, for the window's whole life.
    std::function<void(const MainWindowRoles& window, std::shared_ptr<workspace::ToolInstallTask> task)>
        installTaskFinished;
    // The dialogs of the tool actions.
    ToolDialogSlots toolDialogs;

    static MainScaffoldSlots defaults();
};

} // namespace corvane::ui
