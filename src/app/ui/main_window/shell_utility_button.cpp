/*
 * Dresses a push button with an outline and a help icon that follows the theme. The icon is made
 * with a fixed color, so it is built again whenever the palette or the parent changes.
 */
#include "shell_utility_button.h"

#include "downloads_toolbar_button.h"

#include "ui/kit/button_variant.h"
#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QEvent>

namespace corvane::ui {

ShellUtilityButton::ShellUtilityButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent)
{
    setButtonVariant(this, ButtonVariant::outlined);
    // Takes the height from the downloads button, so the two stay equal in the header's row.
    setFixedHeight(DownloadsToolbarButton::buttonSize);
    setCursor(Qt::PointingHandCursor);
    applyIcon();
}

void ShellUtilityButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyIcon();
    QPushButton::changeEvent(event);
}

void ShellUtilityButton::applyIcon()
{
    setIcon(IconFont::icon(QStringLiteral("help_outline"), AppColors::of(this).textPrimary, 18));
}

} // namespace corvane::ui

#include "moc_shell_utility_button.cpp"
