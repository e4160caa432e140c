#pragma once

#include "core/host_platform.h"
#include "workspace/models/project_launch_tool_option.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::ui {

// What the settings content keeps of its own: the loading and busy flags and
// the workspace settings it shows.
struct SettingsState {
    bool isLoading = true;
    bool isSavingWorkspaceRoot = false;
    bool isCheckingForUpdates = false;
    bool workspaceRootInICloud = false;
    QString workspaceRoot;
    QString defaultToolExecutable;
    QList<workspace::ProjectLaunchToolOption> installedLaunchTools;
    // The desktop of the workspace's file manager: how the folder actions
    // name and picture it.
    core::Platform platform = core::hostPlatform();

    // The installed launcher of the default tool; none when it is not
    // installed.
    std::optional<workspace::ProjectLaunchToolOption> selectedInstalledProjectLaunchTool() const;
};

} // namespace corvane::ui
