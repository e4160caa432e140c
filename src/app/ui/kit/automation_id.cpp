/*
 * Stores the identifier as the widget's object name; the lookup checks the root itself first,
 * because findChild() searches only its descendants.
 */
#include "automation_id.h"

#include <QWidget>

namespace corvane::ui {

void setAutomationId(QWidget* widget, const QString& identifier)
{
    widget->setObjectName(identifier);
}

QWidget* findByAutomationId(QWidget* root, const QString& identifier)
{
    if (!root)
        return nullptr;
    if (root->objectName() == identifier)
        return root;
    return root->findChild<QWidget*>(identifier);
}

} // namespace corvane::ui
