/*
 * Captures at most 64 frames and drops its own, so up to 63 lines come back, numbered from #0; the
 * text is empty when the symbols cannot be had.
 */
#include "stack_trace.h"

#include <QStringList>

#include <cstdlib>
#include <execinfo.h>

namespace corvane::core {

QString currentStackTrace()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
        lines.append(QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i])));
    // The strings live in the same block as the array, so this one call frees both.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace corvane::core
