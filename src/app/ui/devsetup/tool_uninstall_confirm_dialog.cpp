/*
 * Builds a yes-or-no question about removing one tool. The constructor does all the work: it fills
 * in the texts for the given tool name, styles the two buttons and stacks heading, body and button
 * row in the dialog's content layout. Pressing a button hands a bool to done, which is the
 * dialog's result.
 */
#include "tool_uninstall_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_tone.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/themed_label.h"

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
    auto* body
        = ThemedLabel::wrapped(texts.local_tool_uninstall_confirm_body(toolName), &AppColorPalette::textSecondary);
    setButtonVariant(m_cancel, ButtonVariant::text);
    setButtonVariant(m_uninstall, ButtonVariant::filled);
    // Names a palette member instead of a fixed colour, so the tone is not tied to one theme's
    // value.
    setButtonTone(m_uninstall, &AppColorPalette::warning);
    setAutomationId(m_cancel, QStringLiteral("local-tool-uninstall-cancel"));
    setAutomationId(m_uninstall, QStringLiteral("local-tool-uninstall-confirm"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_uninstall, &QPushButton::clicked, this, [this] { done(true); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch comes first and takes the spare width, which keeps both buttons at the right
    // edge.
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_uninstall);
    contentLayout()->addWidget(heading);
    contentLayout()->addWidget(body);
    contentLayout()->addSpacing(4);
    // The row and its buttons were made without a parent; adding the row here gives them one.
    contentLayout()->addLayout(buttons);
}

} // namespace corvane::ui

#include "moc_tool_uninstall_confirm_dialog.cpp"
