/*
 * Redacts the message of each info or error call and hands it on as one record to write(), which
 * gives it to the test sink, if one is set, and to the console when CORVANE_LOG_TO_CONSOLE is
 * defined. An error that carries an exception is then also passed to crash capture.
 */
#include "qb_logger.h"

#include "app_exception.h"
#include "log_redaction.h"
#include "sentry_bootstrap.h"

#include <QLoggingCategory>

namespace corvane::core {

namespace {

#ifdef CORVANE_LOG_TO_CONSOLE
Q_LOGGING_CATEGORY(localClient, "LocalClient")
#endif

bool g_initialized = false;

QbLogger::Sink& testSink()
{
    // Built on first use, so it does not depend on the initialization order of statics in other
    // source files.
    static QbLogger::Sink sink;
    return sink;
}

} // namespace

void QbLogger::initialize()
{
    if (g_initialized)
        return;
    // Every level is recorded; where a record goes is decided in write().
    g_initialized = true;
}

void QbLogger::ensureInitialized()
{
    if (!g_initialized)
        initialize();
}

void QbLogger::info(const QString& message)
{
    ensureInitialized();
    write({ Level::info, redactSecrets(message), {}, {} });
}

void QbLogger::error(const QString& message, std::exception_ptr error, const QString& stackTrace)
{
    ensureInitialized();
    const QString safeMessage = redactSecrets(message);
    write({ Level::error, safeMessage, redactSecrets(describeException(error)), stackTrace });
    if (error)
        SentryBootstrap::captureException(error, safeMessage, stackTrace);
}

void QbLogger::setSinkForTesting(Sink sink)
{
    testSink() = std::move(sink);
}

void QbLogger::write(const Record& record)
{
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (testSink())
        testSink()(record);
#ifdef CORVANE_LOG_TO_CONSOLE
    if (record.level == Level::info) {
        // noquote() prints the text without added quotes and escapes.
        qCInfo(localClient).noquote() << record.message;
    } else if (record.errorText.isEmpty()) {
        qCCritical(localClient).noquote() << record.message;
    } else {
        qCCritical(localClient).noquote() << record.message << "-" << record.errorText;
    }
#endif
}

} // namespace corvane::core
