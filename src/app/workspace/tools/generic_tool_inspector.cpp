/*
 * Probes tools that need no more than a presence check and, for some, a version. The inspections
 * share one shape: a lookup decides whether the tool is there, a miss goes to missingStatus(), and
 * a hit goes to installedStatus() with a path resolved in a separate step. They differ in the
 * lookup they ask and in the label, which is either a version line or the fixed "Installiert".
 */
#include "generic_tool_inspector.h"

#include "platform_support.h"

#include "workspace/process/command_runner.h"
#include "workspace/process/executable_lookup.h"

namespace corvane::workspace {

namespace {

const QString installedLabel = QStringLiteral("Installiert");
const QString notFoundLabel = QStringLiteral("Nicht gefunden");

// The path may be none even for a tool that was found; the row then counts as installed without
// one.
DeveloperToolStatus installedStatus(const ToolDescription& tool, QString versionLabel, std::optional<QString> path)
{
    DeveloperToolStatus::Fields fields = tool.fields();
    fields.installed = true;
    fields.versionLabel = std::move(versionLabel);
    fields.executablePath = std::move(path);
    return DeveloperToolStatus(std::move(fields));
}

} // namespace

// The platform rule goes before the label: where it applies, versionLabel is dropped and the row
// from PlatformSupport is returned instead.
DeveloperToolStatus GenericToolInspector::missingStatus(const ToolDescription& tool, QString versionLabel) const
{
    // A desktop app that the app installs on macOS only says so here.
    if (PlatformSupport::installsOnlyOnMacOs(tool, m_probes.lookup.context().platform()))
        return PlatformSupport::onlyOnMacOs(tool);
    DeveloperToolStatus::Fields fields = tool.fields();
    fields.versionLabel = std::move(versionLabel);
    return DeveloperToolStatus(std::move(fields));
}

GenericToolInspector::GenericToolInspector(ToolProbes probes)
    : m_probes(probes)
{
}

// Compares whole ids, case-sensitively. inspectTool() passes the tool's executable, so an id
// listed here is never started with "--version" by it.
bool GenericToolInspector::skipsCliVersionProbe(const QString& toolId)
{
    return toolId == QLatin1String("claude-desktop") || toolId == QLatin1String("codex-desktop")
        || toolId == QLatin1String("idea");
}

// The description is taken by value so that the coroutine owns it across its suspensions, where a
// reference to a caller's temporary could dangle.
QCoro::Task<DeveloperToolStatus> GenericToolInspector::inspectTool(ToolDescription tool) const
{
    const bool installed = co_await m_probes.lookup.toolIsInstalled(tool.executable);
    if (!installed)
        co_return missingStatus(tool, notFoundLabel);
    const std::optional<QString> path = co_await m_probes.lookup.resolveToolPath(tool.executable);
    // Stays none when neither branch below fills it: for the two desktop ids, and for "idea"
    // without a resolved path. versionLine() then makes the label from none.
    std::optional<QString> version;
    if (!skipsCliVersionProbe(tool.executable))
        version = co_await m_probes.runner.runCommand(tool.executable, QStringList(QStringLiteral("--version")));
    else if (tool.executable == QLatin1String("idea") && path)
        version = co_await m_probes.lookup.readWindowsExecutableFileVersion();
    co_return installedStatus(tool, versionLine(version), path);
}

QCoro::Task<DeveloperToolStatus> GenericToolInspector::inspectDesktopApp(ToolDescription tool) const
{
    // Changes only this call's own copy, and does so before the lookup, so that a missing app is
    // also listed as an optional AI app.
    tool.category = DeveloperToolCategory::aiApp;
    tool.required = false;
    const bool installed = co_await m_probes.lookup.toolIsInstalled(tool.executable);
    if (!installed)
        co_return missingStatus(tool, notFoundLabel);
    const std::optional<QString> path = co_await m_probes.lookup.resolveToolPath(tool.executable);
    co_return installedStatus(tool, installedLabel, path);
}

ToolDescription GenericToolInspector::chromeDescription()
{
    return { QStringLiteral("Google Chrome"), QStringLiteral("chrome"), DeveloperToolCategory::system,
        QStringLiteral("Google Chrome installieren"),
        QStringLiteral("Browser für Flutter-Web, Expo-Web und lokale Web-Entwicklung"), false,
        QStringLiteral("https://www.google.com/chrome/") };
}

ToolDescription GenericToolInspector::codeServerDescription()
{
    return { QStringLiteral("Code-Server"), QStringLiteral("code-server"), DeveloperToolCategory::ide,
        QStringLiteral("Code-Server installieren"),
        QStringLiteral("Startet VS Code im Browser für die lokale Remote-Entwicklung pro Projekt"), false };
}

QCoro::Task<DeveloperToolStatus> GenericToolInspector::inspectChrome() const
{
    const ToolDescription tool = chromeDescription();
    // Chrome is asked for through lookups of its own, for presence and path alike, and no version
    // command is run.
    const bool installed = co_await m_probes.lookup.chromeIsInstalled();
    if (!installed)
        co_return missingStatus(tool, QStringLiteral("Nicht installiert"));
    const std::optional<QString> path = co_await m_probes.lookup.resolveChromePath();
    co_return installedStatus(tool, installedLabel, path);
}

QCoro::Task<DeveloperToolStatus> GenericToolInspector::inspectCodeServer() const
{
    const ToolDescription tool = codeServerDescription();
    // Presence means a command that can be found here, while inspectTool() asks toolIsInstalled();
    // the path comes from the same lookup in both.
    const bool installed = co_await m_probes.lookup.commandExists(tool.executable);
    if (!installed)
        co_return missingStatus(tool, notFoundLabel);
    const std::optional<QString> version
        = co_await m_probes.runner.runCommand(tool.executable, QStringList(QStringLiteral("--version")));
    const std::optional<QString> path = co_await m_probes.lookup.resolveToolPath(tool.executable);
    co_return installedStatus(tool, versionLine(version), path);
}

} // namespace corvane::workspace
