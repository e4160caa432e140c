/*
 * A close button that runs a callback given by its owner. Its texts are looked up through its
 * parents, so retranslate is tried at construction, on a new parent or language, and on each
 * showing, and does nothing while no localizations are found.
 */
#include "dialog_close_icon_button.h"

#include "l10n/app_localizations.h"
#include "ui/kit/localized.h"

#include <QEvent>

namespace corvane::ui {

DialogCloseIconButton::DialogCloseIconButton(std::function<void()> action, QWidget* parent)
    : IconButton(QStringLiteral("close"), 20, parent)
{
    setObjectName(QStringLiteral("local-dialog-close"));
    setColorRole(&AppColorPalette::textSecondary);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function would throw, so a button without an action ignores the
        // press.
        if (action)
            action();
    });
    retranslate();
}

void DialogCloseIconButton::changeEvent(QEvent* event)
{
    // ParentChange reaches this button when its own parent changes, not when a widget further up
    // is moved; showEvent covers that case.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    IconButton::changeEvent(event);
}

void DialogCloseIconButton::showEvent(QShowEvent* event)
{
    // Built before its dialog is in the window: its texts come with the
    // first showing.
    retranslate();
    IconButton::showEvent(event);
}

void DialogCloseIconButton::retranslate()
{
    if (const l10n::AppLocalizations* texts = findLocalizations(this)) {
        setToolTip(texts->corvane_action_close());
        setAccessibleName(texts->corvane_action_close());
    }
}

} // namespace corvane::ui

#include "moc_dialog_close_icon_button.cpp"
