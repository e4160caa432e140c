#pragma once

#include "desktop_shell.h"

#include "mac_os_icloud_path.h"

namespace corvane::workspace {

// macOS: the Finder and the applications through "open", the Terminal
// application and the folder chooser through osascript, the iCloud Drive
// test through swift. Every program runs with an explicit argument list.
class MacOsDesktopShell final : public DesktopShell {
public:
    explicit MacOsDesktopShell(ProcessContext context);

    core::Platform platform() const override { return core::Platform::macOs; }

    QCoro::Task<bool> showFileInFileManager(QString file) override;
    QCoro::Task<bool> openFolderInFileManager(QString folder) override;
    // "open -a Terminal <folder>".
    QCoro::Task<bool> openTerminal(QString folder) override;
    // Terminal's "do script" of "cd -- <folder> && <tool>".
    QCoro::Task<bool> runToolInTerminal(QString folder, QString toolId, QString executable) override;
    // osascript's "choose folder".
    QCoro::Task<std::optional<QString>> pickDirectory(QString initialPath, QString prompt) override;
    QCoro::Task<bool> isCloudSyncedPath(QString path) override;
    // "open <url>": the app that owns the URL's scheme takes it.
    QCoro::Task<bool> openDesktopApp(QString appPath, QString url) override;

    // The expression that asks for a folder.
    static QString chooseFolderScript(const QString& initialPath, const QString& prompt);
    // The shell command that opens the terminal tool in the folder.
    static QString terminalCommand(const QString& toolId, const QString& folder);

private:
    QCoro::Task<bool> runOpen(QStringList arguments);
    QCoro::Task<bool> runToEnd(QString program, QStringList arguments);

    ProcessContext m_context;
    MacOsICloudPath m_cloud;
};

} // namespace corvane::workspace
