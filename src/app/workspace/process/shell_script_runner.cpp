#include "shell_script_runner.h"

#include "child_process.h"
#include "output_line_splitter.h"
#include "process_start_error.h"

#include <QProcess>

#include <utility>

namespace corvane::workspace {

namespace {

// Ends a connection with its scope, so that no signal reaches the line
// splitters of an ended run.
struct ScopedConnection {
    QMetaObject::Connection connection;
    ~ScopedConnection() { release(); }
    void release() const { QObject::disconnect(connection); }
};

} // namespace

ShellScriptRunner::ShellScriptRunner(ProcessContext context, HomebrewShell homebrew)
    : m_context(std::move(context))
    , m_homebrew(std::move(homebrew))
{
}

QCoro::Task<int> ShellScriptRunner::runShellScript(QString script, LineCallback onLine, ProcessCallback onProcess) const
{
    const QString text = m_homebrew.environmentLine() + QStringLiteral("\n\n") + script;
    const QString bash = m_context.path(QStringLiteral("/bin/bash"));

    const ChildProcessHandle process = createChildProcess(m_context);

    const auto deliver = [onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    OutputLineSplitter standardOutput(deliver);
    OutputLineSplitter standardError(deliver);
    const ScopedConnection outputConnection { QObject::connect(process.get(), &QProcess::readyReadStandardOutput,
        process.get(), [&standardOutput, p = process.get()] { standardOutput.feed(p->readAllStandardOutput()); }) };
    const ScopedConnection errorConnection { QObject::connect(process.get(), &QProcess::readyReadStandardError,
        process.get(), [&standardError, p = process.get()] { standardError.feed(p->readAllStandardError()); }) };

    const QStringList arguments = { QStringLiteral("-c"), text };
    const bool started = co_await startChildProcess(*process, bash, arguments);
    if (!started)
        throw ProcessStartError(bash, process->errorString());
    if (onProcess)
        onProcess(process.get());

    co_await awaitProcessEnd(*process, std::nullopt);
    outputConnection.release();
    errorConnection.release();
    // What the pipes still held when the script ended, and a last line
    // without line end.
    standardOutput.feed(process->readAllStandardOutput());
    standardError.feed(process->readAllStandardError());
    standardOutput.finish();
    standardError.finish();
    co_return exitCodeOf(*process);
}

} // namespace corvane::workspace
