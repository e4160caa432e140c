#pragma once

#include "homebrew_shell.h"
#include "privileged_shell.h"
#include "process_context.h"
#include "terminal_launcher_linux.h"

namespace corvane::workspace {

// The privileged shell of a Linux desktop: the elevated run goes through
// pkexec (polkit's password dialog) where it exists; the hand-off opens the
// user's terminal, where sudo runs the script and asks for the password.
// Cached sudo rights are the install step's first choice (it then runs the
// script as the user, whose own sudo calls need no password).
class LinuxPrivilegedShell final : public PrivilegedShell {
public:
    LinuxPrivilegedShell(ProcessContext context, HomebrewShell homebrew,
        std::chrono::milliseconds terminalWait = LinuxTerminalLauncher::defaultForegroundWait);

    // "pkexec /bin/bash -c <script>" (the root shell first prints a mark of
    // the script's start, which the output leaves out); the script's output
    // comes straight through. pkexec's
    // own answers when no password was given (126: the dialog was dismissed,
    // 127: not authorised or no authentication possible) come with a line
    // that says so; the same exit codes of the script itself come without.
    QCoro::Task<int> runElevatedShellScript(QString script, LineCallback onLine, ProcessCallback onProcess) override;
    // A window of the system's terminal (LinuxTerminalLauncher::
    // findSystemTerminal) in the home folder that runs "sudo -H /usr/bin/env
    // -i <root's literals> /bin/bash -p -c" with the script (the command is
    // not used).
    QCoro::Task<bool> openElevatedTerminalScript(QString script, QString command, LineCallback onLine) override;
    // pkexec is there.
    QCoro::Task<bool> canUsePrivilegedDialog() override;
    // A member of sudo, wheel or admin.
    QCoro::Task<bool> isAdministrator() override;
    // "sudo -n -v" succeeds.
    QCoro::Task<bool> hasCachedSudoCredentials() override;
    // The interactive Homebrew installer in a terminal window, as the user.
    QCoro::Task<bool> openManualHomebrewInstallTerminal() override;
    QString passwordDialogNotice(const QString& subject) const override;

private:
    QString home() const;
    // The script as root runs it (ElevatedScript::text).
    QString rootScript(const QString& user, const QString& script) const;

    ProcessContext m_context;
    HomebrewShell m_homebrew;
    LinuxTerminalLauncher m_terminal;
};

} // namespace corvane::workspace
