#include "automation_id.h"

#include <QAbstractButton>
#include <QWidget>

namespace corvane::ui {

void setAutomationId(QWidget* widget, const QString& identifier)
{
    widget->setObjectName(identifier);
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
        widget->setAccessibleDescription(button->text());
    widget->setAccessibleName(identifier);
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
