#pragma once

#include "workspace/progress/install_progress_step.h"

#include <QList>
#include <QWidget>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class ThemedLabel;

// The progress over a step list: a determinate bar filled to the share of
// finished steps (done, failed or skipped) and the rounded percentage beside
// it. Used by the install tool dialog for the clone's steps.
class InstallProgressHeader final : public QWidget {
    Q_OBJECT
public:
    using Steps = QList<workspace::InstallProgressStep>;

    InstallProgressHeader(const l10n::AppLocalizations& texts, Steps steps, QWidget* parent = nullptr);

    // Steps whose status is done, failed or skipped.
    static int finishedCount(const Steps& steps);
    // finished ÷ all; 0 without steps.
    static double fraction(const Steps& steps);
    // The fraction in percent, rounded to the nearest whole number with
    // halves away from zero; 0 without steps.
    static int percent(const Steps& steps);

    double shownFraction() const { return m_fraction; }
    QString percentText() const;

private:
    double m_fraction;
    ThemedLabel* m_percent;
};

} // namespace corvane::ui
