/*
 * Turns a tool id into the ordered steps that install it, each a label with either script text or
 * the name of a privileged step. routesOf builds the candidate routes, with onlyOn marking the
 * steps tied to one platform, and chooseRoute then picks for m_platform. The asdf and cv CLI
 * helpers supply the steps that several routes have in common. Nothing is run here; the scripts
 * are only put together.
 */
#include "install_step_table.h"

#include "developer_mobile_setup_scripts.h"
#include "install_script_parts.h"

#include "core/service_links.h"
#include "core/shell_quote.h"
#include "workspace/process/shell_word.h"

#include <QHash>

#include <utility>

namespace corvane::workspace {

namespace {

// Decoded as UTF-8 because labels hold umlauts, as in "asdf über Brew installieren". The script
// text is used as it stands, with no quoting added.
InstallStep command(const char* label, const char* script)
{
    return { QString::fromUtf8(label), QString::fromUtf8(script) };
}

} // namespace

// m_asdf and m_cvCli are built from the members, not from the parameters, which have been moved
// from by then. This relies on both being declared after m_homebrew, m_paths and m_sources in the
// class.
InstallStepTable::InstallStepTable(
    HomebrewShell homebrew, core::SystemPaths paths, core::Platform platform, InstallSources sources)
    : m_homebrew(std::move(homebrew))
    , m_paths(std::move(paths))
    , m_platform(platform)
    , m_sources(std::move(sources))
    , m_asdf(m_homebrew, m_paths, m_sources.asdfPluginHost)
    , m_cvCli(m_paths, [manifest = m_sources.cvCliManifestUrl] {
        // Evaluated when the callable is invoked, not when the table is built. A manifest URL
        // given in the sources wins over the service's own address.
        return manifest ? *manifest : core::corvaneCvCliVersionManifestUri().toString();
    })
{
}

InstallSteps InstallStepTable::unixInstallationStepsFor(const QString& toolId) const
{
    return chooseRoute(routesOf(toolId), m_platform);
}

// The outer list holds routes and the inner one the steps of a route, hence the double braces
// around a single route. Ids are compared exactly, including case. docker and android-sdk yield
// two routes, and an id that matches no branch yields an empty list.
QList<InstallSteps> InstallStepTable::routesOf(const QString& toolId) const
{
    using core::Platform;
    // The cask lambda holds this by reference, so it must not be kept beyond this call.
    const InstallStep brew = ensureBrewStep();
    // A Homebrew cask exists on macOS only.
    const auto cask = [&brew](const char* label, const char* name) {
        // cask("Cursor installieren", "cursor") gives the Homebrew step followed by "brew install
        // --cask cursor", marked for macOS. The name goes into the command unquoted and must be a
        // plain word.
        return QList<InstallSteps> { { brew,
            onlyOn(Platform::macOs,
                { QString::fromUtf8(label), QStringLiteral("brew install --cask ") + QString::fromUtf8(name) }) } };
    };
    if (toolId == QLatin1String("xcode-clt"))
        return { { ensureXcodeCltStep() } };
    if (toolId == QLatin1String("brew"))
        return { { brew } };
    if (toolId == QLatin1String("git"))
        return { { brew, command("Git installieren", "brew install git") } };
    if (toolId == QLatin1String("asdf"))
        return { { brew, command("asdf über Brew installieren", "brew install asdf"),
            m_asdf.ensureAsdfShellPathStep() } };
    if (toolId == QLatin1String("cv"))
        return { { m_cvCli.installStep(CvCliInstallSteps::installLabel), m_cvCli.ensureShellPathStep() } };
    if (toolId == QLatin1String("code-server"))
        return { { unixCodeServerInstallStep() } };

    // Also decides which plugins are accepted: one without a label here gets no route, so a new
    // plugin needs an entry.
    static const QHash<QString, QString> pluginLabels = {
        { QStringLiteral("nodejs"), QStringLiteral("Node.js Plugin installieren") },
        { QStringLiteral("flutter"), QStringLiteral("Flutter Plugin installieren") },
        { QStringLiteral("java"), QStringLiteral("Java Plugin installieren") },
        { QStringLiteral("hugo"), QStringLiteral("Hugo Plugin installieren") },
        { QStringLiteral("python"), QStringLiteral("Python Plugin installieren") },
        { QStringLiteral("php"), QStringLiteral("PHP Plugin installieren") },
        { QStringLiteral("ruby"), QStringLiteral("Ruby Plugin installieren") },
    };
    const QString pluginPrefix = QStringLiteral("asdf-plugin-");
    if (toolId.startsWith(pluginPrefix)) {
        // "asdf-plugin-nodejs" leaves "nodejs", which is both the key for the label and the name
        // given to pluginStep. "asdf-plugin-rust" leaves "rust", finds no label and ends with no
        // route.
        const QString plugin = toolId.mid(pluginPrefix.size());
        const auto label = pluginLabels.constFind(plugin);
        if (label == pluginLabels.constEnd())
            return {};
        return { { brew, m_asdf.ensureAsdfStep(), m_asdf.pluginStep(*label, plugin) } };
    }

    // Both Docker steps carry an empty script, since their runner value alone tells
    // InstallStepRunner which privileged step to await.
    if (toolId == QLatin1String("docker")) {
        // Docker Desktop on macOS; the engine from the system's packages on
        // Linux.
        return { { brew,
                     onlyOn(Platform::macOs,
                         { QStringLiteral("Docker Desktop installieren und starten"), QString(),
                             InstallStep::Runner::dockerDesktop }) },
            { onlyOn(Platform::otherUnix,
                { QStringLiteral("Docker Engine einrichten"), QString(), InstallStep::Runner::dockerEngine }) } };
    }
    // The tool id and the cask name are independent: "code" installs visual-studio-code and "idea"
    // installs intellij-idea. Changing one must not change the other.
    if (toolId == QLatin1String("cursor"))
        return cask("Cursor installieren", "cursor");
    if (toolId == QLatin1String("chrome"))
        return cask("Google Chrome installieren", "google-chrome");
    if (toolId == QLatin1String("antigravity"))
        return cask("Antigravity installieren", "antigravity-ide");
    if (toolId == QLatin1String("code"))
        return cask("VS Code installieren", "visual-studio-code");
    if (toolId == QLatin1String("idea"))
        return cask("IntelliJ IDEA Ultimate Edition installieren", "intellij-idea");
    // The order matters: the CLI is an npm package, so the Node runtime has to be there first, and
    // asdf with its plugins before that. The codex route follows the same sequence.
    if (toolId == QLatin1String("claude"))
        return { { brew, m_asdf.ensureAsdfPluginsStep(), m_asdf.ensureNodeRuntimeStep(),
            m_asdf.npmCliStep(
                QStringLiteral("Claude Code CLI installieren"), QStringLiteral("@anthropic-ai/claude-code")) } };
    if (toolId == QLatin1String("claude-desktop"))
        return cask("Claude Code Desktop installieren", "claude");
    if (toolId == QLatin1String("codex"))
        return { { brew, m_asdf.ensureAsdfPluginsStep(), m_asdf.ensureNodeRuntimeStep(),
            m_asdf.npmCliStep(QStringLiteral("Codex CLI installieren"), QStringLiteral("@openai/codex")) } };
    if (toolId == QLatin1String("codex-desktop"))
        return cask("ChatGPT Desktop installieren", "chatgpt");
    if (toolId == QLatin1String("android-sdk"))
        return androidSdkRoutes();
    if (toolId == QLatin1String("xcode"))
        return xcodeRoutes();
    if (toolId == QLatin1String("pod"))
        return { { brew, command("CocoaPods installieren", "brew install cocoapods") } };
    return {};
}

// "xcode-select --install" only opens a system dialog and returns, so the script polls
// "xcode-select -p" until it succeeds or the time limit passes. A failing --install is not fatal,
// because a dialog may already be open and the polling covers that case too.
InstallStep InstallStepTable::ensureXcodeCltStep() const
{
    // The limit is added to bash's SECONDS, so it has to count whole seconds: with a limit of 1800
    // and SECONDS at 2, the deadline is 1802. It is tested only between pauses, so the wait can
    // overrun by about one poll interval. "|| true" keeps a failing xcodebuild, which needs the
    // full Xcode, from ending the script under set -e.
    const QString script = QStringLiteral(
        "set -euo pipefail\n"
        // Elsewhere than on macOS the tools never come: no 30-minute wait.
        "if ! command -v xcode-select >/dev/null 2>&1; then\n"
        "  echo \"xcode-select nicht gefunden: Die Xcode Command Line Tools gibt es nur unter macOS.\"\n"
        "  exit 1\n"
        "fi\n"
        "if clt_path=\"$(xcode-select -p 2>/dev/null)\"; then\n"
        "  echo \"Xcode Command Line Tools bereits installiert: $clt_path\"\n"
        "  xcodebuild -version || true\n"
        "  exit 0\n"
        "fi\n"
        "echo \"Xcode Command Line Tools werden benötigt...\"\n"
        "echo \"Starte Installation (ein macOS-Dialog kann erscheinen)...\"\n"
        "if ! xcode-select --install; then\n"
        "  echo \"Installationsdialog konnte nicht gestartet werden (evtl. bereits aktiv).\"\n"
        "fi\n"
        "clt_deadline=$((SECONDS + %1))\n"
        "while [ \"$SECONDS\" -lt \"$clt_deadline\" ]; do\n"
        "  sleep %2\n"
        "  if clt_path=\"$(xcode-select -p 2>/dev/null)\"; then\n"
        "    echo \"Xcode Command Line Tools installiert: $clt_path\"\n"
        "    xcodebuild -version || true\n"
        "    exit 0\n"
        "  fi\n"
        "done\n"
        "echo \"Xcode Command Line Tools nicht installiert (Timeout oder Dialog abgebrochen).\"\n"
        "exit 1")
                               .arg(m_sources.xcodeCltWaitLimit.count())
                               .arg(shellSeconds(m_sources.xcodeCltPollInterval));
    return onlyOn(core::Platform::macOs, { QStringLiteral("Xcode Command Line Tools sicherstellen"), script });
}

InstallStep InstallStepTable::ensureBrewStep() const
{
    return { QStringLiteral("Homebrew sicherstellen"), QString(), InstallStep::Runner::homebrew };
}

InstallStep InstallStepTable::unixCodeServerInstallStep() const
{
    // The functions go in front because the script calls _cv_cli_locked near its top. They are
    // added separately, so arg() below fills only the %1 of the literal and leaves any percent
    // sign in their text alone.
    QString script = m_cvCli.shellPathFunctions();
    // The EXIT trap removes the downloaded installer on failure as well as on success. PATH is
    // extended within the script so that the closing version check finds the new program; that
    // check's exit code becomes the step's.
    script += QStringLiteral(
        "set -e\n"
        "_cv_cli_locked _unix_ensure_local_bin_in_path\n"
        "mkdir -p \"$HOME/.local/bin\" \"$HOME/.local/lib\"\n"
        // The whole installer first, then run: a cut download must not run in
        // part.
        "cv_code_server_installer=\"$(mktemp \"${TMPDIR:-/tmp}/corvane-code-server-install.XXXXXX\")\"\n"
        "trap 'rm -f \"$cv_code_server_installer\"' EXIT\n"
        "if ! %1; then\n"
        "  echo \"code-server-Installer konnte nicht heruntergeladen werden.\"\n"
        "  exit 1\n"
        "fi\n"
        "sh \"$cv_code_server_installer\" --method standalone --prefix \"$HOME/.local\"\n"
        "export PATH=\"$HOME/.local/bin:$PATH\"\n"
        "code-server --version")
                  .arg(InstallScriptParts::httpsDownload(core::shellQuote(m_sources.codeServerInstallerUrl),
                      QStringLiteral("\"$cv_code_server_installer\"")));
    return { QStringLiteral("Code-Server installieren"), script.trimmed() };
}

InstallSteps InstallStepTable::androidSdkInstallationSteps() const
{
    return chooseRoute(androidSdkRoutes(), m_platform);
}

QList<InstallSteps> InstallStepTable::androidSdkRoutes() const
{
    using core::Platform;
    using Scripts = DeveloperMobileSetupScripts;
    // Shared by both platforms so that they differ only in these four values. The archive and its
    // SHA-256 belong together and have to be changed as a pair.
    const auto sdkStep = [this](const QString& archive, const QString& sha256, const QString& folder,
                             const QStringList& javaHomes) {
        const Scripts::AndroidSources android { m_sources.androidRepositoryUrl, archive, sha256, folder, javaHomes };
        return InstallStep { QStringLiteral("Android SDK und Emulator einrichten"),
            DeveloperMobileSetupScripts::androidSdkBootstrapScript(android, m_paths) };
    };
    // Google's command-line tools run on Java, so both routes place these three steps ahead of the
    // SDK step.
    const InstallSteps java { m_asdf.ensureAsdfStep(),
        m_asdf.pluginStep(QStringLiteral("Java Plugin installieren"), QStringLiteral("java")),
        m_asdf.androidJavaStep() };
    // macOS: Android Studio as a Homebrew cask first. Linux (no casks
    // there): Google's command-line tools into ~/Android/Sdk.
    InstallSteps macOs { ensureBrewStep(),
        onlyOn(Platform::macOs, command("Android Studio installieren", "brew install --cask android-studio")) };
    // Appends the three Java steps one by one, giving six steps on macOS. The Linux route starts
    // from the same three and ends with four.
    macOs << java
          << onlyOn(Platform::macOs,
                 sdkStep(Scripts::macOsCommandLineToolsArchive, m_sources.androidCommandLineToolsSha256,
                     Scripts::macOsDefaultSdkFolder, Scripts::macOsJavaHomes));
    InstallSteps linux = java;
    linux << onlyOn(Platform::otherUnix,
        sdkStep(Scripts::linuxCommandLineToolsArchive, m_sources.androidLinuxCommandLineToolsSha256,
            Scripts::linuxDefaultSdkFolder, Scripts::linuxJavaHomes));
    return { macOs, linux };
}

// Hands the same steps over as a task for callers that await them; it waits for nothing itself.
QCoro::Task<InstallSteps> InstallStepTable::resolveAndroidSdkInstallationSteps() const
{
    co_return androidSdkInstallationSteps();
}

InstallSteps InstallStepTable::xcodeInstallationSteps() const
{
    return chooseRoute(xcodeRoutes(), m_platform);
}

QList<InstallSteps> InstallStepTable::xcodeRoutes() const
{
    InstallStep xcode { QStringLiteral("Xcode und iOS-Tools installieren"),
        DeveloperMobileSetupScripts::xcodeSetupScript(m_homebrew, m_paths) };
    // Makes InstallStepRunner use runElevatingScript in place of runShellScript for this step.
    xcode.elevates = true;
    return { { ensureBrewStep(), onlyOn(core::Platform::macOs, std::move(xcode)) } };
}

} // namespace corvane::workspace
