#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

namespace corvane::core {

// Handler of errors that escape a detached asynchronous operation. The
// default logs them; crash reporting puts its own in front while enabled.
using UncaughtErrorHandler = std::function<void(std::exception_ptr error, const QString& stackTrace)>;

UncaughtErrorHandler uncaughtErrorHandler();
// Returns the handler it replaced.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);

// Runs a task that nobody awaits. An error escaping it goes to the uncaught
// error handler instead of being lost.
void spawnDetached(QCoro::Task<> task);

} // namespace corvane::core
