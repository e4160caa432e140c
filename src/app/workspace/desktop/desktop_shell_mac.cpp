// The macOS desktop.

#include "desktop_shell_mac.h"

#include "workspace/process/child_process.h"
#include "workspace/process/path_operand.h"

#include "core/apple_script_quote.h"

#include <utility>

namespace corvane::workspace {

// m_cloud takes the member m_context, since the parameter has been moved from; m_context must
// therefore stay declared before m_cloud.
MacOsDesktopShell::MacOsDesktopShell(ProcessContext context)
    : m_context(std::move(context))
    , m_cloud(m_context)
{
}

QCoro::Task<bool> MacOsDesktopShell::showFileInFileManager(QString file)
{
    // "-R" makes open reveal the file in the Finder instead of opening it in its application.
    const QStringList arguments = QStringList { QStringLiteral("-R") } + PathOperand::arguments(file);
    co_return co_await runOpen(arguments);
}

QCoro::Task<bool> MacOsDesktopShell::openFolderInFileManager(QString folder)
{
    const QStringList arguments = PathOperand::arguments(folder);
    co_return co_await runOpen(arguments);
}

QCoro::Task<bool> MacOsDesktopShell::openTerminal(QString folder)
{
    const QStringList arguments
        = QStringList { QStringLiteral("-a"), QStringLiteral("Terminal") } + PathOperand::arguments(folder);
    co_return co_await runOpen(arguments);
}

// "&&" keeps the tool from starting in the wrong folder when the change of directory fails. toolId
// goes in as it stands, so it has to be a plain command word such as claude.
QString MacOsDesktopShell::terminalCommand(const QString& toolId, const QString& folder)
{
    return PathOperand::changeDirectoryCommand(folder) + QStringLiteral(" && ") + toolId;
}

// The shell command is built first and then quoted as a whole, so that AppleScript reads it as one
// string and hands it to the shell unchanged.
QCoro::Task<bool> MacOsDesktopShell::runToolInTerminal(QString folder, QString toolId, QString executable)
{
    Q_UNUSED(executable) // The Terminal's own shell finds the tool.
    const QString statement = QStringLiteral("tell application \"Terminal\" to do script ")
        + core::appleScriptQuote(terminalCommand(toolId, folder));
    const QStringList arguments { QStringLiteral("-e"), statement };
    co_return co_await runToEnd(m_context.path(QStringLiteral("/usr/bin/osascript")), arguments);
}

QCoro::Task<std::optional<QString>> MacOsDesktopShell::pickDirectory(QString initialPath, QString prompt)
{
    const QStringList arguments { QStringLiteral("-e"), chooseFolderScript(initialPath, prompt) };
    // No limit is passed here, unlike in runToEnd, because the user may leave the dialog open for
    // as long as they like.
    const std::optional<ProcessRun> result
        = co_await tryRunProgram(m_context, QStringLiteral("osascript"), arguments, std::nullopt);
    // osascript ends with an error when the user cancels, so a cancel and a failed run both come
    // out as no folder.
    if (!result || !result->succeeded())
        co_return std::nullopt;
    // osascript ends its output with a line break, which must not become part of the path.
    const QString chosen = QString::fromUtf8(result->standardOutput).trimmed();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

// For the prompt Pick and the folder /tmp this gives: POSIX path of (choose folder with prompt
// "Pick" default location POSIX file "/tmp"). A blank initial path leaves out the default location
// clause, and the chooser picks its own start.
QString MacOsDesktopShell::chooseFolderScript(const QString& initialPath, const QString& prompt)
{
    const QString initial = initialPath.trimmed();
    QString script = QStringLiteral("POSIX path of (choose folder with prompt ") + core::appleScriptQuote(prompt);
    if (!initial.isEmpty())
        script += QStringLiteral(" default location POSIX file ") + core::appleScriptQuote(initial);
    return script + QLatin1Char(')');
}

QCoro::Task<bool> MacOsDesktopShell::isCloudSyncedPath(QString path)
{
    co_return co_await m_cloud.isICloudSyncedPath(std::move(path));
}

QCoro::Task<bool> MacOsDesktopShell::openDesktopApp(QString appPath, QString url)
{
    Q_UNUSED(appPath) // The URL's scheme names the app.
    const QStringList arguments { url };
    co_return co_await runToEnd(m_context.path(QStringLiteral("/usr/bin/open")), arguments);
}

// Waits for open without a limit and looks it up by name; a run that gave no result counts as
// false, just like one that failed.
QCoro::Task<bool> MacOsDesktopShell::runOpen(QStringList arguments)
{
    const std::optional<ProcessRun> result
        = co_await tryRunProgram(m_context, QStringLiteral("open"), std::move(arguments), std::nullopt);
    const bool succeeded = result && result->succeeded();
    co_return succeeded;
}

// Used for the calls that should answer quickly: the context's probe limit bounds the wait, and a
// missing result is reported as false.
QCoro::Task<bool> MacOsDesktopShell::runToEnd(QString program, QStringList arguments)
{
    const std::optional<ProcessRun> run
        = co_await tryRunProgram(m_context, std::move(program), std::move(arguments), m_context.probeLimit());
    const bool succeeded = run && run->succeeded();
    co_return succeeded;
}

} // namespace corvane::workspace
