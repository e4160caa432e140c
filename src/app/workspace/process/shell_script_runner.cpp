#include "shell_script_runner.h"

#include "streaming_process.h"

#include <utility>

namespace corvane::workspace {

ShellScriptRunner::ShellScriptRunner(ProcessContext context, HomebrewShell homebrew)
    : m_context(std::move(context))
    , m_homebrew(std::move(homebrew))
{
}

QCoro::Task<int> ShellScriptRunner::runShellScript(QString script, LineCallback onLine, ProcessCallback onProcess) const
{
    const QString text = m_homebrew.environmentLine() + QStringLiteral("\n\n") + script;
    const QStringList arguments = { QStringLiteral("-c"), text };
    co_return co_await runStreamingProcess(
        m_context, m_context.path(QStringLiteral("/bin/bash")), arguments, std::move(onLine), std::move(onProcess));
}

QCoro::Task<int> ShellScriptRunner::runElevatingScript(
    QString script, LineCallback onLine, ProcessCallback onProcess) const
{
    const QStringList arguments = { QStringLiteral("-p"), QStringLiteral("-c"), script };
    // In the root folder: its root calls (sudo keeps the working folder)
    // then start there, never in the app's current folder, where a file of
    // the user's (a .git folder, a configuration file) would be read as root.
    const std::function<void(QProcess&)> inRootFolder
        = [](QProcess& process) { process.setWorkingDirectory(QStringLiteral("/")); };
    co_return co_await runStreamingProcess(m_context, m_context.path(QStringLiteral("/bin/bash")), arguments,
        std::move(onLine), std::move(onProcess), inRootFolder);
}

} // namespace corvane::workspace
