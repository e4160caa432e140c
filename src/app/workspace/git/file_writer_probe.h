#pragma once

#include <QString>

namespace corvane::workspace {

// Whether a process still holds a file open for writing: a file replaced
// then would take the rest of that writer's bytes with it (they go to the
// old file, which no name leads to any more), and one read then may be half
// written. Only the processes whose open files the system shows the user are
// seen (on Linux: the user's own, in /proc), which are the ones that write
// the user's files.
class FileWriterProbe final {
public:
    // The file the path names (through its links) is open for writing in a
    // process; false for a file that does not exist.
    static bool heldOpenForWriting(const QString& path);
};

} // namespace corvane::workspace
