#pragma once

#include "workspace/desktop/desktop_shell.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::workspace {

// The file-manager helpers of the main window and the settings screen: show
// a path in the file manager, open a folder or a terminal there, ask for a
// folder, and test for the cloud-synced folder. What the path names is
// decided here; the platform's own programs are the desktop shell's. Never
// fails towards the caller.
class NativePlatformShell final {
public:
    // The desktop shell of the context's platform.
    explicit NativePlatformShell(ProcessContext context, FolderDialog folderDialog = {});
    explicit NativePlatformShell(std::shared_ptr<DesktopShell> desktop);
    Q_DISABLE_COPY_MOVE(NativePlatformShell)

    // True when the file manager was opened: an existing file is shown
    // selected, an existing folder is opened, else its existing parent.
    QCoro::Task<bool> revealPathInFileManager(QString path);
    QCoro::Task<bool> openPathInFileManager(QString path, bool createDirectoryIfMissing = false);
    // True when a terminal window opened in that folder.
    QCoro::Task<bool> openPathInTerminal(QString path);
    // The chosen folder, or none when the user cancelled.
    QCoro::Task<std::optional<QString>> pickDirectory(QString initialPath, QString prompt);
    // An empty or blank path never is.
    QCoro::Task<bool> isCloudSyncedPath(QString path);

    // The label of the copy-path action.
    static QString copyPathLabel(const l10n::AppLocalizations& localizations);

    DesktopShell& desktop() { return *m_desktop; }
    // The desktop shell's platform: what the file manager is called and
    // looks like.
    core::Platform platform() const { return m_desktop->platform(); }

private:
    std::shared_ptr<DesktopShell> m_desktop;
};

} // namespace corvane::workspace
