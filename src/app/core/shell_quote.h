#pragma once

#include <QString>

namespace corvane::core {

// The text as one word of a shell command line, in single quotes.
QString shellQuote(const QString& text);

} // namespace corvane::core
