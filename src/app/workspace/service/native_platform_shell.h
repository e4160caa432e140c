#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::workspace {

// The file-manager helpers of the main window and the settings screen: show
// a path in the file manager, open a folder, and ask for a folder with the
// system's folder chooser. Each runs the system tool with an explicit
// argument list (no shell) and never fails towards the caller.
class NativePlatformShell final {
public:
    explicit NativePlatformShell(ProcessContext context);
    Q_DISABLE_COPY_MOVE(NativePlatformShell)

    // True when the file manager was opened: an existing file is shown
    // selected, an existing folder is opened, else its existing parent.
    QCoro::Task<bool> revealPathInFileManager(QString path);
    QCoro::Task<bool> openPathInFileManager(QString path, bool createDirectoryIfMissing = false);
    // True when "open -a Terminal <path>" ended with 0 (a new Terminal
    // window in that folder).
    QCoro::Task<bool> openPathInTerminal(QString path);
    // The chosen folder, or none when the user cancelled.
    QCoro::Task<std::optional<QString>> pickDirectory(QString initialPath, QString prompt);

    // The label of the copy-path action.
    static QString copyPathLabel(const l10n::AppLocalizations& localizations);

    // The expression that asks for a folder.
    static QString chooseFolderScript(const QString& initialPath, const QString& prompt);

private:
    QCoro::Task<bool> runOpen(QStringList arguments);

    ProcessContext m_context;
};

} // namespace corvane::workspace
