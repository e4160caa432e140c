/*
 * Resolves the message table that applies to an object by searching up its parent chain, and
 * pushes a language change down a widget tree.
 */
#include "localized.h"

#include "l10n/localization_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace corvane::ui {

const l10n::AppLocalizations* findLocalizations(const QObject* context)
{
    for (const QObject* object = context; object; object = object->parent()) {
        if (const auto* scope = qobject_cast<const l10n::LocalizationScope*>(object))
            return &scope->localizations();
        // The scope need not be an ancestor: a direct child of the object or of one of its
        // ancestors counts too, and the nearest level wins.
        if (const auto* scope = object->findChild<l10n::LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return &scope->localizations();
    }
    return nullptr;
}

void announceLanguageChange(QWidget* root)
{
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(root, &event);
    // A view may rebuild (and delete) others as it retranslates.
    QList<QPointer<QWidget>> views;
    // The list is a snapshot, so a view created by a handler during the loop gets no event from
    // it.
    for (QWidget* view : root->findChildren<QWidget*>())
        views.append(view);
    for (const QPointer<QWidget>& view : std::as_const(views)) {
        if (!view)
            continue;
        QEvent childEvent(QEvent::LanguageChange);
        QCoreApplication::sendEvent(view, &childEvent);
    }
}

} // namespace corvane::ui
