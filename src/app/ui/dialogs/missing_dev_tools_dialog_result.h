#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::ui {

// The answer of the missing developer tools dialog: go to the
// development-setup tab, go on all the same, or closed.
enum class MissingDevToolsDialogResult { openDevSetup, proceedAnyway, dismissed };

// What the missing developer tools dialog shows.
struct MissingDevToolsRequest {
    QList<workspace::DeveloperToolStatus> tools;
    bool allowProceedAnyway = true;
    bool forClone = false;
    std::optional<QString> launchToolLabel;
    std::optional<QString> projectName;
};

} // namespace corvane::ui
