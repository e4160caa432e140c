#include "detached_process.h"

#include "child_process.h"
#include "process_start_error.h"

#include <QProcess>

#include <unistd.h>

namespace corvane::workspace {

qint64 startDetachedProcess(const ProcessContext& context, const QString& program, const QStringList& arguments,
    const DetachedProcessOptions& options)
{
    QProcess process;
    // The environment and the input; a child modifier does not reach a
    // detached start.
    prepareChildProcess(process, context);
    const QString output = options.outputFile.isEmpty() ? QProcess::nullDevice() : options.outputFile;
    process.setStandardOutputFile(output, QIODevice::Append);
    process.setStandardErrorFile(output, QIODevice::Append);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    process.setProgram(program);
    process.setArguments(arguments);
    // Qt forks twice and starts a new session in between: the app never has
    // to reap the child, and no signal to the app's group reaches it.
    qint64 processId = 0;
    if (!process.startDetached(&processId))
        throw ProcessStartError(program, process.errorString());
    return processId;
}

std::optional<qint64> processGroupOf(qint64 processId)
{
    if (processId <= 0)
        return std::nullopt;
    const pid_t group = ::getpgid(static_cast<pid_t>(processId));
    if (group <= 0)
        return std::nullopt;
    return group;
}

} // namespace corvane::workspace
