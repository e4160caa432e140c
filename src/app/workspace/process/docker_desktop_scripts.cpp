/*
 * Builds the shell text that checks for, installs and starts Docker Desktop on macOS; nothing is
 * run here. The check and wait scripts are put together from header(), which sets the environment
 * and the search path, and functions(), which defines the shell helpers, and both must stand
 * before the first helper call. The install script uses neither: it brings its own function for
 * running Homebrew as the user. Absolute paths go through m_paths first and are quoted afterwards.
 */
#include "docker_desktop_scripts.h"

#include "shell_word.h"

#include <utility>

namespace corvane::workspace {

DockerDesktopScripts::DockerDesktopScripts(core::SystemPaths paths, HomebrewShell homebrew, Waiting waiting)
    : m_paths(std::move(paths))
    , m_homebrew(std::move(homebrew))
    , m_waiting(waiting)
{
}

// The result is a complete shell word and belongs in unquoted places of a script; header() needs
// its own escaping because its paths stand inside double quotes.
QString DockerDesktopScripts::word(const QString& absolutePath) const
{
    return shellWord(m_paths.path(absolutePath));
}

QString DockerDesktopScripts::header() const
{
    // The backslash must be replaced first. A path a$b becomes a\$b; with the backslash last, the
    // one just added would be doubled to a\\$b and the shell would expand $b.
    const auto inDoubleQuotes = [this](const QString& absolutePath) {
        QString text = m_paths.path(absolutePath);
        for (const QChar special : { QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('$'), QLatin1Char('`') })
            text.replace(special, QStringLiteral("\\") + special);
        return text;
    };
    // The export comes after the Homebrew line, so its folders go ahead of whatever search path
    // that line leaves. ${HOME} and ${PATH} stay unexpanded here and get their values when the
    // script runs.
    return m_homebrew.environmentLine() + QLatin1Char('\n')
        + QStringLiteral("export PATH=\"%1:%2:${HOME}/.docker/bin:${PATH}\"\n")
              .arg(inDoubleQuotes(QStringLiteral("/usr/local/bin")),
                  inDoubleQuotes(QStringLiteral("/opt/homebrew/bin")));
}

QString DockerDesktopScripts::functions() const
{
    const QString app = word(QStringLiteral("/Applications/Docker.app"));
    const QString bundledCli = word(QStringLiteral("/Applications/Docker.app/Contents/Resources/bin/docker"));
    // corvane_docker_cli prefers a docker on the search path and falls back to the one inside the
    // app bundle, which works before any links exist. "local cli" stands apart from the assignment
    // because local would hide the exit status that "|| return 1" needs. Failures of open are
    // ignored, as the engine's answer decides. The deadline uses the shell's SECONDS counter: at
    // 12 with a limit of 300 it is 312. The loop looks before it sleeps, so a running engine
    // returns at once.
    return QStringLiteral(
        "corvane_docker_cli() {\n"
        "  if command -v docker >/dev/null 2>&1; then\n"
        "    command -v docker\n"
        "  elif [ -x %1 ]; then\n"
        "    echo %1\n"
        "  else\n"
        "    return 1\n"
        "  fi\n"
        "}\n"
        "corvane_docker_daemon_running() {\n"
        "  local cli\n"
        "  cli=\"$(corvane_docker_cli)\" || return 1\n"
        "  \"$cli\" info >/dev/null 2>&1\n"
        "}\n"
        "corvane_docker_desktop_installed() {\n"
        "  [ -d %2 ]\n"
        "}\n"
        "corvane_docker_start_and_wait() {\n"
        "  corvane_docker_desktop_installed || return 1\n"
        "  echo \"Starte Docker Desktop...\"\n"
        "  open -gja Docker >/dev/null 2>&1 || open %2 >/dev/null || true\n"
        "  local deadline=$((SECONDS + %3))\n"
        "  while [ \"$SECONDS\" -lt \"$deadline\" ]; do\n"
        "    if corvane_docker_daemon_running; then\n"
        "      local cli\n"
        "      cli=\"$(corvane_docker_cli)\"\n"
        "      echo \"Docker-Daemon läuft\"\n"
        "      \"$cli\" --version\n"
        "      \"$cli\" info --format '{{.ServerVersion}}' 2>/dev/null || true\n"
        "      return 0\n"
        "    fi\n"
        "    sleep %4\n"
        "  done\n"
        "  echo \"Docker Desktop wurde gestartet, antwortet aber noch nicht.\"\n"
        "  echo \"Bitte Initialisierung im Docker-Desktop-Fenster abschließen und erneut versuchen.\"\n"
        "  return 1\n"
        "}\n")
        .arg(bundledCli, app, QString::number(m_waiting.limit.count()), QString::number(m_waiting.interval.count()));
}

// The engine is asked before the app folder, so any engine that answers gives 0, even without
// Docker Desktop. With the app present, the result of the wait is passed on: 0, or 1 when the
// engine did not answer in time. The value 10 therefore stays distinct from a start that failed,
// and tells the caller to install.
QString DockerDesktopScripts::checkScript() const
{
    return header() + functions()
        + QStringLiteral("if corvane_docker_daemon_running; then\n"
                         "  echo \"Docker Desktop ist bereit\"\n"
                         "  \"$(corvane_docker_cli)\" --version\n"
                         "  exit 0\n"
                         "fi\n"
                         "if corvane_docker_desktop_installed; then\n"
                         "  corvane_docker_start_and_wait\n"
                         "  exit $?\n"
                         "fi\n"
                         "echo \"Docker Desktop muss installiert werden...\"\n"
                         "exit %1\n")
              .arg(desktopMissingExitCode);
}

// Ends with 0 once the engine answers, and with 1 when the app folder is still absent or the limit
// passes.
QString DockerDesktopScripts::waitScript() const
{
    return header() + functions()
        + QStringLiteral("echo \"Warte auf Docker Desktop nach der Installation...\"\n"
                         "corvane_docker_start_and_wait\n"
                         "exit $?\n");
}

// The cleanup steps end in "|| true" because a formula or link that is absent is the normal case
// and must not count as a failure. The last command has no such tail, so the exit status of the
// cask installation becomes that of the script. The definition of corvane_as_user has to come
// first, since the Homebrew calls below go through it.
QString DockerDesktopScripts::installScript(const QString& home) const
{
    // As administrator, only the links in the system folders are handled
    // here, with the system's programs, below the two Homebrew prefixes of
    // macOS written as literals (never a prefix a program of the user's
    // names); every Homebrew command runs as the user (Homebrew refuses
    // root, and its caches in the home folder must stay the user's), and
    // nothing of Homebrew's runs before.
    return m_homebrew.runAsUserFunction(home) + QLatin1Char('\n')
        + QStringLiteral("mkdir -p %1 2>/dev/null || true\n"
                         "echo \"Entferne konfliktierende Docker-CLI-Formeln...\"\n"
                         "for formula in docker docker-compose docker-completion; do\n"
                         "  corvane_as_user brew uninstall \"$formula\" || true\n"
                         "done\n"
                         "corvane_as_user brew uninstall --cask docker --force || true\n"
                         "corvane_as_user brew cleanup || true\n"
                         "corvane_as_user brew autoremove || true\n"
                         "for base in %2 %3; do\n"
                         "  for name in docker docker-compose docker-credential-desktop docker-credential-osxkeychain "
                         "docker-credential-ecr-login com.docker.cli hub-tool kubectl.docker docker-index; do\n"
                         "    rm -f \"$base/bin/$name\" 2>/dev/null || true\n"
                         "  done\n"
                         "  rm -f \"$base/etc/bash_completion.d/docker\" \"$base/share/zsh/site-functions/_docker\" "
                         "\"$base/share/fish/vendor_completions.d/docker.fish\" 2>/dev/null || true\n"
                         "done\n"
                         "echo \"Installiere Docker Desktop...\"\n"
                         "corvane_as_user brew install --cask docker\n")
              .arg(word(QStringLiteral("/usr/local/cli-plugins")), word(QStringLiteral("/opt/homebrew")),
                  word(QStringLiteral("/usr/local")));
}

// The semicolon lets the installation go ahead even if the environment line ends with an error.
QString DockerDesktopScripts::terminalCommand() const
{
    return m_homebrew.macOsEnvironmentLine() + QStringLiteral("; brew install --cask docker");
}

} // namespace corvane::workspace
