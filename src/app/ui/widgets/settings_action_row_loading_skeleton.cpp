/*
 * Builds a motionless copy of a settings row from fixed-size boxes and puts it under one shared
 * sweep, so that a single animation lights all the boxes together.
 */
#include "settings_action_row_loading_skeleton.h"

#include "shimmer_box.h"
#include "shimmer_scope.h"

#include "ui/theme/app_colors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

SettingsActionRowLoadingSkeleton::SettingsActionRowLoadingSkeleton(QWidget* parent)
    : QWidget(parent)
{
    // The colour of shimmerBaseColor, read from the theme at each paint.
    const ShimmerBox::ColorRole base = &AppColorPalette::surfaceMuted;
    // Created without a parent: the scope's layout takes the row over, and this widget's layout
    // takes the scope.
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 8, 2, 8);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(new ShimmerBox(base, 22, 22));
    rowLayout->addSpacing(12);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(new ShimmerBox(base, 108, 13), 0, Qt::AlignLeft);
    lines->addSpacing(6);
    lines->addWidget(new ShimmerBox(base, 72, 11), 0, Qt::AlignLeft);
    // The stretch of 1 gives spare width to the text column, which keeps the trailing box at the
    // right edge.
    rowLayout->addLayout(lines, 1);
    rowLayout->addSpacing(12);
    rowLayout->addWidget(new ShimmerBox(base, 20, 20));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShimmerScope(row));
}

} // namespace corvane::ui

#include "moc_settings_action_row_loading_skeleton.cpp"
