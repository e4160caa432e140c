#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace corvane::core {

// Crash reporting around the whole app, on only when the build carries a
// crash-reporting DSN.
class SentryBootstrap final {
public:
    static bool enabled();

    // Runs the app body; while enabled, with the crash-reporting client
    // started and the global error handlers installed first.
    static QCoro::Task<> run(std::function<QCoro::Task<>()> body);

    // Sends the error with the stack trace; a non-empty message goes along
    // as the extra value "qb_hint". Does nothing while disabled; never fails.
    static void captureException(std::exception_ptr error, const QString& message, const QString& stackTrace);

    // Stops the client and puts the replaced handlers back (tests).
    static void resetForTesting();

private:
    static void start();
    static void installGlobalErrorHandlers();
};

} // namespace corvane::core
