/*
 * Single-quotes text for a POSIX shell; each inner quote closes, escapes and reopens: it's becomes
 * 'it'\''s'.
 */
#include "shell_quote.h"

namespace corvane::core {

QString shellQuote(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace corvane::core
