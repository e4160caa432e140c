/*
 * Turns optional probe output into a label that is never empty: "\nfoo" gives "Installiert", since
 * its first line is empty.
 */
#include "tool_probes.h"

namespace corvane::workspace {

QString versionLine(const std::optional<QString>& output)
{
    const QString line = output.value_or(QStringLiteral("Installiert")).section(QLatin1Char('\n'), 0, 0).trimmed();
    return line.isEmpty() ? QStringLiteral("Installiert") : line;
}

} // namespace corvane::workspace
