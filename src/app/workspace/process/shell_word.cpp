/*
 * Turns paths and durations into text for generated scripts.
 */
#include "shell_word.h"

#include "core/shell_quote.h"

namespace corvane::workspace {

QString shellWord(const QString& path)
{
    // The loop below would pass an empty path through unquoted, and the shell would then see no
    // word at all.
    if (path.isEmpty())
        return core::shellQuote(path);
    for (const QChar c : path) {
        const bool literal = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || QStringLiteral("/._-+:,@%").contains(c);
        if (!literal)
            return core::shellQuote(path);
    }
    return path;
}

QString shellSeconds(std::chrono::milliseconds duration)
{
    // 1500 ms gives "1.500", with a point in every locale.
    return QString::number(static_cast<double>(duration.count()) / 1000.0, 'f', 3);
}

} // namespace corvane::workspace
