/*
 * Builds a modal question with a title row, a body text and two buttons, and reports the answer
 * through done(). The constructor sets up looks, ids, connections and layout but no texts. Those
 * come from changeEvent, which fills them in when the dialog gets a parent or the language
 * changes.
 */
#include "icloud_workspace_blocked_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/localized.h"
#include "ui/kit/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

ICloudWorkspaceBlockedDialog::ICloudWorkspaceBlockedDialog(QWidget* parent)
    : ModalDialog(parent)
    , m_title(new ThemedLabel)
    , m_close(new IconButton(QStringLiteral("close")))
    , m_body(new ThemedLabel)
    , m_cancel(new QPushButton)
    , m_settings(new QPushButton)
{
    // The object name and the automation ids are fixed strings independent of the language, so
    // lookups by them survive a translation change.
    setObjectName(QStringLiteral("local-icloud-workspace-dialog"));
    setSurfaceWidth(320, 480);
    setAutomationId(m_close, QStringLiteral("local-icloud-workspace-close"));
    setAutomationId(m_cancel, QStringLiteral("local-icloud-workspace-cancel"));
    setAutomationId(m_settings, QStringLiteral("local-icloud-workspace-settings"));
    m_title->setFontSpec(20, QFont::Bold);
    m_title->setWordWrap(true);
    m_body->setColorRole(&AppColorPalette::textSecondary);
    m_body->setWordWrap(true);
    setButtonVariant(m_cancel, ButtonVariant::text);
    setButtonVariant(m_settings, ButtonVariant::filled);
    m_settings->setIcon(IconFont::icon(QStringLiteral("settings"), Qt::white, 18));
    // The close icon and the cancel button both answer false; only the settings button answers
    // true.
    connect(m_close, &IconButton::clicked, this, [this] { done(false); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_settings, &QPushButton::clicked, this, [this] { done(true); });

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // The stretch gives the title all spare width, and the top alignment keeps the close icon
    // beside the first line when the title wraps.
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Takes up the free space on the leading side, so both buttons sit together at the trailing
    // end.
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_settings);
    contentLayout()->addLayout(titleRow);
    contentLayout()->addWidget(m_body);
    contentLayout()->addSpacing(4);
    contentLayout()->addLayout(buttons);
}

void ICloudWorkspaceBlockedDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        // No localizations may be found from here; then the present texts stay until the next such
        // event. The close icon shows no text, so it gets the cancel wording as tooltip and
        // accessible name.
        if (const l10n::AppLocalizations* texts = findLocalizations(this)) {
            m_title->setText(texts->local_icloud_workspace_blocked_title());
            m_close->setToolTip(texts->corvane_action_cancel());
            m_close->setAccessibleName(texts->corvane_action_cancel());
            m_body->setText(texts->local_icloud_workspace_blocked_body());
            m_cancel->setText(texts->corvane_action_cancel());
            m_settings->setText(texts->local_icloud_workspace_blocked_go_settings());
        }
    }
    // Reached for every event type, so the base class also sees the two handled above.
    ModalDialog::changeEvent(event);
}

} // namespace corvane::ui

#include "moc_icloud_workspace_blocked_dialog.cpp"
