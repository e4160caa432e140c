#pragma once

#include "desktop_shell.h"
#include "file_manager_linux.h"

#include "workspace/process/terminal_launcher_linux.h"

namespace corvane::workspace {

// Linux: the desktop's file manager (FileManager1 on the session bus, else
// xdg-open), the user's terminal, the screens' folder dialog (Qt's own,
// which goes through the desktop portal where there is one), the desktop
// apps by their executable or desktop entry. No folder is cloud-synced.
class LinuxDesktopShell final : public DesktopShell {
public:
    // folderDialog: none gives no folder (nothing to ask with).
    LinuxDesktopShell(ProcessContext context, FolderDialog folderDialog);
    // Tests: their own bus and shorter foreground waits.
    LinuxDesktopShell(ProcessContext context, FolderDialog folderDialog, LinuxFileManager::BusSource bus,
        std::chrono::milliseconds foregroundWait);

    core::Platform platform() const override { return core::Platform::otherUnix; }

    QCoro::Task<bool> showFileInFileManager(QString file) override;
    QCoro::Task<bool> openFolderInFileManager(QString folder) override;
    QCoro::Task<bool> openTerminal(QString folder) override;
    // The terminal runs the tool's executable in the folder.
    QCoro::Task<bool> runToolInTerminal(QString folder, QString toolId, QString executable) override;
    // The dialog opens at folderDialogStart() of the initial path.
    QCoro::Task<std::optional<QString>> pickDirectory(QString initialPath, QString prompt) override;
    // Always false: there is no iCloud Drive here.
    QCoro::Task<bool> isCloudSyncedPath(QString path) override;
    // An executable gets the URL as its argument; for a desktop entry,
    // xdg-open hands the URL to the app that took its scheme.
    QCoro::Task<bool> openDesktopApp(QString appPath, QString url) override;

    // Where the folder dialog opens for the given folder: the folder itself,
    // else its nearest existing parent, else the user's home folder.
    QString folderDialogStart(const QString& initialPath) const;

private:
    ProcessContext m_context;
    FolderDialog m_folderDialog;
    LinuxFileManager m_fileManager;
    LinuxTerminalLauncher m_terminal;
    std::chrono::milliseconds m_foregroundWait;
};

} // namespace corvane::workspace
