#pragma once

#include "workspace/progress/install_progress_step.h"

#include <QWidget>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class ThemedLabel;

// One step of a multi-step operation: its label, its status in words and a
// status mark (empty circle, spinner, check, cancel or remove mark); a
// waiting step is dimmed. A thin divider runs under it when asked for.
class InstallProgressStepRow final : public QWidget {
    Q_OBJECT
public:
    InstallProgressStepRow(const l10n::AppLocalizations& texts, workspace::InstallProgressStep step, bool divider,
        QWidget* parent = nullptr);

    const workspace::InstallProgressStep& step() const { return m_step; }
    bool hasDivider() const { return m_divider; }
    QString statusText() const;
    // The glyph of the mark; empty while the step runs (a spinner).
    QString markGlyph() const { return m_glyph; }

    static QString statusLabel(const l10n::AppLocalizations& texts, workspace::InstallProgressStepStatus status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    workspace::InstallProgressStep m_step;
    bool m_divider;
    QString m_glyph;
    ThemedLabel* m_status;
};

} // namespace corvane::ui
