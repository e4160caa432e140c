#include "child_process.h"

#include "process_start_error.h"
#include "process_tree.h"

#include <QCoroProcess>

#include <csignal>
#include <unistd.h>

namespace corvane::workspace {

namespace {

// After a kill, the end comes at once; this only bounds a wait that should
// never be needed.
constexpr std::chrono::milliseconds reapLimit = std::chrono::seconds(5);

} // namespace

void prepareChildProcess(QProcess& process, const ProcessContext& context)
{
    process.setProcessEnvironment(context.environment());
    process.setStandardInputFile(QProcess::nullDevice());
    // A new session: the child leads its own process group and has no
    // controlling terminal, so nothing it starts can wait for terminal input.
    process.setChildProcessModifier([] { ::setsid(); });
}

ChildProcessHandle createChildProcess(const ProcessContext& context)
{
    ChildProcessHandle process(new QProcess);
    prepareChildProcess(*process, context);
    return process;
}

QCoro::Task<bool> startChildProcess(QProcess& process, QString program, QStringList arguments)
{
    process.start(program, arguments);
    if (process.state() == QProcess::Starting)
        co_return co_await qCoro(process).waitForStarted(-1);
    co_return process.state() == QProcess::Running;
}

QCoro::Task<bool> awaitProcessEnd(QProcess& process, std::optional<std::chrono::milliseconds> limit)
{
    if (process.state() == QProcess::NotRunning)
        co_return true;
    const bool ended = co_await qCoro(process).waitForFinished(limit ? static_cast<int>(limit->count()) : -1);
    co_return ended || process.state() == QProcess::NotRunning;
}

int exitCodeOf(const QProcess& process)
{
    // After a signal, QProcess reports the signal number as the exit code.
    return process.exitStatus() == QProcess::CrashExit ? 128 + process.exitCode() : process.exitCode();
}

QCoro::Task<ProcessRun> runChildProcess(
    ProcessContext context, QString program, QStringList arguments, std::optional<std::chrono::milliseconds> limit)
{
    const ChildProcessHandle process = createChildProcess(context);
    if (!co_await startChildProcess(*process, program, arguments))
        throw ProcessStartError(program, process->errorString());

    ProcessRun run;
    if (!co_await awaitProcessEnd(*process, limit)) {
        run.timedOut = true;
        killProcessGroup(*process, SIGKILL);
        co_await awaitProcessEnd(*process, reapLimit);
        co_return run;
    }
    run.crashed = process->exitStatus() == QProcess::CrashExit;
    run.exitCode = exitCodeOf(*process);
    run.standardOutput = process->readAllStandardOutput();
    run.standardError = process->readAllStandardError();
    co_return run;
}

} // namespace corvane::workspace
