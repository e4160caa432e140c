/*
 * Runs one child process per call without blocking the event loop and hands back its exit code and
 * standard output. The program is resolved first, then started, then awaited through
 * ProcessEndSignal under a time limit. No program found, a failed start, a crash and a timeout all
 * give an empty result.
 */
#include "qprocess_child_process_runner.h"

#include "process_end_signal.h"

#include <QCoroSignal>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace corvane::workspace {

namespace {

// False when the time limit passed first.
QCoro::Task<bool> ended(QProcess& process, std::chrono::milliseconds timeLimit)
{
    ProcessEndSignal end(process);
    // A start can fail before the wait begins; its signal has then already passed, and waiting for
    // it would last the whole time limit.
    if (process.state() == QProcess::NotRunning)
        co_return true;
    co_return (co_await qCoro(&end, &ProcessEndSignal::ended, timeLimit)).has_value();
}

} // namespace

QProcessChildProcessRunner::QProcessChildProcessRunner()
    : QProcessChildProcessRunner(QProcessEnvironment::systemEnvironment())
{
}

QProcessChildProcessRunner::QProcessChildProcessRunner(QProcessEnvironment environment)
    : m_environment(std::move(environment))
{
}

QString QProcessChildProcessRunner::resolveProgram(const QString& program) const
{
    if (program.contains(QLatin1Char('/')))
        return program;
    const QStringList path
        = m_environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(program, path);
}

QCoro::Task<std::optional<ChildProcessResult>> QProcessChildProcessRunner::run(
    QString program, QStringList arguments, std::chrono::milliseconds timeLimit)
{
    const QString resolved = resolveProgram(program);
    if (resolved.isEmpty())
        co_return std::nullopt;

    QProcess process;
    process.setProcessEnvironment(m_environment);
    // A child that reads its input gets end of file at once instead of waiting for someone to
    // type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(resolved, arguments, QIODevice::ReadOnly);
    if (!co_await ended(process, timeLimit)) {
        process.kill();
        // Gives the killed child time to be reaped here, since the destructor of a QProcess that
        // is still running blocks the thread.
        co_await ended(process, std::chrono::seconds(5));
        co_return std::nullopt;
    }
    if (process.error() == QProcess::FailedToStart)
        co_return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit)
        co_return std::nullopt;
    // A non-zero exit code is still a result; the caller has to look at it.
    co_return ChildProcessResult { process.exitCode(), process.readAllStandardOutput() };
}

} // namespace corvane::workspace
