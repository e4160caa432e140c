/*
 * Asks whether a page may be opened and returns a bool through done. The caller supplies title and
 * body as finished strings, whereas the button texts are looked up once the dialog has a parent
 * that can provide localizations. The two buttons are therefore blank after construction and get
 * their texts in changeEvent.
 */
#include "browser_page_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/localized.h"
#include "ui/kit/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

BrowserPageConfirmDialog::BrowserPageConfirmDialog(const QString& title, const QString& body, QWidget* parent)
    : ModalDialog(parent)
    , m_cancel(new QPushButton)
    , m_open(new QPushButton)
{
    setObjectName(QStringLiteral("local-browser-page-dialog"));
    setSurfaceWidth(320, 480);
    // The heading and the body are set once and not kept as members, so a later language change
    // reaches just the buttons.
    auto* heading = new ThemedLabel(title);
    heading->setFontSpec(20, QFont::Bold);
    heading->setWordWrap(true);
    auto* text = ThemedLabel::wrapped(body, &AppColorPalette::textSecondary);
    setButtonVariant(m_cancel, ButtonVariant::text);
    setButtonVariant(m_open, ButtonVariant::filled);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_open, &QPushButton::clicked, this, [this] { done(true); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_open);
    contentLayout()->addWidget(heading);
    contentLayout()->addWidget(text);
    contentLayout()->addSpacing(4);
    contentLayout()->addLayout(buttons);
}

void BrowserPageConfirmDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        // No localizations may be found yet, for instance under a parent outside the window; the
        // buttons then stay as they are until the next such event.
        if (const l10n::AppLocalizations* texts = findLocalizations(this)) {
            m_cancel->setText(texts->corvane_action_cancel());
            m_open->setText(texts->local_action_open());
            setAutomationId(m_cancel, QStringLiteral("local-browser-page-cancel"));
            setAutomationId(m_open, QStringLiteral("local-browser-page-open"));
        }
    }
    // The base class gets every event, including those handled above.
    ModalDialog::changeEvent(event);
}

} // namespace corvane::ui

#include "moc_browser_page_confirm_dialog.cpp"
