#pragma once

#include "process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

namespace corvane::workspace {

// Starts a program that opens a window for the user (an editor, a terminal,
// a desktop app) as a child of prepareChildProcess(), its output to
// /dev/null, in the working folder (empty: the app's own). A program that
// ends within the wait answers with its exit code (0: started, such as a
// launcher that handed the window to a running instance); one that still
// runs after the wait has opened its window and counts as started. It then
// keeps running, also after the app quits. False when it cannot be started.
QCoro::Task<bool> launchInForeground(ProcessContext context, QString program, QStringList arguments,
    QString workingDirectory, std::chrono::milliseconds wait);

} // namespace corvane::workspace
