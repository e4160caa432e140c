/*
 * Answers questions about the cv tool by running it and by reading the shell's start-up files. The
 * version output is the base for the installed test and can be handed to the parser. The PATH test
 * is separate from it: it looks at the text of the files, not at the running process's PATH.
 */
#include "cv_cli_probe.h"

#include "asdf_shell_configuration.h"
#include "default_shell_startup_files.h"

#include "workspace/process/command_runner.h"

#include <QRegularExpression>

namespace corvane::workspace {

CvCliProbe::CvCliProbe(const CommandRunner& runner, const DefaultShellStartupFiles& startupFiles)
    : m_runner(runner)
    , m_startupFiles(startupFiles)
{
}

QCoro::Task<std::optional<QString>> CvCliProbe::readCvCliVersionOutput() const
{
    co_return co_await m_runner.runCommand(toolId, QStringList(QStringLiteral("--version")));
}

QCoro::Task<bool> CvCliProbe::cvCliIsInstalled() const
{
    const std::optional<QString> output = co_await readCvCliVersionOutput();
    // A command that succeeds but prints just white space counts as not installed.
    co_return output && !output->trimmed().isEmpty();
}

QCoro::Task<bool> CvCliProbe::cvCliDefaultShellPathIsConfigured() const
{
    co_return m_startupFiles.allHold([](const QString& text, AsdfManagedShell shell, bool interactiveOnly) {
        return shellStartupTextHasEntry(text, shellPathEntry(), shell, interactiveOnly);
    });
}

const ShellPathEntry& CvCliProbe::shellPathEntry()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const ShellPathEntry entry {
        { QStringLiteral("# cv CLI (Corvane)"), QStringLiteral("# added by Corvane local client"),
            QStringLiteral("$HOME/.local/bin"), QStringLiteral(".local/bin:") },
        { QStringLiteral("${HOME}/.local/bin"), QStringLiteral("${HOME}/.local/bin/") },
    };
    return entry;
}

std::optional<QString> CvCliProbe::parseCvCliVersion(const QString& output)
{
    if (output.trimmed().isEmpty())
        return std::nullopt;
    const QString firstLine = output.section(QLatin1Char('\n'), 0, 0).trimmed();
    // The part after the hyphen must be digits: "cv 2.0.1-5" gives "2.0.1-5", while "cv
    // 2.0.1-beta" gives "2.0.1".
    static const QRegularExpression version(QStringLiteral("(\\d+\\.\\d+\\.\\d+(?:-\\d+)?)"));
    const QRegularExpressionMatch match = version.match(firstLine);
    return match.hasMatch() ? match.captured(1) : firstLine;
}

} // namespace corvane::workspace
