/*
 * Runs a program as a child process without blocking the caller's event loop, and yields its exit
 * code or nothing. The class only holds the environment and the time limit; the free coroutine
 * looks the program up, starts it, waits and judges how it ended.
 */
#include "command_runner.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace corvane::support {

namespace {

// Every value is a parameter, so nothing dangles while the child runs.
QCoro::Task<std::optional<int>> run(
    QProcessEnvironment environment, std::chrono::milliseconds timeout, QString program, QStringList arguments)
{
    const QString executable = QStandardPaths::findExecutable(
        program, environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    if (executable.isEmpty())
        co_return std::nullopt;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(executable);
    process.setArguments(arguments);
    // A child that reads its input gets end of file at once instead of waiting for it until the
    // time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!co_await qCoro(process).start())
        co_return std::nullopt;
    if (!co_await qCoro(process).waitForFinished(timeout)) {
        process.kill();
        // Waits for the killed child to be gone, because the QProcess destructor would otherwise
        // block the thread until it is.
        co_await qCoro(process).waitForFinished(std::chrono::seconds(5));
        co_return std::nullopt;
    }
    // A crash leaves no meaningful exit code. A non-zero code from a normal exit is still returned
    // as a value.
    if (process.exitStatus() != QProcess::NormalExit)
        co_return std::nullopt;
    co_return process.exitCode();
}

} // namespace

CommandRunner::CommandRunner(QProcessEnvironment environment, std::chrono::milliseconds timeout)
    : m_environment(std::move(environment))
    , m_timeout(timeout)
{
}

QCoro::Task<std::optional<int>> CommandRunner::exitCode(const QString& program, const QStringList& arguments) const
{
    // Not a coroutine itself: the members and both references are copied into run's parameters
    // before this returns, so the runner may go away while the task is pending.
    return run(m_environment, m_timeout, program, arguments);
}

} // namespace corvane::support
