#pragma once

#include "process_callbacks.h"
#include "process_context.h"

#include <QByteArray>
#include <QCoroTask>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::workspace {

// How a child process that ran to its end (or past its limit) ended.
struct ProcessRun {
    bool timedOut = false;
    // Ended by a signal; exitCode then holds 128 + the signal number.
    bool crashed = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return !timedOut && !crashed && exitCode == 0; }
};

// Every child of the workspace runs like this: the context's environment
// with the app's Git configuration added (ChildGitConfiguration), no
// terminal input (standard input is /dev/null), and a session and process
// group of its own, so that stopping it reaches everything it started.
void prepareChildProcess(QProcess& process, const ProcessContext& context);

// A child process owned by a coroutine. It is deleted later, not at once: the
// coroutine resumes inside the process's own signals (started(),
// errorOccurred()) and may end there.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
using ChildProcessHandle = std::unique_ptr<QProcess, DeleteLater>;

// A new child process, prepared as above.
ChildProcessHandle createChildProcess(const ProcessContext& context);

// Starts the process and waits (without blocking) until it started; a short
// program may have ended again by the time this returns. False when it could
// not be started; the process's errorString() tells why.
QCoro::Task<bool> startChildProcess(QProcess& process, QString program, QStringList arguments);

// Waits for the end of a started process. False when the limit passed first.
QCoro::Task<bool> awaitProcessEnd(QProcess& process, std::optional<std::chrono::milliseconds> limit);

// The exit code of an ended process; 128 + signal number after a signal, as a
// shell reports it.
int exitCodeOf(const QProcess& process);

// Runs a program to its end, at most for the limit. A process that runs past
// its limit is killed together with its process group: at once, or, with a
// termination grace, first asked to end (SIGTERM) and killed when the grace
// has passed. Raises ProcessStartError when the program cannot be started.
// With standard input, the bytes are written to the program's input, which
// is then closed (in place of /dev/null): the way secrets reach a child,
// never its arguments. onProcess receives the process once it runs, for a
// caller that may have to stop it earlier (CancellableChild).
QCoro::Task<ProcessRun> runChildProcess(ProcessContext context, QString program, QStringList arguments,
    std::optional<std::chrono::milliseconds> limit, std::optional<QByteArray> standardInput = std::nullopt,
    std::optional<std::chrono::milliseconds> terminationGrace = std::nullopt, ProcessCallback onProcess = {});

// Runs a program to its end, at most for the limit (none: no limit), like
// runChildProcess. A name without "/" is looked up on the context's search
// path. None when the program is not found, cannot be started or runs past
// its limit; never raises for those.
QCoro::Task<std::optional<ProcessRun>> tryRunProgram(ProcessContext context, QString program, QStringList arguments,
    std::optional<std::chrono::milliseconds> limit, ProcessCallback onProcess = {});

// A probe: runs the program like tryRunProgram within the context's probe
// limit. Its standard output (decoded) when it ran and ended with 0; none
// when it is missing, cannot be started, runs too long or fails.
QCoro::Task<std::optional<QString>> probeProgram(ProcessContext context, QString program, QStringList arguments);

} // namespace corvane::workspace
