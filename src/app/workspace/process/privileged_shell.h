#pragma once

#include "process_callbacks.h"

#include <QCoroTask>
#include <QString>

namespace corvane::workspace {

// Runs installers that need administrator rights: through the system's
// password dialog, or handed to the Terminal application, and the probes
// that decide which of these is possible.
class PrivilegedShell {
public:
    virtual ~PrivilegedShell() = default;

    // Runs the bash script as administrator after the password dialog; its
    // output lines (and the dialog's error text) go to the line callback, the
    // dialog's child process to the process callback. Gives the exit code.
    virtual QCoro::Task<int> runElevatedShellScript(QString script, LineCallback onLine, ProcessCallback onProcess) = 0;
    // Asks the Terminal application to run the command in a new window as the
    // user; true when it accepted.
    virtual QCoro::Task<bool> openElevatedTerminalScript(QString command) = 0;
    virtual QCoro::Task<bool> canUsePrivilegedDialog() = 0;
    virtual QCoro::Task<bool> isAdministrator() = 0;
    virtual QCoro::Task<bool> hasCachedSudoCredentials() = 0;
    virtual QCoro::Task<bool> isHomebrewInstalled() = 0;
    virtual QCoro::Task<bool> openManualHomebrewInstallTerminal() = 0;

protected:
    PrivilegedShell() = default;
    Q_DISABLE_COPY_MOVE(PrivilegedShell)
};

} // namespace corvane::workspace
