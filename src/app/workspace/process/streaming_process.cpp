/*
 * Runs a child process to its end as one coroutine and turns its two output pipes into lines. Each
 * pipe feeds its own splitter, and both splitters share one delivery function. While the process
 * runs, the read signals do the feeding; after its end the coroutine reads the remainder itself
 * and finishes both splitters before it returns the exit code.
 */
#include "streaming_process.h"

#include "child_process.h"
#include "output_line_splitter.h"
#include "process_start_error.h"

#include <QProcess>

#include <utility>

namespace corvane::workspace {

namespace {

// Ends a connection with its scope, so that no signal reaches the line
// splitters of an ended run.
struct ScopedStreamConnection {
    QMetaObject::Connection connection;
    ~ScopedStreamConnection() { release(); }
    void release() const { QObject::disconnect(connection); }
};

} // namespace

QCoro::Task<int> runStreamingProcess(ProcessContext context, QString program, QStringList arguments,
    LineCallback onLine, ProcessCallback onProcess, std::function<void(QProcess&)> beforeStart)
{
    const ChildProcessHandle process = createChildProcess(context);
    if (beforeStart)
        beforeStart(*process);

    const auto deliver = [onLine](const QString& line) {
        if (onLine)
            onLine(line);
    };
    OutputLineSplitter standardOutput(deliver);
    OutputLineSplitter standardError(deliver);
    // Connected before the start, so that no early output signal is missed. Declared after the
    // splitters, the connections are destroyed before them, also when an exception leaves the
    // coroutine.
    const ScopedStreamConnection outputConnection { QObject::connect(process.get(), &QProcess::readyReadStandardOutput,
        process.get(), [&standardOutput, p = process.get()] { standardOutput.feed(p->readAllStandardOutput()); }) };
    const ScopedStreamConnection errorConnection { QObject::connect(process.get(), &QProcess::readyReadStandardError,
        process.get(), [&standardError, p = process.get()] { standardError.feed(p->readAllStandardError()); }) };

    const bool started = co_await startChildProcess(*process, program, arguments);
    if (!started)
        throw ProcessStartError(program, process->errorString());
    if (onProcess)
        onProcess(process.get());

    co_await awaitProcessEnd(*process, std::nullopt);
    // From here on only the calls below feed the splitters, so no signal can add text after
    // finish().
    outputConnection.release();
    errorConnection.release();
    // What the pipes still held when the program ended, and a last line
    // without line end.
    standardOutput.feed(process->readAllStandardOutput());
    standardError.feed(process->readAllStandardError());
    standardOutput.finish();
    standardError.finish();
    co_return exitCodeOf(*process);
}

} // namespace corvane::workspace
