/*
 * Runs each detached task inside a wrapper coroutine that catches whatever escapes it and passes
 * it to one replaceable, process-wide handler.
 */
#include "async.h"

#include "qb_logger.h"
#include "stack_trace.h"

namespace corvane::core {

namespace {

UncaughtErrorHandler& handler()
{
    static UncaughtErrorHandler current = [](std::exception_ptr error, const QString& stackTrace) {
        QbLogger::error(QStringLiteral("[main] Uncaught asynchronous error"), std::move(error), stackTrace);
    };
    return current;
}

QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // Calls a copy, so a handler that replaces itself while running stays intact. An empty
        // handler drops the error.
        if (const UncaughtErrorHandler current = handler())
            current(std::current_exception(), currentStackTrace());
    }
}

} // namespace

UncaughtErrorHandler uncaughtErrorHandler()
{
    return handler();
}

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler replacement)
{
    // The moved-from function holds an unspecified value until the next line assigns the
    // replacement.
    UncaughtErrorHandler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

void spawnDetached(QCoro::Task<> task)
{
    // The wrapper coroutine starts at once and keeps itself alive until the
    // wrapped task completes.
    [[maybe_unused]] auto running = guarded(std::move(task));
}

} // namespace corvane::core
