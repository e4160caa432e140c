#pragma once

#include "workspace/queue/tool_install_task.h"

#include <QLabel>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// The status of an install job as a small chip: its status text in the
// status colour on that colour at 14 %.
class InstallTaskStatusChip final : public QLabel {
    Q_OBJECT
public:
    InstallTaskStatusChip(
        const l10n::AppLocalizations& texts, const workspace::ToolInstallTask& task, QWidget* parent = nullptr);

    workspace::ToolInstallTaskStatus status() const { return m_status; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    workspace::ToolInstallTaskStatus m_status;
};

} // namespace corvane::ui
