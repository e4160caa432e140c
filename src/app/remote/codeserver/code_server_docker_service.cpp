/*
 * Runs a code-server command through the docker program in up to three child processes. The
 * program is looked for in fixed places and then with "which", the daemon is asked for its
 * version, and only then does the container start with the mapped arguments. The first two steps
 * report failure as an empty or false value, which runEphemeral() turns into a result with its own
 * exit code; a timeout of the command itself is thrown instead.
 */
#include "code_server_docker_service.h"

#include "code_server_docker_arguments.h"
#include "code_server_docker_timeout.h"

#include "workspace/process/child_process.h"
#include "workspace/process/process_output.h"

#include <QFileInfo>

#include <utility>

namespace corvane::remote {

using workspace::ProcessResult;
using workspace::ProcessRun;

CodeServerDockerService::CodeServerDockerService(workspace::ProcessContext context, CodeServerDockerLimits limits)
    : m_context(std::move(context))
    , m_limits(limits)
{
}

QCoro::Task<ProcessResult> CodeServerDockerService::runEphemeral(
    QStringList arguments, std::chrono::milliseconds timeout) const
{
    // Resolved before the daemon probe, which would answer false for a missing program too; the
    // two causes could not be told apart then.
    const std::optional<QString> docker = co_await resolveDockerExecutable();
    if (!docker)
        co_return ProcessResult { 127, QString(), QStringLiteral("Docker CLI nicht gefunden") };
    const bool reachable = co_await isDockerDaemonReachable();
    if (!reachable)
        co_return ProcessResult { 1, QString(),
            QStringLiteral("Docker Desktop läuft nicht. Bitte Docker Desktop starten.") };

    const CodeServerDockerArguments mapped(arguments);
    const ProcessRun run = co_await workspace::runChildProcess(
        m_context, *docker, mapped.dockerRunArguments(image), timeout, std::nullopt, m_limits.terminationGrace);
    // Tested before the result is built, so a command that was ended at its limit is not reported
    // through an exit code.
    if (run.timedOut)
        throw CodeServerDockerTimeout(timeout);
    co_return ProcessResult { run.exitCode, workspace::decodeOutputBytes(run.standardOutput),
        workspace::decodeOutputBytes(run.standardError) };
}

QCoro::Task<bool> CodeServerDockerService::isDockerDaemonReachable() const
{
    const std::optional<QString> docker = co_await resolveDockerExecutable();
    if (!docker)
        co_return false;
    // The server version is known to the daemon alone, so the command has to reach it.
    const QStringList arguments { QStringLiteral("info"), QStringLiteral("--format"),
        QStringLiteral("{{.ServerVersion}}") };
    // A probe past its limit is ended with what it started.
    const std::optional<ProcessRun> run
        = co_await workspace::tryRunProgram(m_context, *docker, arguments, m_limits.daemonProbe);
    // A probe that gave no run counts as unreachable, just like one that failed.
    co_return run && run->succeeded();
}

QCoro::Task<std::optional<QString>> CodeServerDockerService::resolveDockerExecutable() const
{
    // Tried first, so a docker program in one of these places is found even when "which" would not
    // find it.
    for (const QString& candidate : dockerCliCandidates()) {
        if (QFileInfo(candidate).isFile())
            co_return candidate;
    }
    const QStringList arguments { QStringLiteral("docker") };
    const std::optional<ProcessRun> run
        = co_await workspace::tryRunProgram(m_context, QStringLiteral("which"), arguments, m_context.probeLimit());
    if (!run || !run->succeeded())
        co_return std::nullopt;
    // Only the first line counts, and it must name an existing file; other output of a successful
    // "which" is treated as not found.
    const QString path = workspace::decodeProcessOutput(run->standardOutput).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        co_return std::nullopt;
    co_return path;
}

QStringList CodeServerDockerService::dockerCliCandidates() const
{
    QStringList candidates { m_context.path(QStringLiteral("/usr/local/bin/docker")),
        m_context.path(QStringLiteral("/opt/homebrew/bin/docker")) };
    // Without HOME the entry is left out, as it would otherwise point to "/.docker" below the
    // root.
    const QString home = m_context.environmentValue(QStringLiteral("HOME")).value_or(QString());
    if (!home.isEmpty())
        candidates << home + QStringLiteral("/.docker/bin/docker");
    candidates << m_context.path(QStringLiteral("/Applications/Docker.app/Contents/Resources/bin/docker"));
    return candidates;
}

} // namespace corvane::remote
