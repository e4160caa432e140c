/*
 * Turns a tool id into the shell scripts that remove the tool; nothing is run here.
 * resolveUninstallationSteps builds a script for asdf plug-ins from the id itself and looks other
 * ids up in routesOf, from which chooseRoute picks by platform. Most scripts treat "nothing there
 * to remove" as success and pass on the status of a removal that failed, since ToolUninstaller
 * checks afterwards whether the tool is really gone. An empty step list is the sign that an id has
 * no removal.
 */
#include "uninstall_step_table.h"

#include "workspace/tools/asdf_preamble.h"

#include "core/shell_quote.h"

#include <utility>

namespace corvane::workspace {

namespace {

using core::shellQuote;

// _cv_brew_remove KIND NAME [KIND NAME]...: removes the first of the given
// Homebrew packages that is installed ("--cask" or "--formula"); a failed
// removal fails, none of them installed counts as removed.
const QString brewRemoveFunction = QStringLiteral("_cv_brew_remove() {\n"
                                                  "  if ! command -v brew >/dev/null 2>&1; then\n"
                                                  "    echo \"Homebrew nicht gefunden\"\n"
                                                  "    return 1\n"
                                                  "  fi\n"
                                                  "  local first=\"$2\"\n"
                                                  "  while [ \"$#\" -ge 2 ]; do\n"
                                                  "    if brew list \"$1\" \"$2\" >/dev/null 2>&1; then\n"
                                                  "      brew uninstall \"$1\" \"$2\"\n"
                                                  "      return\n"
                                                  "    fi\n"
                                                  "    shift 2\n"
                                                  "  done\n"
                                                  "  echo \"$first ist nicht über Homebrew installiert.\"\n"
                                                  "}\n");

// The packages as alternating kinds and names. A cask among them makes the
// step one for macOS (casks exist there only).
InstallStep brewRemoval(const char* label, const QStringList& packages)
{
    // The script is the function's definition, which ends in a newline, followed by this one call.
    // The words are quoted one by one, so a kind and its name stay separate arguments.
    QString call = QStringLiteral("_cv_brew_remove");
    for (const QString& word : packages)
        call += QLatin1Char(' ') + shellQuote(word);
    InstallStep step { QString::fromUtf8(label), brewRemoveFunction + call };
    // One cask is enough: cursor, with a cask and a formula, becomes a step for macOS alone, while
    // git, with just a formula, keeps the step's default.
    if (packages.contains(QStringLiteral("--cask")))
        step.onlyOn = core::Platform::macOs;
    return step;
}

// Kind first, then name, because the shell function reads its arguments in such pairs. Joining
// lists with + sets the order in which the packages are tried.
QStringList cask(const char* name)
{
    return { QStringLiteral("--cask"), QString::fromUtf8(name) };
}

QStringList formula(const char* name)
{
    return { QStringLiteral("--formula"), QString::fromUtf8(name) };
}

} // namespace

UninstallStepTable::UninstallStepTable(HomebrewShell homebrew, core::Platform platform)
    : m_homebrew(std::move(homebrew))
    , m_platform(platform)
{
}

bool UninstallStepTable::supportsToolUninstall(const QString& toolId) const
{
    // Refused by name, although routesOf has no entry for them either; the refusal so holds even
    // if one is added there.
    if (toolId == QLatin1String("brew") || toolId == QLatin1String("gitlab-token")
        || toolId == QLatin1String("xcode-clt"))
        return false;
    // Has no steps in this table; ToolUninstaller removes it through the extension service.
    if (toolId == QLatin1String("corvane-extension"))
        return true;
    // Support is decided by building the steps, so the answer cannot drift from what a removal
    // would do. It depends on the platform as well, and any id that begins with "asdf-plugin-"
    // counts as supported, installed or not.
    return !resolveUninstallationSteps(toolId).isEmpty();
}

InstallSteps UninstallStepTable::resolveUninstallationSteps(const QString& toolId) const
{
    const QString pluginPrefix = QStringLiteral("asdf-plugin-");
    if (!toolId.startsWith(pluginPrefix))
        return unixUninstallationStepsFor(toolId);
    // Quoted because the name becomes part of a shell script. The label further down uses the
    // plain name.
    const QString plugin = shellQuote(toolId.mid(pluginPrefix.size()));
    // A removal has no reason to bring asdf in, so the preamble is told to leave it missing, and
    // the script tests for the command itself.
    QString script = AsdfPreamble(m_homebrew).script(AsdfPreamble::MissingAsdf::leaveMissing);
    // The number in arg applies to this literal alone, so percent signs in the preamble are
    // untouched, and it fills both %1. The second command is the older spelling of the first. It
    // runs when the first fails, and its status then becomes the script's; the first one's error
    // text is dropped so that it does not appear before a fallback that works.
    script += QStringLiteral("if ! command -v asdf >/dev/null 2>&1; then\n"
                             "  echo \"asdf nicht gefunden\"\n"
                             "  exit 1\n"
                             "fi\n"
                             "asdf plugin remove %1 2>/dev/null || asdf plugin-remove %1")
                  .arg(plugin);
    return { { QStringLiteral("asdf Plugin ") + toolId.mid(pluginPrefix.size()) + QStringLiteral(" entfernen"),
        script } };
}

InstallSteps UninstallStepTable::unixUninstallationStepsFor(const QString& toolId) const
{
    // The table lists routes regardless of platform; the choice is made here, in one place.
    return chooseRoute(routesOf(toolId), m_platform);
}

// The outer braces hold the routes, the next ones the steps of a route. The ids are compared
// whole, so the order of the tests does not matter.
QList<InstallSteps> UninstallStepTable::routesOf(const QString& toolId) const
{
    // Without npm the script ends with 0, leaving the verdict to the later check. A failed npm
    // uninstall passes its status on through the bare exit. The reshim renews asdf's command shims
    // after the package has gone; its failure is ignored because it also fails where asdf is
    // absent, and the removal itself is already done.
    const auto npmRemoval = [this](const char* label, const char* package) {
        QString script = AsdfPreamble(m_homebrew).script(AsdfPreamble::MissingAsdf::leaveMissing);
        script += QStringLiteral("command -v npm >/dev/null 2>&1 || exit 0\n"
                                 "npm uninstall -g %1 || exit\n"
                                 "asdf reshim nodejs >/dev/null 2>&1 || true")
                      .arg(shellQuote(QString::fromUtf8(package)));
        return InstallStep { QString::fromUtf8(label), script };
    };

    if (toolId == QLatin1String("git"))
        return { { brewRemoval("Git deinstallieren", formula("git")) } };
    if (toolId == QLatin1String("asdf"))
        return { { brewRemoval("asdf deinstallieren", formula("asdf")) } };
    // The copies the app installed go; whether the tool is gone, the
    // uninstaller checks afterwards, so the scripts tell only what they
    // removed.
    if (toolId == QLatin1String("cv"))
        return { { { QStringLiteral("cv CLI entfernen"),
            QStringLiteral(
                "set -e\n"
                "cv_removed=\"\"\n"
                "for cv_entry in \"$HOME/.local/bin/cv\" \"$HOME/.local/lib/cv-cli\" \"$HOME/.corvane/cv-cli\"; do\n"
                "  [ -e \"$cv_entry\" ] || [ -L \"$cv_entry\" ] || continue\n"
                "  rm -rf \"$cv_entry\"\n"
                "  cv_removed=1\n"
                "done\n"
                "if [ -n \"$cv_removed\" ]; then echo \"cv CLI entfernt.\"; fi") } } };
    // Unlike _cv_brew_remove, which stops at the first package it finds, this removes the cask and
    // each of the three formulae that is installed. With set -e a failed uninstall ends the script
    // at once, while the brew list calls may fail freely because they are conditions of an if.
    if (toolId == QLatin1String("docker")) {
        // Docker Desktop's cask and Homebrew's formulae: there is no Linux
        // route (the engine there belongs to the system's packages).
        return { { onlyOn(core::Platform::macOs,
            { QStringLiteral("Docker deinstallieren"),
                QStringLiteral("if ! command -v brew >/dev/null 2>&1; then\n"
                               "  echo \"Homebrew nicht gefunden\"\n"
                               "  exit 1\n"
                               "fi\n"
                               "set -e\n"
                               "cv_removed=\"\"\n"
                               "if brew list --cask docker >/dev/null 2>&1; then\n"
                               "  brew uninstall --cask docker --force\n"
                               "  cv_removed=1\n"
                               "fi\n"
                               "for cv_formula in docker docker-compose docker-completion; do\n"
                               "  if brew list --formula \"$cv_formula\" >/dev/null 2>&1; then\n"
                               "    brew uninstall --formula \"$cv_formula\"\n"
                               "    cv_removed=1\n"
                               "  fi\n"
                               "done\n"
                               "if [ -n \"$cv_removed\" ]; then echo \"Docker entfernt.\"; fi") }) } };
    }
    if (toolId == QLatin1String("cursor"))
        return { { brewRemoval("Cursor deinstallieren", cask("cursor") + formula("cursor")) } };
    if (toolId == QLatin1String("chrome"))
        return { { brewRemoval("Google Chrome deinstallieren", cask("google-chrome") + formula("google-chrome")) } };
    if (toolId == QLatin1String("antigravity"))
        return { { brewRemoval("Antigravity deinstallieren", cask("antigravity-ide") + formula("antigravity-ide")) } };
    // Traced through _cv_brew_remove: four arguments arrive, and the cask visual-studio-code is
    // tested first. If it is not installed, shift 2 leaves "--formula vscode". If that is missing
    // too, no arguments remain, the note names visual-studio-code as the first package, and the
    // status is 0.
    if (toolId == QLatin1String("code"))
        return { { brewRemoval("VS Code deinstallieren", cask("visual-studio-code") + formula("vscode")) } };
    if (toolId == QLatin1String("idea"))
        return { { brewRemoval("IntelliJ IDEA Ultimate Edition deinstallieren", cask("intellij-idea")) } };
    if (toolId == QLatin1String("claude"))
        return { { npmRemoval("Claude Code CLI entfernen", "@anthropic-ai/claude-code") } };
    // The cask called claude is the desktop app; the tool id "claude" above stands for the npm
    // package. Swapping the two would remove the wrong program.
    if (toolId == QLatin1String("claude-desktop"))
        return { { brewRemoval("Claude Desktop deinstallieren", cask("claude")) } };
    if (toolId == QLatin1String("codex"))
        return { { npmRemoval("Codex CLI entfernen", "@openai/codex") } };
    if (toolId == QLatin1String("codex-desktop"))
        return { { brewRemoval("Codex Desktop deinstallieren", cask("codex-app")) } };
    if (toolId == QLatin1String("pod"))
        return { { brewRemoval("CocoaPods deinstallieren", formula("cocoapods")) } };
    // A failed deactivate is tolerated, as fvm need not have been activated through dart. rm -f
    // accepts a missing file, so its exit is taken for real errors alone.
    if (toolId == QLatin1String("fvm"))
        return { { { QStringLiteral("FVM entfernen"),
            QStringLiteral("if command -v dart >/dev/null 2>&1; then\n"
                           "  dart pub global deactivate fvm || true\n"
                           "fi\n"
                           "rm -f \"$HOME/.pub-cache/bin/fvm\" || exit\n"
                           "echo \"FVM entfernt.\"") } } };
    // Without "|| exit" the closing echo would set the status to 0 and hide a failed rm. A missing
    // folder is no error for rm -rf.
    if (toolId == QLatin1String("nvm"))
        return { { { QStringLiteral("NVM entfernen"),
            QStringLiteral("rm -rf \"$HOME/.nvm\" || exit\necho \"NVM Verzeichnis entfernt.\"") } } };
    if (toolId == QLatin1String("hvm"))
        return { { { QStringLiteral("HVM entfernen"),
            QStringLiteral("rm -f \"$HOME/.local/bin/hvm\" || exit\n"
                           "rm -rf \"$HOME/.hvm\" || exit\n"
                           "echo \"HVM entfernt.\"") } } };
    // The star stands outside the quotes so that the shell expands it. If nothing matches, the
    // pattern itself stays as a word, and the tests skip it. The -L test is there for a link whose
    // target is gone, which -e reports as missing. The closing if gives 0 when nothing was
    // removed, where a plain test joined with && would give 1.
    if (toolId == QLatin1String("code-server"))
        return { { { QStringLiteral("Code-Server entfernen"),
            QStringLiteral("cv_removed=\"\"\n"
                           "for cv_entry in \"$HOME/.local/bin/code-server\" \"$HOME/.local/lib\"/code-server*; do\n"
                           "  [ -e \"$cv_entry\" ] || [ -L \"$cv_entry\" ] || continue\n"
                           "  rm -rf \"$cv_entry\" || exit\n"
                           "  cv_removed=1\n"
                           "done\n"
                           "if [ -n \"$cv_removed\" ]; then echo \"Code-Server entfernt.\"; fi") } } };
    // The id names the SDK, but the package removed is Android Studio's cask, which makes this a
    // macOS step.
    if (toolId == QLatin1String("android-sdk"))
        return { { brewRemoval("Android Studio deinstallieren", cask("android-studio")) } };
    // Unknown ids end here; supportsToolUninstall and runRemoval both read the empty list as "no
    // removal".
    return {};
}

} // namespace corvane::workspace
