/*
 * Sends a project folder down one of three routes chosen by tool id: desktop app by URL, terminal
 * tool, or editor process. The editor and terminal routes first resolve the executable, the
 * desktop route the app's path; a tool that is not found gives false. Exceptions raised while a
 * route runs are logged and also become false.
 */
#include "project_launcher.h"

#include "core/qb_logger.h"
#include "workspace/desktop/desktop_shell.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/foreground_launch.h"
#include "workspace/process/path_operand.h"

#include <QDir>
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

} // namespace

ProjectLauncher::ProjectLauncher(const ExecutableLookup& lookup, DesktopShell& desktop, EditorPreparation prepareEditor,
    std::chrono::milliseconds foregroundWait)
    : m_lookup(lookup)
    , m_desktop(desktop)
    , m_prepareEditor(std::move(prepareEditor))
    , m_foregroundWait(foregroundWait)
{
}

QString ProjectLauncher::desktopAppUrl(const QString& toolId, const QString& projectPath)
{
    // A relative path is only prefixed, not cleaned: "demo" under "/home/u" becomes
    // "/home/u/demo", and any ".." stays in it.
    const QString absolute
        = QDir::isAbsolutePath(projectPath) ? projectPath : QDir::currentPath() + QLatin1Char('/') + projectPath;
    // Slashes are encoded too, so "/tmp/a b" becomes "%2Ftmp%2Fa%20b", and a "&" or "#" in a
    // folder name cannot cut the query value short. The result is pure ASCII, which makes the
    // Latin-1 conversion lossless.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(absolute, QByteArrayLiteral("!*'()")));
    if (toolId == claudeDesktop)
        return QStringLiteral("claude://code/new?folder=") + encoded;
    if (toolId == codexDesktop)
        return QStringLiteral("codex://threads/new?path=") + encoded;
    return QString();
}

QCoro::Task<bool> ProjectLauncher::launchToolForProject(QString toolId, QString projectPath)
{
    // Desktop ids leave before the executable lookup; their route has its own exception handling.
    if (toolId == claudeDesktop || toolId == codexDesktop)
        co_return co_await launchDesktopAppForProject(toolId, projectPath);
    try {
        const std::optional<QString> executable = co_await m_lookup.resolveExecutable(toolId);
        if (!executable)
            co_return false;
        if (isTerminalTool(toolId))
            co_return co_await m_desktop.runToolInTerminal(projectPath, toolId, *executable);
        // Preparation runs only once the editor is found and is not a terminal tool. Its arguments
        // must precede the folder operand.
        QStringList arguments = co_await m_prepareEditor(toolId);
        arguments.append(PathOperand::arguments(projectPath));
        co_return co_await launchInForeground(m_lookup.context(), *executable, arguments, QString(), m_foregroundWait);
    } catch (...) {
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] %1 could not be started for a project").arg(toolId),
            std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> ProjectLauncher::launchDesktopAppForProject(QString toolId, QString projectPath)
{
    try {
        const std::optional<QString> app = co_await m_lookup.resolveDesktopAppPath(toolId);
        const QString url = desktopAppUrl(toolId, projectPath);
        // This method can be called directly with any id, so an id without a URL form is refused
        // here even if an app path was found.
        if (!app || url.isEmpty())
            co_return false;
        co_return co_await m_desktop.openDesktopApp(*app, url);
    } catch (...) {
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] %1 could not be opened for a project").arg(toolId),
            std::current_exception());
    }
    co_return false;
}

} // namespace corvane::workspace
