#include "homebrew_shell.h"

#include "shell_word.h"

#include "core/shell_quote.h"

#include <utility>

namespace corvane::workspace {

QString HomebrewShell::defaultInstallerUrl()
{
    return QStringLiteral("https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh");
}

HomebrewShell::HomebrewShell(core::SystemPaths paths, QString installerUrl)
    : m_paths(std::move(paths))
    , m_installerUrl(std::move(installerUrl))
{
}

QStringList HomebrewShell::binFolders(const core::SystemPaths& paths, const QString& home)
{
    return {
        paths.path(QStringLiteral("/home/linuxbrew/.linuxbrew/bin")),
        home + QStringLiteral("/.linuxbrew/bin"),
        paths.path(QStringLiteral("/opt/homebrew/bin")),
        paths.path(QStringLiteral("/usr/local/bin")),
    };
}

QString HomebrewShell::word(const QString& absolutePath) const
{
    return shellWord(m_paths.path(absolutePath));
}

// The first brew whose shellenv answers gives the environment. Only a brew
// that is there is started: every script of the app begins with this line,
// and a command that is not found still costs the shell a process each.
static QString firstShellenvLine(const QString& brews)
{
    return QStringLiteral("for _corvane_brew in %1; do if [ -x \"$_corvane_brew\" ] "
                          "&& _corvane_brew=\"$(\"$_corvane_brew\" shellenv 2>/dev/null)\"; then "
                          "eval \"$_corvane_brew\"; break; fi; done; unset _corvane_brew")
        .arg(brews);
}

QString HomebrewShell::environmentLine() const
{
    return firstShellenvLine(QStringLiteral("%1 %2 %3 \"$HOME/.linuxbrew/bin/brew\"")
                                 .arg(word(QStringLiteral("/opt/homebrew/bin/brew")),
                                     word(QStringLiteral("/usr/local/bin/brew")),
                                     word(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"))));
}

QString HomebrewShell::macOsEnvironmentLine() const
{
    return firstShellenvLine(QStringLiteral("%1 %2").arg(
        word(QStringLiteral("/opt/homebrew/bin/brew")), word(QStringLiteral("/usr/local/bin/brew"))));
}

QString HomebrewShell::macOsSearchPathLine() const
{
    return QStringLiteral("export PATH=%1:%2:%3:\"$PATH\"")
        .arg(word(QStringLiteral("/opt/homebrew/bin")), word(QStringLiteral("/opt/homebrew/sbin")),
            word(QStringLiteral("/usr/local/bin")));
}

QString HomebrewShell::installedTest(const QString& home) const
{
    QString test = QStringLiteral("command -v brew >/dev/null 2>&1");
    for (const QString& folder : binFolders(m_paths, home))
        test += QStringLiteral(" || [ -x %1 ]").arg(shellWord(folder + QStringLiteral("/brew")));
    return test;
}

QString HomebrewShell::runAsUserFunction(const QString& home) const
{
    // The command is looked for on the user's search path, the Homebrew
    // folders first (the script that calls it may have no Homebrew line),
    // as root by env run as the user. Root itself never searches them.
    QStringList userPath;
    for (const QString& folder : binFolders(m_paths, home))
        userPath << shellWord(folder);
    userPath << QStringLiteral("\"${PATH}\"");
    return QStringLiteral(
        "corvane_as_user() {\n"
        "  if [ \"$(%1 -u 2>/dev/null)\" = 0 ] && [ -n \"${USER:-}\" ] && [ \"${USER}\" != root ]; then\n"
        "    %2 -u \"${USER}\" -H %3 HOME=%4 PATH=%5 \"$@\"\n"
        "  else\n"
        "    PATH=%5 \"$@\"\n"
        "  fi\n"
        "}")
        .arg(word(QStringLiteral("/usr/bin/id")), word(QStringLiteral("/usr/bin/sudo")),
            word(QStringLiteral("/usr/bin/env")), shellWord(home), userPath.join(QLatin1Char(':')));
}

// Downloads the installer into a private file over HTTPS only, and runs it
// only when the whole download succeeded: a cut connection must not run half
// a script.
QString HomebrewShell::installerRun(bool interactive) const
{
    const QString run = interactive
        ? QStringLiteral("%1 -c \"$(cat \"$corvane_installer\")\"").arg(word(QStringLiteral("/bin/bash")))
        : QStringLiteral("corvane_as_user env NONINTERACTIVE=1 %1 -c \"$(cat \"$corvane_installer\")\"")
              .arg(word(QStringLiteral("/bin/bash")));
    return QStringLiteral(
        "corvane_installer=\"$(mktemp \"${TMPDIR:-/tmp}/corvane-homebrew-install.XXXXXX\")\" || exit 1\n"
        "trap 'rm -f \"$corvane_installer\"' EXIT\n"
        "if ! curl --fail --silent --show-error --location --proto '=https' --proto-redir '=https' "
        "--tlsv1.2 --output \"$corvane_installer\" %1; then\n"
        "  echo \"Homebrew-Installer konnte nicht heruntergeladen werden.\" >&2\n"
        "  exit 1\n"
        "fi\n"
        "%2\n")
        .arg(core::shellQuote(m_installerUrl), run);
}

QString HomebrewShell::installScript(const QString& home) const
{
    // No environment line: as root it would run the user's brew.
    return QStringLiteral("if %1; then\n").arg(installedTest(home))
        + QStringLiteral("  echo \"Homebrew ist bereits installiert.\"\n  exit 0\nfi\n") + runAsUserFunction(home)
        + QStringLiteral("\n") + installerRun(false);
}

QString HomebrewShell::interactiveInstallCommand() const
{
    return word(QStringLiteral("/bin/bash")) + QStringLiteral(" -c ") + core::shellQuote(installerRun(true));
}

} // namespace corvane::workspace
