#include "user_initials.h"

#include "ui/widgets/project_icons.h"

namespace corvane::ui {

QString initialsFromUser(const QString& text)
{
    // The same rule as a project's initials.
    return projectInitials(text, QString());
}

} // namespace corvane::ui
