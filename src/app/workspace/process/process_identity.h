#pragma once

#include <QStringList>

#include <optional>

namespace corvane::workspace {

// What tells a process apart from any later one that is given the same id:
// its start time, fixed for the process's whole life (an exec keeps it), in
// the system's own unit (Linux: clock ticks since boot; macOS: microseconds
// since the epoch). Only compared with a value read earlier on the same
// computer. None when there is no such process or it cannot be read.
std::optional<qint64> processStartTime(qint64 processId);

// The arguments a process was run with (its program first), as it shows
// them now; none when there is no such process or they cannot be read.
std::optional<QStringList> processArguments(qint64 processId);

} // namespace corvane::workspace
