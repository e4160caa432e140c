/*
 * Builds an AppleScript literal by escaping first and quoting last.
 */
#include "apple_script_quote.h"

namespace corvane::core {

QString appleScriptQuote(const QString& text)
{
    QString escaped = text;
    // Backslashes go first; otherwise those added before quotes would be doubled.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace corvane::core
