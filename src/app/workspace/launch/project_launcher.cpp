#include "project_launcher.h"

#include "core/apple_script_quote.h"
#include "core/qb_logger.h"
#include "workspace/process/child_process.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/path_operand.h"

#include <QDir>
#include <QSet>
#include <QUrl>

#include <utility>

namespace corvane::workspace {

using core::QbLogger;

namespace {

const QString claudeDesktop = QStringLiteral("claude-desktop");
const QString codexDesktop = QStringLiteral("codex-desktop");

bool isTerminalTool(const QString& toolId)
{
    return toolId == QLatin1String("claude") || toolId == QLatin1String("codex");
}

// A launcher process that stays in the foreground is never destroyed while
// it runs (destroying a QProcess kills it): it is released when it ends, and
// outlives the app when the app quits first.
void keepRunning(QProcess* process)
{
    static auto* const running = new QSet<QProcess*>();
    running->insert(process);
    QObject::connect(process, &QProcess::finished, process, [process] {
        running->remove(process);
        process->deleteLater();
    });
}

} // namespace

ProjectLauncher::ProjectLauncher(
    const ExecutableLookup& lookup, EditorPreparation prepareEditor, std::chrono::milliseconds foregroundWait)
    : m_lookup(lookup)
    , m_prepareEditor(std::move(prepareEditor))
    , m_foregroundWait(foregroundWait)
{
}

QString ProjectLauncher::terminalCommand(const QString& toolId, const QString& projectPath)
{
    return PathOperand::changeDirectoryCommand(projectPath) + QStringLiteral(" && ") + toolId;
}

QString ProjectLauncher::desktopAppUrl(const QString& toolId, const QString& projectPath)
{
    const QString absolute
        = QDir::isAbsolutePath(projectPath) ? projectPath : QDir::currentPath() + QLatin1Char('/') + projectPath;
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(absolute, QByteArrayLiteral("!*'()")));
    if (toolId == claudeDesktop)
        return QStringLiteral("claude://code/new?folder=") + encoded;
    if (toolId == codexDesktop)
        return QStringLiteral("codex://threads/new?path=") + encoded;
    return QString();
}

QCoro::Task<bool> ProjectLauncher::launchToolForProject(QString toolId, QString projectPath)
{
    if (toolId == claudeDesktop || toolId == codexDesktop)
        co_return co_await launchDesktopAppForProject(toolId, projectPath);
    try {
        const std::optional<QString> executable = co_await m_lookup.resolveExecutable(toolId);
        if (!executable)
            co_return false;
        if (isTerminalTool(toolId)) {
            const QString statement = QStringLiteral("tell application \"Terminal\" to do script ")
                + core::appleScriptQuote(terminalCommand(toolId, projectPath));
            const QStringList arguments { QStringLiteral("-e"), statement };
            co_return co_await runToEnd(m_lookup.context().path(QStringLiteral("/usr/bin/osascript")), arguments);
        }
        QStringList arguments = co_await m_prepareEditor(toolId);
        arguments.append(PathOperand::arguments(projectPath));
        co_return co_await startEditor(*executable, arguments);
    } catch (...) {
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] %1 could not be started for a project").arg(toolId),
            std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> ProjectLauncher::launchDesktopAppForProject(QString toolId, QString projectPath)
{
    try {
        const bool installed = co_await m_lookup.desktopAppIsInstalled(toolId);
        const QString url = desktopAppUrl(toolId, projectPath);
        if (!installed || url.isEmpty())
            co_return false;
        const QStringList arguments { url };
        co_return co_await runToEnd(m_lookup.context().path(QStringLiteral("/usr/bin/open")), arguments);
    } catch (...) {
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] %1 could not be opened for a project").arg(toolId),
            std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> ProjectLauncher::runToEnd(QString program, QStringList arguments) const
{
    const ProcessRun run
        = co_await runChildProcess(m_lookup.context(), program, std::move(arguments), m_lookup.context().probeLimit());
    co_return run.succeeded();
}

QCoro::Task<bool> ProjectLauncher::startEditor(QString program, QStringList arguments) const
{
    ChildProcessHandle process = createChildProcess(m_lookup.context());
    // Nobody reads an editor's output while it runs.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const bool started = co_await startChildProcess(*process, program, arguments);
    if (!started)
        co_return false;
    const bool ended = co_await awaitProcessEnd(*process, m_foregroundWait);
    if (ended)
        co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    keepRunning(process.release());
    co_return true;
}

} // namespace corvane::workspace
