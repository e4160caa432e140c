/*
 * Takes items off the front until none is left. takeAt() hands over ownership, so the item is
 * deleted here; that does not delete its widget, which is scheduled separately.
 */
#include "clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace corvane::ui {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* view = item->widget()) {
            view->hide();
            view->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace corvane::ui
