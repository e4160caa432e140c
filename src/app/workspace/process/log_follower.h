#pragma once

#include "output_line_splitter.h"
#include "process_callbacks.h"

#include <QFile>
#include <QTimer>

#include <chrono>

namespace corvane::workspace {

// Follows a log file that another process appends to and hands each new
// non-blank line, trimmed, to the callback while it grows. finish() reads the
// file to its end, a last line without line end included.
class LogFollower final {
public:
    LogFollower(const QString& path, LineCallback onLine, std::chrono::milliseconds interval);
    ~LogFollower();
    Q_DISABLE_COPY_MOVE(LogFollower)

    void finish();

private:
    void readAvailable();

    QFile m_file;
    OutputLineSplitter m_lines;
    QTimer m_timer;
};

} // namespace corvane::workspace
