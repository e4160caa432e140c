/*
 * Draws a line across a widget's bottom edge.
 */
#include "row_divider.h"

#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QWidget>

namespace corvane::ui {

void paintRowDivider(QWidget& row)
{
    QPainter painter(&row);
    painter.setPen(QPen(AppColors::of(&row).border, 1));
    // The half pixel centres the pen on the last pixel row: height 40 gives y 39.5.
    painter.drawLine(QPointF(0, row.height() - 0.5), QPointF(row.width(), row.height() - 0.5));
}

} // namespace corvane::ui
