#include "tool_uninstall_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

ToolUninstallConfirmDialog::ToolUninstallConfirmDialog(
    const l10n::AppLocalizations& texts, const QString& toolName, QWidget* parent)
    : ModalDialog(parent)
    , m_cancel(new QPushButton(texts.corvane_action_cancel()))
    , m_uninstall(new QPushButton(texts.local_action_uninstall()))
{
    setObjectName(QStringLiteral("local-tool-uninstall-confirm"));
    setSurfaceWidth(320, 480);
    auto* heading = new ThemedLabel(texts.local_tool_uninstall_confirm_title(toolName));
    heading->setFontSpec(20, QFont::Bold);
    heading->setWordWrap(true);
    auto* body = new ThemedLabel(texts.local_tool_uninstall_confirm_body(toolName));
    body->setColorRole(&AppColorPalette::textSecondary);
    body->setWordWrap(true);
    setButtonVariant(m_cancel, ButtonVariant::text);
    setButtonVariant(m_uninstall, ButtonVariant::filled);
    setAutomationId(m_cancel, QStringLiteral("local-tool-uninstall-cancel"));
    setAutomationId(m_uninstall, QStringLiteral("local-tool-uninstall-confirm"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_uninstall, &QPushButton::clicked, this, [this] { done(true); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_uninstall);
    contentLayout()->addWidget(heading);
    contentLayout()->addWidget(body);
    contentLayout()->addSpacing(4);
    contentLayout()->addLayout(buttons);
    applyWarningColour();
}

void ToolUninstallConfirmDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyWarningColour();
    ModalDialog::changeEvent(event);
}

void ToolUninstallConfirmDialog::applyWarningColour()
{
    // The theme's filled button, in the warning colour of the theme around.
    const QColor warning = AppColors::of(this).warning;
    const QString sheet = QStringLiteral("QPushButton { background: %1; color: #ffffff; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(warning.name(), warning.darker(110).name());
    if (m_uninstall->styleSheet() != sheet)
        m_uninstall->setStyleSheet(sheet);
}

} // namespace corvane::ui
