#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::workspace {

// Asks the user for a folder (the screens bring the dialog): the chosen
// folder, or none when the user cancelled.
using FolderDialog = std::function<QCoro::Task<std::optional<QString>>(QString initialPath, QString prompt)>;

// What the desktop the app runs on does with the OS's own programs: the file
// manager, the terminal, the folder chooser, the desktop apps and the
// cloud-synced folder. One implementation per platform (macOS: open,
// osascript and swift; Linux: the desktop's file manager, the user's
// terminal, the screens' folder dialog); create() picks it by the platform
// of the process context. Nothing here raises: false or none means it did
// not happen.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    static std::unique_ptr<DesktopShell> create(ProcessContext context, FolderDialog folderDialog = {});

    // The desktop these programs belong to, for the screens that name or
    // picture them.
    virtual core::Platform platform() const = 0;

    // The file manager with the file selected.
    virtual QCoro::Task<bool> showFileInFileManager(QString file) = 0;
    virtual QCoro::Task<bool> openFolderInFileManager(QString folder) = 0;
    // A terminal window in the folder.
    virtual QCoro::Task<bool> openTerminal(QString folder) = 0;
    // A terminal window in the folder that runs the terminal tool ("claude",
    // "codex"; executable: where the lookup found it).
    virtual QCoro::Task<bool> runToolInTerminal(QString folder, QString toolId, QString executable) = 0;
    virtual QCoro::Task<std::optional<QString>> pickDirectory(QString initialPath, QString prompt) = 0;
    // Whether the path lies in the cloud-synced documents folder, where the
    // workspace must not be.
    virtual QCoro::Task<bool> isCloudSyncedPath(QString path) = 0;
    // Hands the URL to the desktop app found at appPath (what the lookup
    // found: an application bundle, an executable or a desktop entry).
    virtual QCoro::Task<bool> openDesktopApp(QString appPath, QString url) = 0;

protected:
    DesktopShell() = default;
    Q_DISABLE_COPY_MOVE(DesktopShell)
};

} // namespace corvane::workspace
