/*
 * Runs child programs through QProcess and turns the way they end into a ProcessRun, with
 * coroutines so that the event loop keeps running meanwhile. runChildProcess drives the whole
 * path: prepare, start, feed the input, hand the process to the callback, wait, then kill or
 * collect. tryRunProgram wraps it and folds a failed start and a timeout into an empty result;
 * probeProgram goes one step further and drops runs that did not succeed. The output is read after
 * the end, so a caller gets it in one piece.
 */
#include "child_process.h"

#include "child_git_configuration.h"
#include "process_output.h"
#include "process_start_error.h"
#include "process_tree.h"

#include "core/signal_wait.h"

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
    QProcessEnvironment environment = context.environment();
    ChildGitConfiguration::appendTo(environment, ChildGitConfiguration::current());
    process.setProcessEnvironment(environment);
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
    // The start may already have succeeded or failed when this call returns. That is why the state
    // is checked before waiting: a signal emitted earlier does not come again.
    process.start(program, arguments);
    // (QProcess's own started() wait misses the failure.)
    if (process.state() == QProcess::Starting)
        co_await core::waitForEitherSignal(&process, &QProcess::started, &QProcess::errorOccurred, std::nullopt);
    // A short program may have ended by now, which is no failure to start.
    const bool failed = process.error() == QProcess::FailedToStart;
    co_return !failed && process.state() != QProcess::Starting;
}

QCoro::Task<bool> awaitProcessEnd(QProcess& process, std::optional<std::chrono::milliseconds> limit)
{
    // An ended process has already emitted finished(); without this check, a wait without a limit
    // would never return.
    if (process.state() == QProcess::NotRunning)
        co_return true;
    const bool ended = co_await core::waitForSignal(&process, &QProcess::finished, limit);
    // The state is asked again because the process may end just as the limit passes; that still
    // counts as ended.
    co_return ended || process.state() == QProcess::NotRunning;
}

int exitCodeOf(const QProcess& process)
{
    // After a signal, QProcess reports the signal number as the exit code.
    return process.exitStatus() == QProcess::CrashExit ? 128 + process.exitCode() : process.exitCode();
}

QCoro::Task<ProcessRun> runChildProcess(ProcessContext context, QString program, QStringList arguments,
    std::optional<std::chrono::milliseconds> limit, std::optional<QByteArray> standardInput,
    std::optional<std::chrono::milliseconds> terminationGrace, ProcessCallback onProcess)
{
    // The handle lives in the coroutine's frame, so each way out, the exception below included,
    // schedules the deletion.
    const ChildProcessHandle process = createChildProcess(context);
    if (standardInput)
        process->setStandardInputFile(QString()); // a pipe again
    const bool started = co_await startChildProcess(*process, program, arguments);
    if (!started)
        throw ProcessStartError(program, process->errorString());
    if (standardInput) {
        // The bytes are buffered and go out through the event loop; the channel closes once they
        // are written, and the program then sees the end of its input.
        process->write(*standardInput);
        process->closeWriteChannel();
    }
    if (onProcess)
        onProcess(process.get());

    ProcessRun run;
    const bool ended = co_await awaitProcessEnd(*process, limit);
    if (!ended) {
        // A run past its limit keeps exitCode -1 and empty outputs: what the program printed until
        // then is not handed on.
        run.timedOut = true;
        if (terminationGrace) {
            killProcessTree(process.get(), *terminationGrace);
            // The wait spans the grace and the reap limit: a grace of 2 s allows up to 7 s.
            co_await awaitProcessEnd(*process, *terminationGrace + reapLimit);
        } else {
            killProcessGroup(*process, SIGKILL);
            co_await awaitProcessEnd(*process, reapLimit);
        }
        co_return run;
    }
    // For a child ended by SIGKILL (9), crashed is true and exitCode is 137.
    run.crashed = process->exitStatus() == QProcess::CrashExit;
    run.exitCode = exitCodeOf(*process);
    run.standardOutput = process->readAllStandardOutput();
    run.standardError = process->readAllStandardError();
    co_return run;
}

QCoro::Task<std::optional<ProcessRun>> tryRunProgram(ProcessContext context, QString program, QStringList arguments,
    std::optional<std::chrono::milliseconds> limit, ProcessCallback onProcess)
{
    // A program with a slash is taken as it stands; an empty result of the search means not found.
    const QString executable = program.contains(QLatin1Char('/')) ? program : context.findOnSearchPath(program);
    if (executable.isEmpty())
        co_return std::nullopt;
    std::optional<ProcessRun> run;
    try {
        run = co_await runChildProcess(std::move(context), executable, std::move(arguments), limit, std::nullopt,
            std::nullopt, std::move(onProcess));
    } catch (const ProcessStartError&) {
        co_return std::nullopt;
    }
    if (run->timedOut)
        co_return std::nullopt;
    co_return run;
}

QCoro::Task<std::optional<QString>> probeProgram(ProcessContext context, QString program, QStringList arguments)
{
    // Read before the call below, which moves the context away.
    const std::chrono::milliseconds limit = context.probeLimit();
    const std::optional<ProcessRun> run = co_await tryRunProgram(std::move(context), program, arguments, limit);
    if (!run || !run->succeeded())
        co_return std::nullopt;
    co_return decodeOutputBytes(run->standardOutput);
}

} // namespace corvane::workspace
