#pragma once

#include "process_callbacks.h"

#include <QCoroTask>
#include <QString>

namespace corvane::workspace {

// Runs installers that need administrator rights: through the system's
// password dialog, or handed to the user's terminal, and the probes that
// decide which of these is possible. One implementation per platform (macOS:
// osascript and the Terminal application; Linux: pkexec and the user's
// terminal with sudo). The probes never raise: a missing program answers no.
class PrivilegedShell {
public:
    virtual ~PrivilegedShell() = default;

    // Runs the bash script as administrator after the password dialog; its
    // output lines (and the dialog's error text) go to the line callback, the
    // dialog's child process to the process callback (marked as running
    // beyond reach: stopping it does not stop the root script). Gives the
    // exit code.
    virtual QCoro::Task<int> runElevatedShellScript(QString script, LineCallback onLine, ProcessCallback onProcess) = 0;
    // Hands the install to the user's terminal, where it runs in a new
    // window and asks for the password itself: macOS runs the command there
    // (the interactive installer), Linux runs the script with sudo. True
    // when the terminal took it; otherwise the line callback has heard what
    // is missing.
    virtual QCoro::Task<bool> openElevatedTerminalScript(QString script, QString command, LineCallback onLine) = 0;
    virtual QCoro::Task<bool> canUsePrivilegedDialog() = 0;
    virtual QCoro::Task<bool> isAdministrator() = 0;
    virtual QCoro::Task<bool> hasCachedSudoCredentials() = 0;
    virtual QCoro::Task<bool> openManualHomebrewInstallTerminal() = 0;
    // The notice before the password dialog: what is being installed and
    // where to confirm ("Homebrew wird installiert. ...").
    virtual QString passwordDialogNotice(const QString& subject) const = 0;

protected:
    PrivilegedShell() = default;
    Q_DISABLE_COPY_MOVE(PrivilegedShell)
};

} // namespace corvane::workspace
