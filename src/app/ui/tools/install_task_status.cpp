/*
 * Turns the status of an install task into a label and a colour for display. The task overload
 * passes its status and tool to the overload that picks the localised text. The colour is found in
 * two steps: the status first selects a field of the palette, and that field is then read from the
 * palette in use.
 */
#include "install_task_status.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/theme/app_colors.h"

namespace corvane::ui {

using workspace::ToolInstallTaskStatus;

QString installTaskStatusLabel(const l10n::AppLocalizations& texts, const workspace::ToolInstallTask& task)
{
    return installTaskStatusLabel(texts, task.status(), task.tool());
}

QString installTaskStatusLabel(
    const l10n::AppLocalizations& texts, ToolInstallTaskStatus status, const workspace::DeveloperToolStatus& tool)
{
    switch (status) {
    case ToolInstallTaskStatus::queued:
        return texts.local_install_queue_status_queued();
    case ToolInstallTaskStatus::running:
        // The one branch that needs the tool: a running task for a tool that only has to be
        // started reads as starting, other running tasks as running.
        return l10n::LocalClientMessages::toolIsStartAction(texts, tool) ? texts.local_install_queue_status_starting()
                                                                         : texts.local_install_queue_status_running();
    case ToolInstallTaskStatus::success:
        return texts.local_install_queue_status_success();
    case ToolInstallTaskStatus::failure:
        return texts.local_install_queue_status_failure();
    case ToolInstallTaskStatus::cancelled:
        return texts.local_install_queue_status_cancelled();
    }
    // Reached only by a value outside the enumerators, which gets an empty label.
    return {};
}

QColor AppColorPalette::*installTaskStatusColorRole(ToolInstallTaskStatus status)
{
    switch (status) {
    case ToolInstallTaskStatus::running:
        return &AppColorPalette::primary;
    case ToolInstallTaskStatus::success:
        return &AppColorPalette::success;
    case ToolInstallTaskStatus::failure:
        return &AppColorPalette::warning;
    // Queued and cancelled leave the switch and share the secondary text colour with a value
    // outside the enumerators.
    case ToolInstallTaskStatus::queued:
    case ToolInstallTaskStatus::cancelled:
        break;
    }
    return &AppColorPalette::textSecondary;
}

QColor installTaskStatusColor(ToolInstallTaskStatus status)
{
    // The call binds tighter than .*, so the role is resolved before it is applied to the palette.
    // The returned colour is a copy and does not follow a later theme change.
    return AppColors::current().*installTaskStatusColorRole(status);
}

} // namespace corvane::ui
