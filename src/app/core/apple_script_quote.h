#pragma once

#include <QString>

namespace corvane::core {

// The text as an AppleScript string literal: in double quotes, with every
// backslash and double quote escaped. Every value put into an AppleScript
// statement goes through it.
QString appleScriptQuote(const QString& text);

} // namespace corvane::core
