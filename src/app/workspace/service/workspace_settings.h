#pragma once

#include "workspace/models/project_launch_tool_option.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

class NativePlatformShell;

// What the settings screen reads and changes of the workspace: the workspace
// folder (false from setWorkspaceRoot: the folder was refused and nothing
// changed), whether it lies in a cloud-synced folder, the default launcher
// among the installed ones, and the file-manager helpers for the folder.
// DeveloperWorkspaceService is the app's.
class WorkspaceSettings {
public:
    virtual ~WorkspaceSettings() = default;

    virtual QString workspaceRoot() const = 0;
    virtual QCoro::Task<bool> setWorkspaceRoot(QString path) = 0;
    virtual QCoro::Task<bool> isWorkspaceRootICloudSynced() = 0;
    // The stored default launcher; none before one was stored. A new one is
    // kept only when it is a launcher whose tool is installed. Once the tool
    // statuses are cached, an installed launcher becomes the default when
    // none of them is.
    virtual const std::optional<QString>& defaultProjectToolExecutable() const = 0;
    virtual QCoro::Task<> setDefaultProjectToolExecutable(QString toolId) = 0;
    virtual QCoro::Task<> reconcileDefaultProjectToolWithInstalled() = 0;
    virtual QCoro::Task<QList<ProjectLaunchToolOption>> installedProjectLaunchTools() = 0;
    virtual NativePlatformShell& platformShell() = 0;
};

} // namespace corvane::workspace
