#pragma once

#include "desktop_section.h"
#include "ui/dialogs/missing_dev_tools_dialog_result.h"

#include "session/corvane_open_project_deep_link.h"
#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::ui {

// The main window's sections and navigation: the section choice, the
// organization switch, the open-project link, the end of the first-run tool
// check, the quick search, the downloads dialog, the missing-tools dialog
// and logout.
class MainWindowNavigation {
public:
    virtual ~MainWindowNavigation() = default;

    virtual QCoro::Task<> selectDesktopSection(DesktopSection section) = 0;
    virtual QCoro::Task<> activateProjectsTab() = 0;
    // The development-setup section, filtered to the project (none: all).
    virtual QCoro::Task<> activateDevSetupTab(std::optional<QString> projectId) = 0;

    virtual QCoro::Task<> selectOrganization(QString organizationId) = 0;
    virtual QCoro::Task<> showOrganizationSwitcher() = 0;

    virtual QCoro::Task<> handleOpenProjectDeepLink(session::CorvaneOpenProjectDeepLink link) = 0;

    // The end of the first-run tool check, with the statuses it found.
    virtual QCoro::Task<> completeToolCheckWithGit(QList<workspace::DeveloperToolStatus> tools) = 0;

    // The quick search over sections, documentation, projects and
    // organizations; the install queue dialog.
    virtual QCoro::Task<> openSearch(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot) = 0;
    virtual QCoro::Task<> openInstallQueueDialog() = 0;

    // None when the window is gone or the dialog was closed without answer.
    virtual QCoro::Task<std::optional<MissingDevToolsDialogResult>> showMissingDevToolsDialog(
        MissingDevToolsRequest request)
        = 0;

    virtual QCoro::Task<> logout() = 0;
};

} // namespace corvane::ui
