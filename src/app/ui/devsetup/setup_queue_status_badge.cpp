/*
 * Builds a row of spinner and status text for a tool's job and paints a rounded tile behind it.
 * The constructor fixes both the text and the palette member that colours it, and nothing changes
 * them later, so another status needs a new badge.
 */
#include "setup_queue_status_badge.h"

#include "action_bar_surface.h"

#include "ui/kit/circular_spinner.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"
#include "ui/tools/install_task_status.h"

#include <QEvent>
#include <QHBoxLayout>

namespace corvane::ui {

SetupQueueStatusBadge::SetupQueueStatusBadge(const l10n::AppLocalizations& texts,
    const workspace::DeveloperToolStatus& tool, workspace::ToolInstallTaskStatus status, QWidget* parent)
    : QWidget(parent)
    , m_text(new ThemedLabel(installTaskStatusLabel(texts, status, tool)))
    , m_spinner(new CircularSpinner(14, 2))
    , m_role(status == workspace::ToolInstallTaskStatus::queued ? &AppColorPalette::textSecondary
                                                                : &AppColorPalette::primary)
{
    setObjectName(QStringLiteral("local-dev-setup-queue-badge"));
    setAccessibleName(m_text->text());
    setFixedHeight(ActionBarSurface::height);
    m_text->setFontSpec(12, QFont::DemiBold);
    m_text->setColorRole(m_role);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    // The equal stretches before and after keep spinner and text centred at whatever width the
    // card gives.
    layout->addStretch(1);
    layout->addWidget(m_spinner);
    layout->addWidget(m_text);
    layout->addStretch(1);
}

QString SetupQueueStatusBadge::text() const
{
    return m_text->text();
}

QColor SetupQueueStatusBadge::spinnerColor() const
{
    // m_role points to a palette member, so the colour is read from the current palette at each
    // call: textSecondary for a queued job, primary for the other statuses.
    return AppColors::of(this).*m_role;
}

void SetupQueueStatusBadge::paintEvent(QPaintEvent*)
{
    // The spinner takes its colour when the theme is known.
    m_spinner->setColor(spinnerColor());
    RoundedBox::paintTile(this, &AppColorPalette::primarySoft, nullptr, 1.0, 10);
}

} // namespace corvane::ui

#include "moc_setup_queue_status_badge.cpp"
