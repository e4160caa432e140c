#pragma once

#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/project_launch_tool_option.h"
#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QString>

namespace corvane::ui {

// The main window's project actions: the default launcher, opening a
// project in a launcher (a project not on disk is cloned first), also in the
// default launcher as the caller read it (the one a project card shows), its
// details dialog and small actions, the clone flow (true only after a
// successful clone and the reload that follows), and creating a project in
// the web.
class MainWindowProjects {
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;

    virtual ~MainWindowProjects() = default;

    virtual workspace::ProjectLaunchToolOption defaultProjectToolOption() = 0;
    virtual QCoro::Task<> openProjectWithDefaultTool(
        workspace::ProjectLaunchToolOption defaultTool, workspace::WorkspaceProject project)
        = 0;
    virtual QCoro::Task<> openProjectTool(QString toolName, QString launchId, workspace::WorkspaceProject project) = 0;
    virtual QCoro::Task<> openLocalProjectOverviewDetails(workspace::WorkspaceProject project) = 0;
    virtual QCoro::Task<bool> cloneProject(workspace::WorkspaceProject project) = 0;
    virtual QCoro::Task<> openInTerminal(QString path) = 0;
    virtual QCoro::Task<> openInFileManager(QString path) = 0;
    virtual void copy(QString text, QString label) = 0;
    virtual QCoro::Task<> openCreateProjectInCorvane() = 0;
};

} // namespace corvane::ui
