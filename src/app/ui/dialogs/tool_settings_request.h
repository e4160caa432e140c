#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane::ui {

// What the tool settings dialog shows of one tool and the actions it
// offers; an empty action is not offered. The main window computes it (the
// configure target, whether removal is offered) and runs the actions.
struct ToolSettingsRequest {
    workspace::DeveloperToolStatus status;
    QString installHint;
    QString versionLabel;
    std::optional<QString> installPath;
    std::optional<QString> infoText;
    std::function<void()> onClose;
    std::function<void()> onOpenInstallPath;
    std::function<void()> onConfigure;
    std::optional<QString> configureLabel;
    std::optional<QString> configureTitle;
    std::function<void()> onUninstall;
};

} // namespace corvane::ui
