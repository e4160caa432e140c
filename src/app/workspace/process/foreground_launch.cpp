#include "foreground_launch.h"

#include "child_process.h"

#include <QProcess>
#include <QSet>

#include <utility>

namespace corvane::workspace {

namespace {

// A launched program that stays in the foreground is never destroyed while
// it runs (destroying a QProcess kills it): it is released when it ends, and
// outlives the app when the app quits first.
void keepRunningInForeground(QProcess* process)
{
    static auto* const running = new QSet<QProcess*>();
    running->insert(process);
    QObject::connect(process, &QProcess::finished, process, [process] {
        running->remove(process);
        process->deleteLater();
    });
}

} // namespace

QCoro::Task<bool> launchInForeground(ProcessContext context, QString program, QStringList arguments,
    QString workingDirectory, std::chrono::milliseconds wait)
{
    ChildProcessHandle process = createChildProcess(context);
    // Nobody reads the output of a window's program while it runs.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!workingDirectory.isEmpty())
        process->setWorkingDirectory(workingDirectory);
    const bool started = co_await startChildProcess(*process, std::move(program), std::move(arguments));
    if (!started)
        co_return false;
    const bool ended = co_await awaitProcessEnd(*process, wait);
    if (ended)
        co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    keepRunningInForeground(process.release());
    co_return true;
}

} // namespace corvane::workspace
