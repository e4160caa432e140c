// The Linux desktop.

#include "desktop_shell_linux.h"

#include "core/home_directory.h"
#include "workspace/process/foreground_launch.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace corvane::workspace {

namespace {

// Relative paths are refused even if they exist, since they would depend on the app's working
// folder.
bool isExistingAbsoluteFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isAbsolute() && info.isDir();
}

} // namespace

LinuxDesktopShell::LinuxDesktopShell(ProcessContext context, FolderDialog folderDialog)
    : LinuxDesktopShell(std::move(context), std::move(folderDialog), {}, LinuxTerminalLauncher::defaultForegroundWait)
{
}

// The file manager and the terminal are built from the member m_context, as the parameter has been
// moved from by then. This relies on m_context being declared before them in the class.
LinuxDesktopShell::LinuxDesktopShell(ProcessContext context, FolderDialog folderDialog, LinuxFileManager::BusSource bus,
    std::chrono::milliseconds foregroundWait)
    : m_context(std::move(context))
    , m_folderDialog(std::move(folderDialog))
    , m_fileManager(m_context, std::move(bus), foregroundWait)
    , m_terminal(m_context, foregroundWait)
    , m_foregroundWait(foregroundWait)
{
}

QCoro::Task<bool> LinuxDesktopShell::showFileInFileManager(QString file)
{
    co_return co_await m_fileManager.showFile(std::move(file));
}

QCoro::Task<bool> LinuxDesktopShell::openFolderInFileManager(QString folder)
{
    co_return co_await m_fileManager.showFolder(std::move(folder));
}

QCoro::Task<bool> LinuxDesktopShell::openTerminal(QString folder)
{
    co_return co_await m_terminal.openWindow(std::move(folder));
}

QCoro::Task<bool> LinuxDesktopShell::runToolInTerminal(QString folder, QString toolId, QString executable)
{
    Q_UNUSED(toolId)
    const QStringList command { executable };
    co_return co_await m_terminal.runInWindow(std::move(folder), command);
}

QCoro::Task<std::optional<QString>> LinuxDesktopShell::pickDirectory(QString initialPath, QString prompt)
{
    // The dialog is optional and empty by default in create(); calling an empty std::function
    // would throw.
    if (!m_folderDialog)
        co_return std::nullopt;
    const std::optional<QString> chosen = co_await m_folderDialog(folderDialogStart(initialPath), std::move(prompt));
    // A blank answer counts as a cancel, so a caller that gets a value has a non-empty, trimmed
    // path.
    if (!chosen || chosen->trimmed().isEmpty())
        co_return std::nullopt;
    co_return chosen->trimmed();
}

QString LinuxDesktopShell::folderDialogStart(const QString& initialPath) const
{
    // Qt's dialog opens a folder that does not exist (yet) in the app's
    // working folder, so it starts at the nearest folder that does.
    QString folder = initialPath.trimmed();
    if (QFileInfo(folder).isAbsolute()) {
        // Climbing works on the text of the path, so ".." parts and a trailing slash must go
        // first; the parent of "/a/b/" would otherwise come out as "/a/b".
        folder = QDir::cleanPath(folder);
        // With only /home/u existing, /home/u/a/b goes to /home/u/a and then to /home/u, where the
        // loop stops.
        while (!isExistingAbsoluteFolder(folder)) {
            const QString parent = QFileInfo(folder).path();
            // The root is its own parent; without this check the loop would not end if even the
            // root failed the test.
            if (parent == folder)
                break;
            folder = parent;
        }
        if (isExistingAbsoluteFolder(folder))
            return folder;
    }
    // Reached for blank or relative input, or when no parent exists. HOME from the process context
    // goes first, and Qt's own home folder stands in when that is not an existing absolute folder.
    const QString home = core::homeDirectoryFrom(m_context.environmentValue(QStringLiteral("HOME")));
    return isExistingAbsoluteFolder(home) ? home : QDir::homePath();
}

QCoro::Task<bool> LinuxDesktopShell::isCloudSyncedPath(QString path)
{
    Q_UNUSED(path)
    co_return false;
}

QCoro::Task<bool> LinuxDesktopShell::openDesktopApp(QString appPath, QString url)
{
    QString program = appPath;
    // A desktop entry is a description, not a program, so xdg-open is started in its place and
    // picks the app by the URL. Without xdg-open on the search path nothing is launched.
    if (appPath.endsWith(QLatin1String(".desktop"))) {
        program = m_context.findOnSearchPath(QStringLiteral("xdg-open"));
        if (program.isEmpty())
            co_return false;
    }
    const QStringList arguments { url };
    co_return co_await launchInForeground(m_context, program, arguments, QString(), m_foregroundWait);
}

} // namespace corvane::workspace
