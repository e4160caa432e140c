#pragma once

#include "homebrew_shell.h"
#include "privileged_shell.h"
#include "process_context.h"

#include <chrono>

namespace corvane::workspace {

// The privileged shell of macOS: the elevated run goes through osascript's
// "do shell script ... with administrator privileges" (the system's password
// dialog), the hand-off through the Terminal application.
class MacOsPrivilegedShellService final : public PrivilegedShell {
public:
    static constexpr std::chrono::milliseconds defaultLogPollInterval = std::chrono::milliseconds(100);

    MacOsPrivilegedShellService(ProcessContext context, HomebrewShell homebrew,
        std::chrono::milliseconds logPollInterval = defaultLogPollInterval);

    // The elevated script goes to root as an argument of bash, started with
    // an empty environment but for root's HOME; its output goes, through a
    // writer that runs as the user ("sudo -u"), to a log in a private folder
    // (mode 0700, a name nobody can guess) in the temporary folder that is
    // followed while it runs and goes when the run ends, whatever its
    // outcome.
    QCoro::Task<int> runElevatedShellScript(QString script, LineCallback onLine, ProcessCallback onProcess) override;
    // The Terminal's "do script" of the command (the script is not used).
    QCoro::Task<bool> openElevatedTerminalScript(QString script, QString command, LineCallback onLine) override;
    QCoro::Task<bool> canUsePrivilegedDialog() override;
    QCoro::Task<bool> isAdministrator() override;
    QCoro::Task<bool> hasCachedSudoCredentials() override;
    QCoro::Task<bool> openManualHomebrewInstallTerminal() override;
    QString passwordDialogNotice(const QString& subject) const override;

private:
    ProcessContext m_context;
    HomebrewShell m_homebrew;
    std::chrono::milliseconds m_logPollInterval;
};

} // namespace corvane::workspace
