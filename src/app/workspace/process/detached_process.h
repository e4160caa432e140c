#pragma once

#include "process_context.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// Where a detached child's output goes and where it runs.
struct DetachedProcessOptions {
    // Standard output and standard error are appended to this file; empty:
    // both go to /dev/null.
    QString outputFile;
    // Empty: the app's own working folder.
    QString workingDirectory;
};

// Starts a program that outlives the app (an installer, a server): the
// context's environment, /dev/null as standard input, a new session and
// process group apart from the app's, and no link back to the app (nobody
// waits for it or reads its output). Qt starts it through a short-lived
// intermediate process that leads that session and group, so the group's id
// (getpgid) is not the program's process id. Gives the process id. Raises
// ProcessStartError when the program cannot be started.
qint64 startDetachedProcess(const ProcessContext& context, const QString& program, const QStringList& arguments,
    const DetachedProcessOptions& options = {});

// The process group a process runs in; none when there is no such process.
// Read right after startDetachedProcess, it is the group that the program
// and everything it starts share (see endDetachedProcessGroup).
std::optional<qint64> processGroupOf(qint64 processId);

} // namespace corvane::workspace
