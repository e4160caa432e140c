/*
 * Forwards a process's finished signal and, of its errors, only a failed start, because QProcess
 * emits no finished for that one.
 */
#include "process_end_signal.h"

namespace corvane::workspace {

ProcessEndSignal::ProcessEndSignal(QProcess& process)
{
    connect(&process, &QProcess::finished, this, &ProcessEndSignal::ended);
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Q_EMIT ended();
    });
}

} // namespace corvane::workspace
