#include "user_initials.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane::ui {

QString initialsFromUser(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("CV");
    if (parts.size() == 1)
        return parts.first().left(2).toUpper();
    return (parts.at(0).left(1) + parts.at(1).left(1)).toUpper();
}

} // namespace corvane::ui
