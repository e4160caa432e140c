#include "sentry_bootstrap.h"

#include "app_exception.h"
#include "app_platform.h"
#include "app_version_info.h"
#include "async.h"
#include "build_settings.h"
#include "crash_report_client.h"
#include "stack_trace.h"

#include "platform/plugins/crash_reporting_bridge.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QThread>
#include <QtGlobal>

#include <memory>
#include <typeinfo>

namespace corvane::core {

namespace {

struct SentryState {
    std::unique_ptr<CrashReportClient> client;
    bool handlersInstalled = false;
    QtMessageHandler previousMessageHandler = nullptr;
    UncaughtErrorHandler previousUncaughtHandler;
    // Set while the handler before ours runs for an error that was sent
    // already: what it logs is not sent a second time.
    bool forwardingReportedError = false;
};

SentryState& sentryState()
{
    static SentryState s;
    return s;
}

QString errorTypeOf(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("Error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLatin1(typeid(e).name());
    } catch (...) {
        return QStringLiteral("UnknownError");
    }
}

void send(const QString& type, const QString& value, const QString& message, const QString& stackTrace)
{
    if (!sentryState().client)
        return;
    try {
        sentryState().client->capture({ type, value, stackTrace, message });
    } catch (...) {
        // Crash reporting never fails towards its caller.
    }
}

// The client and its network manager live on the main thread: a report made
// on another thread goes there through the event loop.
void sendFromAnyThread(const QString& type, const QString& value, const QString& stackTrace)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread()) {
        send(type, value, {}, stackTrace);
        return;
    }
    QMetaObject::invokeMethod(
        application, [type, value, stackTrace] { send(type, value, {}, stackTrace); }, Qt::QueuedConnection);
}

// Framework errors: Qt's critical and fatal messages, from whatever thread
// wrote them (Qt's own workers, the keychain library's). The app's own log
// records go through Qt's logging too; they are reported by QbLogger itself.
// A message written while one is being handled on the same thread (by the
// report itself, or by the handler before ours) is not reported again.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static thread_local bool handling = false;
    if (handling) {
        if (sentryState().previousMessageHandler)
            sentryState().previousMessageHandler(type, context, message);
        return;
    }
    const QScopedValueRollback guard(handling, true);
    const bool ownLogRecord = context.category && qstrcmp(context.category, "LocalClient") == 0;
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !ownLogRecord)
        sendFromAnyThread(QStringLiteral("QtFrameworkError"), message, currentStackTrace());
    if (sentryState().previousMessageHandler)
        sentryState().previousMessageHandler(type, context, message);
}

} // namespace

bool SentryBootstrap::enabled()
{
    return !BuildSettings::isUnset(BuildSettings::current().crashReportingDsn());
}

QCoro::Task<> SentryBootstrap::run(std::function<QCoro::Task<>()> body)
{
    if (enabled()) {
        start();
        installGlobalErrorHandlers();
    }
    co_await body();
}

void SentryBootstrap::start()
{
    const auto dsn = CrashReportClient::parseDsn(BuildSettings::current().crashReportingDsn());
    if (!dsn || sentryState().client)
        return;
    sentryState().client
        = std::make_unique<CrashReportClient>(*dsn, QStringLiteral("corvane-app@") + AppVersionInfo::versionLabel());
    // Fatal signals are caught by the native half; a crash of the previous
    // run is reported now.
    if (platform::CrashReportingBridge* bridge = AppPlatform::plugins().crashReportingBridge) {
        if (const auto signalNumber = bridge->takePreviousCrashSignal()) {
            send(QStringLiteral("NativeCrash"),
                QStringLiteral("The previous run ended with signal %1").arg(*signalNumber), {}, {});
        }
        bridge->start();
    }
}

void SentryBootstrap::installGlobalErrorHandlers()
{
    SentryState& s = sentryState();
    if (s.handlersInstalled)
        return;
    s.handlersInstalled = true;
    s.previousMessageHandler = qInstallMessageHandler(onQtMessage);
    s.previousUncaughtHandler = setUncaughtErrorHandler([](std::exception_ptr error, const QString& stackTrace) {
        send(errorTypeOf(error), describeException(error), {}, stackTrace);
        if (sentryState().previousUncaughtHandler) {
            // The handler before ours logs the error; it is reported already.
            const QScopedValueRollback forwarding(sentryState().forwardingReportedError, true);
            sentryState().previousUncaughtHandler(error, stackTrace);
        }
        // Reported: the error counts as handled.
    });
}

void SentryBootstrap::captureException(std::exception_ptr error, const QString& message, const QString& stackTrace)
{
    if (!enabled() || sentryState().forwardingReportedError)
        return;
    send(errorTypeOf(error), describeException(error), message, stackTrace);
}

void SentryBootstrap::resetForTesting()
{
    SentryState& s = sentryState();
    if (s.handlersInstalled) {
        qInstallMessageHandler(s.previousMessageHandler);
        setUncaughtErrorHandler(s.previousUncaughtHandler);
    }
    s = SentryState {};
}

} // namespace corvane::core
