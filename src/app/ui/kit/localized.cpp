#include "localized.h"

#include "l10n/localization_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace corvane::ui {

const l10n::AppLocalizations* findLocalizations(const QObject* context)
{
    for (const QObject* object = context; object; object = object->parent()) {
        if (const auto* scope = qobject_cast<const l10n::LocalizationScope*>(object))
            return &scope->localizations();
        if (const auto* scope = object->findChild<l10n::LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return &scope->localizations();
    }
    return nullptr;
}

void announceLanguageChange(QWidget* root)
{
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(root, &event);
    const QList<QWidget*> views = root->findChildren<QWidget*>();
    for (QWidget* view : views) {
        QEvent childEvent(QEvent::LanguageChange);
        QCoreApplication::sendEvent(view, &childEvent);
    }
}

} // namespace corvane::ui
