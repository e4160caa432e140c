/*
 * Walks a layout's items and shows their widgets, descending into nested layouts.
 */
#include "show_layout_items.h"

#include <QLayout>
#include <QWidget>

namespace corvane::ui {

void showLayoutItems(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Spacers have neither widget nor layout and are skipped.
        if (QWidget* view = item->widget())
            view->show();
        else if (QLayout* inner = item->layout())
            showLayoutItems(inner);
    }
}

} // namespace corvane::ui
