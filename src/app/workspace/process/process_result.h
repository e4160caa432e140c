#pragma once

#include <QString>

namespace corvane::workspace {

// A child process that ran to its end, with its output read as text.
struct ProcessResult {
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

} // namespace corvane::workspace
