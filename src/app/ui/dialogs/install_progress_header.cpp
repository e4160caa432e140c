/*
 * Reduces a list of steps to one share of finished steps and shows it as a rounded bar with a
 * percentage beside it. The constructor works out both values once and does not keep the list, so
 * a step that changes its status later needs a new header. Bar and label both start from
 * finishedCount(), so they rest on the same count; the bar scales its fraction to its current
 * width each time it paints.
 */
#include "install_progress_header.h"

#include "l10n/app_localizations.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace corvane::ui {

namespace {

using workspace::InstallProgressStepStatus;

constexpr int barHeight = 6;

// The determinate bar: the primary colour on the muted surface, rounded.
class StepProgressBar final : public QWidget {
public:
    explicit StepProgressBar(double fraction)
        : m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setFixedHeight(barHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColorPalette& colors = AppColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = barHeight / 2.0;
        painter.setBrush(colors.surfaceMuted);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        if (m_fraction <= 0)
            return;
        // The filled part is at least as wide as the bar is high, which leaves room for both round
        // ends: 0.01 of 300 px would be 3 px and is drawn as 6. A fraction of 0 has already
        // returned, so this minimum never shows progress where there is none.
        const QRectF filled(0, 0, std::max(width() * m_fraction, static_cast<double>(barHeight)), height());
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(filled, radius, radius);
    }

private:
    double m_fraction;
};

} // namespace

InstallProgressHeader::InstallProgressHeader(const l10n::AppLocalizations& texts, Steps steps, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction(steps))
    , m_percent(new ThemedLabel(texts.local_progress_percent(percent(steps))))
{
    setObjectName(QStringLiteral("local-install-progress-header"));
    m_percent->setObjectName(QStringLiteral("local-install-progress-percent"));
    m_percent->setFontSpec(13, QFont::DemiBold);
    m_percent->setColorRole(&AppColorPalette::textSecondary);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new StepProgressBar(m_fraction), 1, Qt::AlignVCenter);
    layout->addWidget(m_percent, 0, Qt::AlignVCenter);
}

int InstallProgressHeader::finishedCount(const Steps& steps)
{
    // A failed or skipped step counts like a done one, so the result says how much is settled, not
    // how much succeeded: 2 done, 1 failed and 1 skipped of 4 steps give 4, a full bar.
    return static_cast<int>(std::count_if(steps.cbegin(), steps.cend(), [](const workspace::InstallProgressStep& step) {
        return step.status() == InstallProgressStepStatus::done || step.status() == InstallProgressStepStatus::failed
            || step.status() == InstallProgressStepStatus::skipped;
    }));
}

double InstallProgressHeader::fraction(const Steps& steps)
{
    // An empty list would otherwise give 0.0 / 0.0, which is not a number.
    if (steps.isEmpty())
        return 0;
    return static_cast<double>(finishedCount(steps)) / static_cast<double>(steps.size());
}

int InstallProgressHeader::percent(const Steps& steps)
{
    if (steps.isEmpty())
        return 0;
    // In whole numbers, so that a half (1 of 8: 12.5) never meets a
    // rounding error: floor(100 f / t + 1/2) = (200 f + t) div 2t.
    const qsizetype total = steps.size();
    // The division drops the remainder, which is the floor here because nothing is negative: 1 of
    // 8 gives 208 / 16 = 13, 1 of 3 gives 203 / 6 = 33 and 3 of 3 gives 603 / 6 = 100.
    return static_cast<int>((200 * finishedCount(steps) + total) / (2 * total));
}

QString InstallProgressHeader::percentText() const
{
    return m_percent->text();
}

} // namespace corvane::ui

#include "moc_install_progress_header.cpp"
