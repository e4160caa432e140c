#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace corvane::ui {

// What the remote-development section asks of the main window: the quiet
// reload of the tool statuses, the clone flow, creating a project in the
// web, the two missing-tools dialogs, and opening a URL or the overview
// page (label: the page's name in the notice shown when it cannot be
// opened). An action left empty does nothing.
struct RemoteDevelopmentSectionCallbacks {
    using ToolList = QList<workspace::DeveloperToolStatus>;

    std::function<QCoro::Task<>()> onRefresh;
    std::function<QCoro::Task<>(workspace::WorkspaceProject project)> onCloneProject;
    std::function<void()> onCreateProject;
    std::function<QCoro::Task<>(workspace::WorkspaceProject project, ToolList tools)> onShowMissingTools;
    std::function<QCoro::Task<>(ToolList tools)> onShowPrerequisitesMissing;
    std::function<QCoro::Task<>(QUrl url, QString label)> onOpenUrl;
    std::function<QCoro::Task<>(QUrl url, QString label)> onOpenOverview;
};

} // namespace corvane::ui
