#include "code_server_processes.h"

#include "code_server_paths.h"
#include "loopback_port_probe.h"

#include "core/app_exception.h"
#include "core/signal_wait.h"
#include "workspace/process/child_process.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/process_output.h"
#include "workspace/process/process_tree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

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
    return process;
}

QCoro::Task<> CodeServerProcesses::end(CodeServerProcess process) const
{
    if (process.groupId)
        co_await workspace::endDetachedProcessGroup(*process.groupId, process.processId, m_limits.stopGrace);
    else
        terminateProcessId(process.processId);
}

QCoro::Task<bool> CodeServerProcesses::portAnswers(int port) const
{
    co_return co_await loopbackPortAnswers(static_cast<quint16>(port), m_limits.connectLimit);
}

QCoro::Task<bool> CodeServerProcesses::stillServes(CodeServerProcess process, int port) const
{
    if (!process.groupId || *process.groupId <= 1 || *process.groupId == ::getpgrp())
        co_return false;
    if (workspace::processGroupOf(process.processId) != process.groupId)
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

void CodeServerProcesses::terminateProcessId(qint64 processId)
{
    if (processId > 0)
        ::kill(static_cast<pid_t>(processId), SIGTERM);
}

bool CodeServerProcesses::isAlive(qint64 processId)
{
    return processId > 0 && (::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM);
}

QCoro::Task<> CodeServerProcesses::terminateProcessesListeningOn(int port, std::optional<qint64> group) const
{
    const QStringList arguments { QStringLiteral("-ti"), QStringLiteral("tcp:") + QString::number(port),
        QStringLiteral("-sTCP:LISTEN") };
    // Nothing of this object is used after the first wait: its owner may
    // be gone by then.
    const std::chrono::milliseconds grace = m_limits.stopGrace;
    const std::optional<ProcessRun> run
        = co_await workspace::tryRunProgram(m_context, QStringLiteral("lsof"), arguments, m_context.probeLimit());
    if (!run)
        co_return;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QSet<qint64> ended;
    const QStringList parts = workspace::decodeOutputBytes(run->standardOutput).split(blanks, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool number = false;
        const qint64 processId = part.toLongLong(&number, 10);
        if (!number || ended.contains(processId) || processId == QCoreApplication::applicationPid())
            continue;
        ended.insert(processId);
        if (group && workspace::processGroupOf(processId) == group)
            co_await workspace::endDetachedProcessGroup(*group, processId, grace);
        else
            terminateProcessId(processId);
    }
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
