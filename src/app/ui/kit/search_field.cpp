/*
 * Creates a line edit set up for filtering, without a parent, so the caller has to place or own
 * it.
 */
#include "search_field.h"

#include "icon_font.h"
#include "ui/theme/app_colors.h"

#include <QLineEdit>

namespace corvane::ui {

QLineEdit* makeSearchField()
{
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("local-search-field"));
    field->setClearButtonEnabled(false);
    field->setMinimumHeight(40);
    // With no parent yet, the colour comes from the current palette.
    field->addAction(
        IconFont::icon(QStringLiteral("search"), AppColors::current().textSecondary, 18), QLineEdit::LeadingPosition);
    return field;
}

} // namespace corvane::ui
