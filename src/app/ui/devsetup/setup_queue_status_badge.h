#pragma once

#include "ui/theme/app_color_palette.h"
#include "workspace/queue/tool_install_task.h"

#include <QWidget>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class CircularSpinner;
class ThemedLabel;

// The foot of a tool card while its job waits or runs: a spinner and
// "Queued", "Installing…" or, for a tool that is started, "Starting…", on
// the soft primary colour over the whole width.
class SetupQueueStatusBadge final : public QWidget {
    Q_OBJECT
public:
    // tool: the status the job was enqueued with.
    SetupQueueStatusBadge(const l10n::AppLocalizations& texts, const workspace::DeveloperToolStatus& tool,
        workspace::ToolInstallTaskStatus status, QWidget* parent = nullptr);

    QString text() const;
    QColor spinnerColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedLabel* m_text;
    CircularSpinner* m_spinner;
    QColor AppColorPalette::*m_role;
};

} // namespace corvane::ui
