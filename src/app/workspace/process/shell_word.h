#pragma once

#include <QString>

namespace corvane::workspace {

// A path as one word of a generated script: unchanged when it holds only
// characters that the shell takes literally (so the system's own paths read
// as they stand), else single-quoted.
QString shellWord(const QString& path);

} // namespace corvane::workspace
