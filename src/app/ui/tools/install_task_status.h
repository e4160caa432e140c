#pragma once

#include "ui/theme/app_color_palette.h"
#include "workspace/queue/tool_install_task.h"

#include <QColor>
#include <QString>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// The status of an install job as the install queue and the job details
// show it. Only the running label looks at the tool: a tool that is started
// rather than installed (Docker Desktop, installed but not running) reads
// "Starting…".
QString installTaskStatusLabel(const l10n::AppLocalizations& texts, const workspace::ToolInstallTask& task);
QString installTaskStatusLabel(const l10n::AppLocalizations& texts, workspace::ToolInstallTaskStatus status,
    const workspace::DeveloperToolStatus& tool);

// The status colour: waiting and cancelled secondary text, running primary,
// success green, failure amber (warning, not danger). The role follows the
// theme in views; the colour is the one of the palette in use now.
QColor AppColorPalette::*installTaskStatusColorRole(workspace::ToolInstallTaskStatus status);
QColor installTaskStatusColor(workspace::ToolInstallTaskStatus status);

} // namespace corvane::ui
