/*
 * Finds, starts, watches and ends code-server processes that run detached from the app.
 * startDetached() records the id, group, start time and a handle together, and the other methods
 * use that record to tell the started process from a later one with the same id. After a start,
 * waitForReady() polls until the port is served by that process's group; end() checks the identity
 * again before it signals. Waiting is done in coroutines with short sleeps, so the state of a
 * process may change across each co_await and is read anew.
 */
#include "code_server_processes.h"

#include "code_server_paths.h"
#include "loopback_port_probe.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/signal_wait.h"
#include "workspace/process/child_process.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/process_identity.h"
#include "workspace/process/process_output.h"
#include "workspace/process/process_tree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace corvane::remote {

using workspace::ProcessRun;

CodeServerProcesses::CodeServerProcesses(workspace::ProcessContext context, CodeServerProcessLimits limits)
    : m_context(std::move(context))
    , m_limits(limits)
{
}

QCoro::Task<std::optional<QString>> CodeServerProcesses::resolveExecutable(
    std::shared_ptr<workspace::CancellableChild> lookup) const
{
    // (Named: GCC destroys some temporaries of a co_await expression twice.)
    const workspace::ProcessCallback handOver = [lookup](QProcess* process) { lookup->take(process); };
    const QStringList candidates = unixCandidates();
    for (const QString& candidate : candidates) {
        // Only a candidate with a "/" is tested as a file; the bare name would otherwise match a
        // file in the current folder. A candidate that is not accepted here goes to "which".
        if (candidate.contains(QLatin1Char('/')) && QFileInfo(candidate).isFile())
            co_return candidate;
        if (lookup->isCancelled())
            co_return std::nullopt;
        const QStringList arguments { candidate };
        const std::optional<ProcessRun> run = co_await workspace::tryRunProgram(
            m_context, QStringLiteral("which"), arguments, m_context.probeLimit(), handOver);
        lookup->release();
        // Asked again because the lookup can be cancelled while "which" runs; its answer is
        // dropped then.
        if (lookup->isCancelled())
            co_return std::nullopt;
        if (!run || !run->succeeded())
            continue;
        const QString line
            = workspace::decodeOutputBytes(run->standardOutput).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!line.isEmpty())
            co_return line;
    }
    co_return std::nullopt;
}

CodeServerProcess CodeServerProcesses::startDetached(const QString& executable, const QStringList& arguments) const
{
    // The group, start time and handle are taken right after the start, while the id still stands
    // for the new process. Read later, they could describe another process that was given the same
    // id.
    CodeServerProcess process;
    process.processId = workspace::startDetachedProcess(m_context, executable, arguments);
    process.groupId = workspace::processGroupOf(process.processId);
    process.startTime = workspace::processStartTime(process.processId);
    process.handle = std::make_shared<const workspace::ProcessHandle>(process.processId);
    return process;
}

QCoro::Task<> CodeServerProcesses::end(CodeServerProcess process) const
{
    // An id alone is no proof, as the system reuses ids: without this check, a record from an
    // earlier run could end a foreign process.
    if (!isRunning(process)) {
        core::QbLogger::info(QStringLiteral("[CodeServer] process %1 is no longer the code-server that was started; "
                                            "nothing is ended")
                .arg(process.processId));
        co_return;
    }
    // Reached when a valid handle reports the process alive but its start time was not recorded or
    // cannot be matched. Signalling by id and start time has nothing to go by then, so the handle
    // is used.
    if (!process.startTime || workspace::processStartTime(process.processId) != process.startTime) {
        co_await endThroughHandle(process);
        co_return;
    }
    // Without a recorded group this is false at once, and the process is signalled alone below.
    const bool ended = process.groupId
        && co_await workspace::endDetachedProcessGroup(
            *process.groupId, process.processId, *process.startTime, m_limits.stopGrace);
    // Outside its recorded group: the process alone.
    if (!ended)
        workspace::signalProcess(process.processId, *process.startTime, SIGTERM);
}

QCoro::Task<> CodeServerProcesses::endThroughHandle(CodeServerProcess process) const
{
    // The members of the group cannot be read one by one here. While the
    // process runs in its group, the group's id is given to nobody else, so
    // the group is signalled only then.
    const auto signalBoth = [&process](int signal) {
        // Asked before each signal, so the SIGKILL after the wait goes out only if the process
        // outlasted the grace.
        if (!process.handle->isAlive())
            return;
        // A negative id makes kill() address a whole group. Group 1 would become -1, which means
        // every process the app may signal, and the app's own group would include the app, so both
        // are ruled out.
        if (process.groupId && *process.groupId > 1 && *process.groupId != ::getpgrp()
            && workspace::processGroupOf(process.processId) == process.groupId)
            ::kill(static_cast<pid_t>(-*process.groupId), signal);
        // Sent in either case, as the process may have left its group or have none recorded.
        process.handle->signal(signal);
    };
    signalBoth(SIGTERM);
    QElapsedTimer waited;
    waited.start();
    // Sleeps in steps of 50 ms, so a process that ends early is noticed well before the grace is
    // over.
    while (process.handle->isAlive() && std::chrono::milliseconds(waited.elapsed()) < m_limits.stopGrace)
        co_await core::sleepFor(std::chrono::milliseconds(50));
    signalBoth(SIGKILL);
}

QCoro::Task<bool> CodeServerProcesses::portAnswers(int port) const
{
    co_return co_await loopbackPortAnswers(static_cast<quint16>(port), m_limits.connectLimit);
}

bool CodeServerProcesses::portIsFree(int port)
{
    // The range is tested before the cast, which would wrap: 65536 would become 0.
    return port > 0 && port <= 65535 && loopbackPortIsFree(static_cast<quint16>(port));
}

QCoro::Task<bool> CodeServerProcesses::stillServes(CodeServerProcess process, int port, QString folder) const
{
    // The order matters: isCodeServerFor() is false without a group, so the group is only
    // dereferenced when it is set.
    co_return isCodeServerFor(process, port, folder)
        && workspace::loopbackPortListeners(*process.groupId, static_cast<quint16>(port))
        == workspace::PortListeners::group;
}

QCoro::Task<bool> CodeServerProcesses::waitUntilPortIsFree(int port) const
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        // Tested before the limit, so the port gets one test even with a limit of zero, and one
        // more after the last sleep.
        if (portIsFree(port))
            co_return true;
        if (std::chrono::milliseconds(waited.elapsed()) >= m_limits.portReleaseLimit)
            co_return false;
        co_await core::sleepFor(m_limits.readinessInterval);
    }
}

QCoro::Task<> CodeServerProcesses::waitForReady(int port, CodeServerProcess process) const
{
    // Leaves in one of two ways: it returns once the port is served, or throws a StateError with
    // the cause. The process is not ended here when it throws.
    QElapsedTimer waited;
    waited.start();
    while (true) {
        // Ready once the port's listener is code-server's own: a process of
        // its group holds the listening socket, and nobody else listens there.
        // (A code-server that cannot listen because another program took
        // the port ends; the taken port is the cause then.)
        const bool alive = isRunning(process);
        // A missing group is passed as 0. The handle is asked only if this first reading cannot
        // tell who listens.
        workspace::PortListeners listeners
            = workspace::loopbackPortListeners(process.groupId.value_or(0), static_cast<quint16>(port));
        // Where /proc is another process-id namespace's, the started
        // process's hold names it and its group there.
        if (listeners == workspace::PortListeners::unknown && process.handle && process.handle->isValid())
            listeners = workspace::loopbackPortListeners(*process.handle, static_cast<quint16>(port));
        // Asked a second time because the process may have ended after the first check, while the
        // listeners were read.
        if (alive && listeners == workspace::PortListeners::group && isRunning(process))
            co_return;
        // Who listens cannot be read (no /proc/net): the port answering
        // while the started process runs has to do.
        if (alive && listeners == workspace::PortListeners::unknown) {
            // This suspends the coroutine, so the process is checked again afterwards: an answer
            // may come from another program after ours has ended.
            const bool answers = co_await portAnswers(port);
            if (answers && isRunning(process))
                co_return;
        }
        // Stands before the check for an ended process. With the port taken, code-server may
        // already be gone, and the message should name the port.
        if (listeners == workspace::PortListeners::other)
            throw core::StateError(
                QStringLiteral("Code-Server kann nicht starten: Port %1 ist bereits belegt.").arg(port));
        if (!alive)
            throw core::StateError(QStringLiteral("Code-Server wurde beim Start beendet (Port %1).").arg(port));
        // Comes last, so a code-server that becomes ready in the final round still counts as
        // started.
        if (std::chrono::milliseconds(waited.elapsed()) >= m_limits.readinessLimit)
            throw core::StateError(
                QStringLiteral("Code-Server hat nicht rechtzeitig geantwortet (Port %1).").arg(port));
        co_await core::sleepFor(m_limits.readinessInterval);
    }
}

bool CodeServerProcesses::isRunning(const CodeServerProcess& process)
{
    // Rules out an unset id and the app itself, so that a damaged record cannot lead end() to
    // signal the app.
    if (process.processId <= 0 || process.processId == QCoreApplication::applicationPid())
        return false;
    // A valid handle decides alone, whatever the start time says. Records read from the state file
    // carry only numbers and take the comparison below.
    if (process.handle && process.handle->isValid())
        return process.handle->isAlive();
    // The recorded time must be set: two empty values would compare equal and make an unknown
    // process pass as ours.
    return process.startTime && workspace::processStartTime(process.processId) == process.startTime;
}

bool CodeServerProcesses::isCodeServerFor(const CodeServerProcess& process, int port, const QString& folder)
{
    // Refuses the same groups that must not be signalled, and an empty folder, which could not
    // identify an instance.
    if (!process.groupId || *process.groupId <= 1 || *process.groupId == ::getpgrp() || folder.isEmpty())
        return false;
    if (!isRunning(process) || workspace::processGroupOf(process.processId) != process.groupId)
        return false;
    // A process that has ended (a zombie) shows no arguments.
    const std::optional<QStringList> arguments = workspace::processArguments(process.processId);
    // The folder must be one whole argument, in exactly the same spelling.
    if (!arguments || !arguments->contains(folder))
        return false;
    const qsizetype bind = arguments->indexOf(QStringLiteral("--bind-addr"));
    return bind >= 0 && arguments->value(bind + 1) == QStringLiteral("127.0.0.1:") + QString::number(port);
}

QStringList CodeServerProcesses::unixCandidates() const
{
    const QString home = CodeServerPaths::homeDirectory(m_context);
    // Order is preference: the first hit wins. The bare name at the end has no folder, so it is
    // left to "which" to find it.
    return { home + QStringLiteral("/.local/bin/code-server"),
        m_context.path(QStringLiteral("/opt/homebrew/bin/code-server")),
        m_context.path(QStringLiteral("/usr/local/bin/code-server")),
        m_context.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/code-server")),
        home + QStringLiteral("/.linuxbrew/bin/code-server"), m_context.path(QStringLiteral("/usr/bin/code-server")),
        QStringLiteral("code-server") };
}

} // namespace corvane::remote
