/*
 * Runs one editor command and returns its exit code and output as a ProcessResult. The arguments
 * are completed first and the place to run is chosen second: the container function for the pseudo
 * tool, a child process for the rest. A non-zero exit is an ordinary result that the caller must
 * examine, while a missing container function and a child's timeout are raised.
 */
#include "editor_command_runner.h"

#include "editor_command_timeout.h"

#include "core/app_exception.h"
#include "core/text_file.h"
#include "workspace/process/child_process.h"
#include "workspace/process/process_output.h"

#include <utility>

namespace corvane::workspace {

EditorCommandRunner::EditorCommandRunner(ProcessContext context, DirectoryResolver sharedExtensionsDirectory,
    ContainerRunner runInContainer, std::chrono::milliseconds terminationGrace)
    : m_context(std::move(context))
    , m_sharedExtensionsDirectory(std::move(sharedExtensionsDirectory))
    , m_runInContainer(std::move(runInContainer))
    , m_terminationGrace(terminationGrace)
{
}

bool EditorCommandRunner::isCodeServerCli(const QString& path)
{
    if (path == dockerCodeServer)
        return true;
    // Only the last path piece counts, in any letter case and with either slash:
    // /usr/local/bin/code-server matches, /opt/my-code-server does not.
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    normalized = normalized.toLower();
    return normalized.endsWith(QLatin1String("/code-server")) || normalized == QLatin1String("code-server");
}

QCoro::Task<ProcessResult> EditorCommandRunner::run(
    QString path, QStringList arguments, std::chrono::milliseconds timeout, bool useSharedExtensionsDirectory) const
{
    // Done before the container branch, so that a container run gets the extensions folder option
    // too.
    const QStringList effective
        = co_await withCodeServerExtensionsDirectory(path, std::move(arguments), useSharedExtensionsDirectory);
    if (path == dockerCodeServer) {
        if (!m_runInContainer)
            throw core::AppException(containerUnavailableMessage());
        co_return co_await m_runInContainer(effective, timeout);
    }

    QString program = path;
    QStringList programArguments = effective;
    if (path.contains(QLatin1String(".app/"))) {
        // The tool inside an application bundle is a script.
        program = m_context.path(QStringLiteral("/bin/bash"));
        // bash takes the script's path as its first argument, and the script then receives the
        // rest unchanged.
        programArguments.prepend(path);
    }
    const ProcessRun run
        = co_await runChildProcess(m_context, program, programArguments, timeout, std::nullopt, m_terminationGrace);
    if (run.timedOut)
        throw EditorCommandTimeout(timeout);
    co_return ProcessResult { run.exitCode, decodeOutputBytes(run.standardOutput),
        decodeOutputBytes(run.standardError) };
}

QCoro::Task<QStringList> EditorCommandRunner::withCodeServerExtensionsDirectory(
    QString path, QStringList arguments, bool useShared) const
{
    // Checked before the resolver is called, so other editors never cause a folder lookup.
    if (!useShared || !isCodeServerCli(path) || !m_sharedExtensionsDirectory)
        co_return arguments;
    const std::optional<QString> folder = co_await m_sharedExtensionsDirectory();
    const QString trimmed = folder.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        co_return arguments;
    // The folder is created before code-server is pointed at it; a failure here ends the run
    // before anything starts.
    core::createFolder(trimmed);
    // With the folder /data/ext, "--list-extensions" becomes "--extensions-dir /data/ext
    // --list-extensions".
    co_return QStringList { QStringLiteral("--extensions-dir"), trimmed } + arguments;
}

} // namespace corvane::workspace
