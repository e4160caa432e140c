#pragma once

#include <QString>

#include <chrono>

namespace corvane::workspace {

// A path as one word of a generated script: unchanged when it holds only
// characters that the shell takes literally (so the system's own paths read
// as they stand), else single-quoted.
QString shellWord(const QString& path);

// A duration as the seconds that sleep and timeout take, fractions allowed
// ("0.250").
QString shellSeconds(std::chrono::milliseconds duration);

} // namespace corvane::workspace
