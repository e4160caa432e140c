/*
 * Wraps a child widget without margins over a fill in the theme's background colour, and supplies
 * matching text colours looked up from a given widget.
 */
#include "local_client_shell_background.h"

#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

LocalClientShellBackground::LocalClientShellBackground(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the child to the layout makes this widget its parent, so it is deleted together with
    // the shell.
    layout->addWidget(child);
}

QColor LocalClientShellBackground::decoration(const QWidget* context)
{
    // Looked up on each call, so every repaint picks up the current theme.
    return AppColors::of(context).background;
}

void LocalClientShellBackground::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), decoration(this));
}

QColor localClientShellHeadingColor(const QWidget* context)
{
    return AppColors::of(context).textPrimary;
}

QColor localClientShellMutedColor(const QWidget* context)
{
    return AppColors::of(context).textSecondary;
}

} // namespace corvane::ui

#include "moc_local_client_shell_background.cpp"
