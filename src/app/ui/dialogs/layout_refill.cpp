/*
 * Empties and shows layouts, going down into nested ones.
 */
#include "layout_refill.h"

#include <QLayout>
#include <QWidget>

namespace corvane::ui {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        // Deleting an item leaves its widget alone, which deleteLater handles. An inner layout is
        // itself the item, so it must be emptied before this line.
        delete item;
    }
}

void showLayoutItems(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            widget->show();
        else if (QLayout* inner = item->layout())
            showLayoutItems(inner);
    }
}

} // namespace corvane::ui
