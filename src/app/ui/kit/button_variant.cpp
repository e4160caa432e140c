/*
 * Marks the button with its variant's name for style sheet selectors; unpolish and polish make the
 * style evaluate them again after the property changed.
 */
#include "button_variant.h"

#include <QPushButton>
#include <QStyle>

namespace corvane::ui {

void setButtonVariant(QPushButton* button, ButtonVariant variant)
{
    // Indexed by the enum's value, so the order must match ButtonVariant.
    static const char* const names[] = { "filled", "outlined", "text" };
    button->setProperty("variant", QString::fromLatin1(names[static_cast<int>(variant)]));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(variant == ButtonVariant::text);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace corvane::ui
