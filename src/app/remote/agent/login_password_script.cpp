#include "login_password_script.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "workspace/process/child_process.h"
#include "workspace/process/process_output.h"
#include "workspace/process/process_start_error.h"

#include <QFileInfo>

namespace corvane::remote {

using core::QbLogger;

QCoro::Task<> LoginPasswordScript::apply(
    workspace::ProcessContext context, QString password, std::chrono::milliseconds limit)
{
    std::exception_ptr failure;
    try {
        // The password goes to the system's sudo only: a sudo found on the
        // search path could be any program of the user's.
        const QString sudo = context.path(QStringLiteral("/usr/bin/sudo"));
        if (!QFileInfo(sudo).isExecutable())
            throw workspace::ProcessStartError(sudo, QStringLiteral("not found"));
        const QStringList arguments { QStringLiteral("-n"), scriptPath };
        const workspace::ProcessRun run
            = co_await workspace::runChildProcess(context, sudo, arguments, limit, password.toUtf8());
        if (run.timedOut)
            throw core::AppException(QStringLiteral("the script did not end within %1 s").arg(limit.count() / 1000.0));
        QString errorText = workspace::decodeOutputBytes(run.standardError);
        // The script's own error output must not carry the password into
        // the log.
        if (!password.isEmpty())
            errorText.replace(password, QStringLiteral("<redacted>"));
        if (run.exitCode != 0)
            QbLogger::error(QStringLiteral("[WorkspaceAgent] apply-login-password failed rc=%1 stderr=%2")
                                .arg(run.exitCode)
                                .arg(errorText));
        else
            QbLogger::info(QStringLiteral("[WorkspaceAgent] apply-login-password ok"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        QbLogger::error(
            QStringLiteral("[WorkspaceAgent] apply-login-password error"), failure, core::currentStackTrace());
}

} // namespace corvane::remote
