#include "code_server_processes.h"

#include "code_server_paths.h"
#include "loopback_port_probe.h"

#include "core/app_exception.h"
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

QCoro::Task<std::optional<QString>> CodeServerProcesses::resolveExecutable() const
{
    const QStringList candidates = unixCandidates();
    for (const QString& candidate : candidates) {
        if (candidate.contains(QLatin1Char('/')) && QFileInfo(candidate).isFile())
            co_return candidate;
        const QStringList arguments { candidate };
        const std::optional<ProcessRun> run
            = co_await workspace::tryRunProgram(m_context, QStringLiteral("which"), arguments, m_context.probeLimit());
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
    CodeServerProcess process;
    process.processId = workspace::startDetachedProcess(m_context, executable, arguments);
    process.groupId = workspace::processGroupOf(process.processId);
    process.startTime = workspace::processStartTime(process.processId);
    return process;
}

QCoro::Task<> CodeServerProcesses::end(CodeServerProcess process) const
{
    const bool same = isSameProcess(process);
    if (process.groupId)
        co_await workspace::endDetachedProcessGroup(*process.groupId, same ? process.processId : 0, m_limits.stopGrace);
    else if (same)
        ::kill(static_cast<pid_t>(process.processId), SIGTERM);
}

QCoro::Task<bool> CodeServerProcesses::portAnswers(int port) const
{
    co_return co_await loopbackPortAnswers(static_cast<quint16>(port), m_limits.connectLimit);
}

QCoro::Task<bool> CodeServerProcesses::stillServes(CodeServerProcess process, int port, QString folder) const
{
    if (!isCodeServerFor(process, port, folder))
        co_return false;
    co_return co_await portAnswers(port);
}

QCoro::Task<bool> CodeServerProcesses::waitUntilPortIsFree(int port) const
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        const bool answers = co_await portAnswers(port);
        if (!answers)
            co_return true;
        if (std::chrono::milliseconds(waited.elapsed()) >= m_limits.portReleaseLimit)
            co_return false;
        co_await core::sleepFor(m_limits.readinessInterval);
    }
}

QCoro::Task<> CodeServerProcesses::waitForReady(int port, qint64 processId) const
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        const bool answers = co_await portAnswers(port);
        // The port was free before the start: an answer while the started
        // process lives is that process's.
        const bool alive = isAlive(processId);
        if (answers && alive)
            co_return;
        if (!alive)
            throw core::StateError(QStringLiteral("Code-Server wurde beim Start beendet (Port %1).").arg(port));
        if (std::chrono::milliseconds(waited.elapsed()) >= m_limits.readinessLimit)
            throw core::StateError(
                QStringLiteral("Code-Server hat nicht rechtzeitig geantwortet (Port %1).").arg(port));
        co_await core::sleepFor(m_limits.readinessInterval);
    }
}

bool CodeServerProcesses::isAlive(qint64 processId)
{
    return processId > 0 && (::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM);
}

bool CodeServerProcesses::isSameProcess(const CodeServerProcess& process)
{
    return process.processId > 0 && process.processId != QCoreApplication::applicationPid() && process.startTime
        && workspace::processStartTime(process.processId) == process.startTime;
}

bool CodeServerProcesses::isCodeServerFor(const CodeServerProcess& process, int port, const QString& folder)
{
    if (!process.groupId || *process.groupId <= 1 || *process.groupId == ::getpgrp() || folder.isEmpty())
        return false;
    if (!isSameProcess(process) || workspace::processGroupOf(process.processId) != process.groupId)
        return false;
    // A process that has ended (a zombie) shows no arguments.
    const std::optional<QStringList> arguments = workspace::processArguments(process.processId);
    if (!arguments || !arguments->contains(folder))
        return false;
    const qsizetype bind = arguments->indexOf(QStringLiteral("--bind-addr"));
    return bind >= 0 && arguments->value(bind + 1) == QStringLiteral("127.0.0.1:") + QString::number(port);
}

QStringList CodeServerProcesses::unixCandidates() const
{
    const QString home = CodeServerPaths::homeDirectory(m_context);
    return { home + QStringLiteral("/.local/bin/code-server"),
        m_context.path(QStringLiteral("/opt/homebrew/bin/code-server")),
        m_context.path(QStringLiteral("/usr/local/bin/code-server")),
        m_context.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/code-server")),
        home + QStringLiteral("/.linuxbrew/bin/code-server"), m_context.path(QStringLiteral("/usr/bin/code-server")),
        QStringLiteral("code-server") };
}

} // namespace corvane::remote
