/*
 * Puts shell scripts together as text and returns each with its label as an install step; no
 * command is run here. A script that needs asdf starts with the preamble that finds or installs
 * it, goes on with the exit for a missing asdf where the step checks for that, and ends with the
 * step's own commands. Small helpers supply the repeated pieces: a test whether a listing holds a
 * line, the command that adds a plug-in, and the one that sets a default version. The table of
 * plug-in addresses serves both the step for the whole set and the step for a single plug-in.
 */
#include "asdf_install_steps.h"

#include "shell_path_block_script.h"

#include "workspace/tools/asdf_preamble.h"

#include "core/shell_quote.h"

#include <QHash>

#include <utility>

namespace corvane::workspace {

namespace {

using core::shellQuote;

// Belongs right after the preamble, so that the commands behind it can count on asdf being found.
const QString asdfMissingExit = QStringLiteral("command -v asdf >/dev/null 2>&1 || exit 1\n");

// Holds when a line of the command's output, without surrounding blanks and
// asdf's "*" mark of the current version, is the text.
QString listHolds(const QString& command, const QString& text)
{
    // The grep at the end of the pipe decides, so an empty listing counts as not found. With -x
    // and -F the whole line has to equal the text literally: " *22.14.0" is cut to "22.14.0" and
    // matches, "122.14.0" does not, and the dots stand for themselves.
    return QStringLiteral("%1 2>/dev/null | sed -e 's/^[[:space:]*]*//' -e 's/[[:space:]]*$//' | grep -qxF -- %2")
        .arg(command, shellQuote(text));
}

QString addPluginCommand(const QString& plugin, const std::optional<QString>& repository)
{
    // Without an address, or with an empty one, the command holds the name alone and asdf looks up
    // the repository by itself.
    QString command = QStringLiteral("asdf plugin add ") + shellQuote(plugin);
    if (repository && !repository->isEmpty())
        command += QLatin1Char(' ') + shellQuote(*repository);
    return command;
}

// asdf's current command first, the older one when that fails; the step
// fails when neither works.
QString makeDefault(const QString& plugin, const QString& version)
{
    // The shell takes the || chain from left to right, so exit 1 is reached only after both
    // commands have failed. The plug-in name goes in unquoted and has to be a plain word, as
    // nodejs and java are.
    return QStringLiteral("asdf set -u %1 %2 || asdf global %1 %2 || exit 1\n").arg(plugin, shellQuote(version));
}

} // namespace

AsdfInstallSteps::AsdfInstallSteps(HomebrewShell homebrew, core::SystemPaths paths, QString pluginHost)
    : m_homebrew(std::move(homebrew))
    , m_paths(std::move(paths))
    , m_pluginHost(std::move(pluginHost))
{
    // pluginRepository joins host and path without a separator, so the slash has to be there
    // already.
    if (!m_pluginHost.endsWith(QLatin1Char('/')))
        m_pluginHost += QLatin1Char('/');
}

std::optional<QString> AsdfInstallSteps::pluginRepository(const QString& plugin) const
{
    // Built once, at the first call. The values are paths below the host and must not begin with a
    // slash.
    static const QHash<QString, QString> repositories = {
        { QStringLiteral("nodejs"), QStringLiteral("asdf-vm/asdf-nodejs.git") },
        { QStringLiteral("flutter"), QStringLiteral("oae/asdf-flutter.git") },
        { QStringLiteral("java"), QStringLiteral("halcyon/asdf-java.git") },
        { QStringLiteral("python"), QStringLiteral("asdf-community/asdf-python.git") },
        { QStringLiteral("php"), QStringLiteral("asdf-community/asdf-php.git") },
        { QStringLiteral("ruby"), QStringLiteral("asdf-vm/asdf-ruby.git") },
    };
    const auto found = repositories.constFind(plugin);
    if (found == repositories.constEnd())
        return std::nullopt;
    return m_pluginHost + *found;
}

QString AsdfInstallSteps::preamble() const
{
    return AsdfPreamble(m_homebrew).script(AsdfPreamble::MissingAsdf::installWithHomebrew);
}

QString AsdfInstallSteps::shellPathFunctions() const
{
    return ShellPathBlockScript::functions(ShellPathBlockScript::asdfShims(), m_paths);
}

InstallStep AsdfInstallSteps::ensureAsdfStep() const
{
    // The version call shows that asdf starts, not just that a command of that name exists. The
    // shell set-up comes last, so its status becomes the script's.
    return { QStringLiteral("asdf sicherstellen"),
        preamble() + asdfMissingExit + QStringLiteral("asdf --version || exit 1\n") + shellPathFunctions()
            + QStringLiteral("_cv_asdf_ensure_shell_path") };
}

InstallStep AsdfInstallSteps::ensureAsdfShellPathStep() const
{
    // Leaves out the preamble: this step neither looks for asdf nor installs it.
    return { QStringLiteral("asdf in der Standard-Shell einrichten"),
        shellPathFunctions() + QStringLiteral("_cv_asdf_ensure_shell_path") };
}

InstallStep AsdfInstallSteps::ensureAsdfPluginsStep() const
{
    // Every plug-in is tried; the step fails when any of them is still
    // missing afterwards, and says which.
    QString script = preamble() + asdfMissingExit + QStringLiteral("_cv_missing_plugins=\"\"\n");
    const QStringList plugins = { QStringLiteral("nodejs"), QStringLiteral("flutter"), QStringLiteral("java"),
        QStringLiteral("hugo"), QStringLiteral("python"), QStringLiteral("php") };
    for (const QString& plugin : plugins) {
        const QString listed = listHolds(QStringLiteral("asdf plugin list"), plugin);
        // The same listing test goes in before and after the add. The exit code of the add is not
        // looked at; only the second listing decides whether the plug-in counts as missing.
        script += QStringLiteral("if ! %1; then\n"
                                 "  %2\n"
                                 "  if ! %1; then\n"
                                 "    echo %3\n"
                                 "    _cv_missing_plugins=\"$_cv_missing_plugins %4\"\n"
                                 "  fi\n"
                                 "fi\n")
                      .arg(listed, addPluginCommand(plugin, pluginRepository(plugin)),
                          shellQuote(QStringLiteral("asdf Plugin %1 konnte nicht hinzugefügt werden.").arg(plugin)),
                          plugin);
    }
    // Each name was appended with a blank before it, so flutter and php give "Fehlende asdf
    // Plugins: flutter php". An empty variable means that no plug-in is missing.
    script += QStringLiteral("if [ -n \"$_cv_missing_plugins\" ]; then\n"
                             "  echo \"Fehlende asdf Plugins:$_cv_missing_plugins\"\n"
                             "  exit 1\n"
                             "fi\n");
    return { QStringLiteral("asdf und Plugins sicherstellen"), script.trimmed() };
}

InstallStep AsdfInstallSteps::addAsdfPluginStep(
    const QString& label, const QString& plugin, const std::optional<QString>& repositoryUrl) const
{
    const QString listed = listHolds(QStringLiteral("asdf plugin list"), plugin);
    QString script = preamble() + asdfMissingExit;
    // A plug-in that is listed already is not added again. The listing on the last line gives the
    // result, so a failed add ends the step with 1.
    script
        += QStringLiteral("if ! %1; then\n  %2\nfi\n%1 || exit 1").arg(listed, addPluginCommand(plugin, repositoryUrl));
    return { label, script };
}

InstallStep AsdfInstallSteps::pluginStep(const QString& label, const QString& plugin) const
{
    return addAsdfPluginStep(label, plugin, pluginRepository(plugin));
}

InstallStep AsdfInstallSteps::ensureNodeRuntimeStep() const
{
    QString script = preamble() + asdfMissingExit;
    // Each command's failure ends the step: another Node.js on PATH must not
    // make a failed install look done.
    script += AsdfPreamble::installLockFunctionName + QStringLiteral(" asdf install nodejs ") + shellQuote(nodeVersion)
        + QStringLiteral(" || exit 1\n");
    // The default has to be set before node and npm are called, because asdf's shims choose the
    // version by it.
    script += makeDefault(QStringLiteral("nodejs"), nodeVersion);
    script += QStringLiteral("asdf reshim nodejs || exit 1\nnode --version || exit 1\nnpm --version");
    return { QStringLiteral("Node Runtime über asdf sicherstellen"), script };
}

InstallStep AsdfInstallSteps::npmCliStep(const QString& label, const QString& package) const
{
    QString script = preamble();
    // 127 is the shell's own code for a command that was not found.
    script += QStringLiteral("if ! command -v npm >/dev/null 2>&1; then\n"
                             "  echo \"npm nicht im PATH (asdf shims fehlen)\"\n"
                             "  exit 127\n"
                             "fi\n");
    // The reshim makes the package's new commands reachable through asdf's shims. The && keeps it
    // for a successful install and passes npm's failure on as the step's.
    script += QStringLiteral("npm install -g %1 && asdf reshim nodejs").arg(shellQuote(package));
    return { label, script };
}

InstallStep AsdfInstallSteps::androidJavaStep() const
{
    QString script = preamble() + asdfMissingExit;
    // A second run finds the version listed and goes straight on to the default. With no Java
    // installed the listing holds no match, which leads to the install.
    script += QStringLiteral("if ! %1; then\n  %2 asdf install java %3 || exit 1\nfi\n")
                  .arg(listHolds(QStringLiteral("asdf list java"), androidJavaVersion),
                      AsdfPreamble::installLockFunctionName, shellQuote(androidJavaVersion));
    script += makeDefault(QStringLiteral("java"), androidJavaVersion);
    // A failing reshim is tolerated here, unlike in the Node.js step; java -version comes last and
    // gives the step its result.
    script += QStringLiteral("asdf reshim java || true\njava -version");
    return { QStringLiteral("Java für Android-Builds einrichten"), script };
}

} // namespace corvane::workspace
