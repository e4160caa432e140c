#pragma once

#include "process_callbacks.h"
#include "process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::workspace {

// Runs a program as a child of prepareChildProcess() and hands every line of
// its standard output and standard error to the line callback as it arrives
// (the two streams are not ordered against each other), empty lines too;
// every line is delivered before the exit code returns, a last line without
// line end included. beforeStart may adjust the process (mark it) before it
// starts; the process callback gets the started process before the first
// line. No time limit. Raises ProcessStartError when the program cannot be
// started.
QCoro::Task<int> runStreamingProcess(ProcessContext context, QString program, QStringList arguments,
    LineCallback onLine, ProcessCallback onProcess, std::function<void(QProcess&)> beforeStart = {});

} // namespace corvane::workspace
