/*
 * Paints an install job's status as a pill, with the text and the tinted ground in one colour.
 * Text and status are read once in the constructor, so a job that moves on needs a new chip.
 */
#include "install_task_status_chip.h"

#include "ui/theme/app_colors.h"
#include "ui/tools/install_task_status.h"

#include <QPainter>

namespace corvane::ui {

InstallTaskStatusChip::InstallTaskStatusChip(
    const l10n::AppLocalizations& texts, const workspace::ToolInstallTask& task, QWidget* parent)
    : QLabel(parent)
    , m_status(task.status())
{
    setObjectName(QStringLiteral("local-install-task-status"));
    setTextFormat(Qt::PlainText);
    setText(installTaskStatusLabel(texts, task));
    QFont chipFont = font();
    chipFont.setPixelSize(12);
    chipFont.setWeight(QFont::DemiBold);
    setFont(chipFont);
    setContentsMargins(10, 3, 10, 3);
    // Fixed both ways, so a layout keeps the chip at its text size plus the margins.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InstallTaskStatusChip::paintEvent(QPaintEvent*)
{
    // The role is a pointer to a palette member, resolved at each paint, so a repaint picks up the
    // current theme.
    const QColor color = AppColors::of(this).*installTaskStatusColorRole(m_status);
    QColor fill = color;
    fill.setAlphaF(0.14F);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Half the height makes the ends full half circles: a height of 22 gives a radius of 11.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}

} // namespace corvane::ui

#include "moc_install_task_status_chip.cpp"
