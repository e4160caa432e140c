#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

namespace corvane::ui {

// What the remote-development section asks of the main window: its overview
// page (through the gateway's browser session in cloud mode) and the
// missing-tools dialog without the proceed-anyway choice, which leads to the
// development-setup section.
class MainWindowRemoteActions {
public:
    virtual ~MainWindowRemoteActions() = default;

    virtual QCoro::Task<> openRemoteDevelopmentOverview(QUrl url, QString label) = 0;
    virtual QCoro::Task<> showRemoteDevelopmentPrerequisitesMissing(QList<workspace::DeveloperToolStatus> tools) = 0;
    virtual QCoro::Task<> showRemoteDevelopmentMissingTools(
        workspace::WorkspaceProject project, QList<workspace::DeveloperToolStatus> tools)
        = 0;
};

} // namespace corvane::ui
