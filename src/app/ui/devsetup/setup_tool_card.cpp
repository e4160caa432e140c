/*
 * Lays out one tool's card: icon, name and settings button on top, and at the foot either the
 * job's badge or the action bar. Which foot is built depends on the task given to the constructor
 * and is not revised later, so a job that starts or ends needs a new card.
 */
#include "setup_tool_card.h"

#include "setup_queue_status_badge.h"
#include "setup_tool_action_bar.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/rounded_box.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/tool_icons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Green when present, amber when it needs attention, grey when missing.
QColor AppColorPalette::*stateColorOf(const workspace::DeveloperToolStatus& tool)
{
    // An available update counts as present even when installed() is false. A tool with neither is
    // grey, even if it needs attention.
    if (tool.installed() || tool.hasUpdateAvailable())
        return tool.needsAttention() ? &AppColorPalette::warning : &AppColorPalette::success;
    return &AppColorPalette::textSecondary;
}

} // namespace

// m_tool is declared first in the class and so is initialized first; icon and name must read
// m_tool, because the parameter has already been moved from.
SetupToolCard::SetupToolCard(const l10n::AppLocalizations& texts, workspace::DeveloperToolStatus tool, Action onInstall,
    Action onSettings, std::shared_ptr<workspace::ToolInstallTask> installTask, QWidget* parent)
    : QWidget(parent)
    , m_tool(std::move(tool))
    , m_icon(new AssetOrIcon(toolAssetPath(m_tool), toolIcon(m_tool), 32))
    , m_name(new ElidedLabel(m_tool.name(), 2))
    , m_settings(new IconButton(QStringLiteral("settings"), 16))
{
    setAutomationId(this, QStringLiteral("local-dev-setup-tool-") + m_tool.executable());
    setAccessibleName(m_tool.name());
    m_icon->setColorRole(stateColorOf(m_tool));
    m_name->setFontSpec(13, QFont::Bold);
    m_settings->setToolTip(texts.local_action_tool_settings_tooltip());
    m_settings->setAccessibleName(texts.local_action_tool_settings_tooltip());
    const workspace::DeveloperToolStatus shown = m_tool;
    connect(m_settings, &IconButton::clicked, this, [shown, onSettings] {
        if (onSettings)
            onSettings(shown);
    });

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addWidget(m_name, 1, Qt::AlignVCenter);
    top->addWidget(m_settings, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 8, 12);
    layout->setSpacing(0);
    layout->addLayout(top);
    // Takes the spare height, so the foot stays at the bottom edge.
    layout->addStretch(1);
    // Any task selects the badge, whatever its status, so the caller passes null for a tool
    // without a job. The badge gets the tool recorded in the task, not m_tool.
    if (installTask) {
        m_badge = new SetupQueueStatusBadge(texts, installTask->tool(), installTask->status());
        layout->addWidget(m_badge);
    } else {
        m_actionBar = new SetupToolActionBar(texts, m_tool, std::move(onInstall));
        layout->addWidget(m_actionBar);
    }
}

void SetupToolCard::paintEvent(QPaintEvent*)
{
    RoundedBox::paintTile(this, &AppColorPalette::panel, &AppColorPalette::border, 1.0, 14);
}

} // namespace corvane::ui

#include "moc_setup_tool_card.cpp"
