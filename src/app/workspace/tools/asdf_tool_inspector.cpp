/*
 * Turns the state of asdf and its plug-ins into status rows. Both inspections start from the
 * fields of a static description, fill in what the probes answer and return at the first condition
 * that is not met, so the order of the checks decides which label a row shows. The asdf row goes
 * through the lookup, the runner and the start-up files; a plug-in row takes its asdf facts from
 * the probe it is given.
 */
#include "asdf_tool_inspector.h"

#include "asdf_commands.h"
#include "asdf_shell_configuration.h"
#include "default_shell_startup_files.h"

#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"

namespace corvane::workspace {

AsdfToolInspector::AsdfToolInspector(
    ToolProbes probes, const AsdfCommands& asdf, const DefaultShellStartupFiles& startupFiles)
    : m_probes(probes)
    , m_asdf(asdf)
    , m_startupFiles(startupFiles)
{
}

ToolDescription AsdfToolInspector::description()
{
    return { QStringLiteral("asdf"), QStringLiteral("asdf"), DeveloperToolCategory::system,
        QStringLiteral("asdf installieren"), QStringLiteral("Verwaltet Tool-Versionen pro Projekt"), true };
}

ToolDescription AsdfToolInspector::pluginDescription(
    const QString& name, const QString& pluginName, const QString& installHint)
{
    return { name, QStringLiteral("asdf-plugin-") + pluginName, DeveloperToolCategory::asdfPlugin,
        name + QStringLiteral(" installieren"), installHint, false };
}

bool AsdfToolInspector::defaultShellPathIsConfigured() const
{
    // An unreadable start-up file, or no start-up file at all, also gives false, so such a shell
    // counts as not configured.
    return m_startupFiles.allHold(&asdfShimsPathIsConfigured);
}

QCoro::Task<DeveloperToolStatus> AsdfToolInspector::inspectAsdf() const
{
    DeveloperToolStatus::Fields fields = description().fields();
    const bool found = co_await m_probes.lookup.commandExists(fields.executable);
    if (!found) {
        fields.versionLabel = QStringLiteral("Nicht gefunden");
        co_return DeveloperToolStatus(std::move(fields));
    }
    const std::optional<QString> version
        = co_await m_probes.runner.runCommand(fields.executable, QStringList(QStringLiteral("--version")));
    // The lookup alone decides that asdf is installed; a version command without a result does not
    // undo it.
    fields.installed = true;
    fields.executablePath = co_await m_probes.lookup.resolveExecutable(fields.executable);
    if (defaultShellPathIsConfigured()) {
        fields.versionLabel = versionLine(version);
    } else {
        // The row stays installed here. The missing PATH entry shows through needsAttention, and
        // the install label now offers configuring instead of installing.
        fields.versionLabel = QStringLiteral("Shell-PATH fehlt");
        fields.installLabel = QStringLiteral("Konfigurieren");
        fields.needsAttention = true;
        fields.infoText = QStringLiteral(
            "asdf ist installiert, aber der Shims-Pfad fehlt in der Standard-Shell (bash/zsh). Die Corvane trägt "
            "die PATH-Zeile aus der asdf Getting-Started-Anleitung in die Shell-Konfiguration ein.");
    }
    co_return DeveloperToolStatus(std::move(fields));
}

// The parameters are taken by value because they are used after a suspension; the shared pointer
// keeps the probe alive for as long as this coroutine runs.
QCoro::Task<DeveloperToolStatus> AsdfToolInspector::inspectAsdfPlugin(
    std::shared_ptr<AsdfInfoProbe> probe, QString name, QString pluginName, QString installHint) const
{
    DeveloperToolStatus::Fields fields = pluginDescription(name, pluginName, installHint).fields();
    // Set before the first exit, so that rows without asdf or without the plug-in carry the
    // plug-in name and manager as well.
    fields.metadata
        = { { QStringLiteral("pluginName"), pluginName }, { QStringLiteral("manager"), QStringLiteral("asdf") } };
    const AsdfInfo info = co_await probe->info();
    if (!info.hasAsdf) {
        fields.versionLabel = QStringLiteral("asdf fehlt");
        fields.installEnabled = false;
        fields.infoText
            = QStringLiteral("Installiere zuerst asdf. Danach kann das %1-Plugin eingerichtet werden.").arg(name);
        co_return DeveloperToolStatus(std::move(fields));
    }
    fields.executablePath = co_await m_probes.lookup.resolveExecutable(QStringLiteral("asdf"));
    fields.infoText
        = QStringLiteral("Dieses asdf Plugin wird benötigt, um Tool-Versionen für %1 zu installieren und zu verwalten.")
              .arg(pluginName);
    // The path of asdf is already filled in at this point, so a row with a missing plug-in still
    // shows it.
    if (!info.plugins.contains(pluginName)) {
        fields.versionLabel = QStringLiteral("Plugin fehlt");
        co_return DeveloperToolStatus(std::move(fields));
    }
    const QStringList versions = co_await m_asdf.loadAsdfPluginVersions(pluginName);
    fields.installed = true;
    // A plug-in without versions still counts as installed: 0 versions give "Plugin installiert",
    // 1 gives the singular text, 3 give "3 Versionen installiert".
    if (versions.isEmpty())
        fields.versionLabel = QStringLiteral("Plugin installiert");
    else if (versions.size() == 1)
        fields.versionLabel = QStringLiteral("1 Version installiert");
    else
        fields.versionLabel = QStringLiteral("%1 Versionen installiert").arg(versions.size());
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
