/*
 * Runs a tool's removal scripts and then looks for the tool again, because a script's exit code
 * alone does not prove that it is gone. runRemoval takes the steps from the table, runs them, and
 * turns whatever the second look finds into a failure that names the place. The extension has no
 * script: its id is sent to the extension service, whose result lines are sorted into removed and
 * failed editors. Exceptions in either path end as a failure event.
 */
#include "tool_uninstaller.h"

#include "install_step_runner.h"
#include "uninstall_step_table.h"

#include "workspace/tools/asdf_commands.h"
#include "workspace/tools/developer_tools.h"

#include "core/app_exception.h"

#include <utility>

namespace corvane::workspace {

namespace {

// True for an empty list, so the caller has to deal with "no editor found" before it asks.
bool allContain(const QStringList& lines, const char* text)
{
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String(text)))
            return false;
    }
    return true;
}

// The editors whose result line says that the removal failed ("cursor:
// Extension-Deinstallation fehlgeschlagen ...").
QStringList editorsThatFailed(const QStringList& lines)
{
    QStringList editors;
    for (const QString& line : lines) {
        // The name is the part before the first colon: "cursor: Extension-Deinstallation
        // fehlgeschlagen" gives "cursor". A line without a colon is taken whole.
        if (line.contains(QLatin1String("fehlgeschlagen")))
            editors << line.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    return editors;
}

} // namespace

ToolUninstaller::ToolUninstaller(const UninstallStepTable& steps, const InstallStepRunner& runner,
    const DeveloperTools& tools, std::shared_ptr<EditorExtensionInstallation> workspaceExtensions)
    : m_steps(steps)
    , m_runner(runner)
    , m_tools(tools)
    , m_workspaceExtensions(std::move(workspaceExtensions))
{
}

bool ToolUninstaller::supportsToolUninstall(const QString& toolId) const
{
    return m_steps.supportsToolUninstall(toolId);
}

ToolInstallSession ToolUninstaller::uninstallTool(const QString& toolId) const
{
    // Has to be split off here: the step table calls this id supported but holds no steps for it,
    // so runRemoval would fail with "keine Deinstallation hinterlegt".
    if (toolId == QLatin1String("corvane-extension"))
        return uninstallCorvaneExtension();
    return ToolInstallSession::start(QStringLiteral("Deinstallation abgebrochen."),
        [this, toolId](ToolInstallReporter reporter) { return runRemoval(toolId, std::move(reporter)); });
}

QCoro::Task<> ToolUninstaller::runRemoval(QString toolId, ToolInstallReporter reporter) const
{
    try {
        const InstallSteps steps = m_steps.resolveUninstallationSteps(toolId);
        // Reached by ids the table has no steps for, such as "brew".
        if (steps.isEmpty()) {
            reporter.fail(QStringLiteral("Für \"%1\" ist keine Deinstallation hinterlegt.").arg(toolId));
            co_return;
        }
        const InstallStepRunner::FailureMessage failure = [](const InstallStep& step, int exitCode) {
            return QStringLiteral("%1 fehlgeschlagen (Exit-Code %2).").arg(step.label).arg(exitCode);
        };
        const InstallStepRunner::Outcome outcome = co_await m_runner.runSteps(steps, reporter, failure);
        // The check below makes sense only after every step has completed; otherwise the method
        // ends without a further event.
        if (outcome != InstallStepRunner::Outcome::completed)
            co_return;
        const bool plugin = toolId.startsWith(QLatin1String("asdf-plugin-"));
        // One co_await per statement: GCC 12 can destroy the temporaries of
        // a conditional around co_await twice.
        std::optional<QString> left;
        if (plugin) {
            // 12 is the length of "asdf-plugin-", so "asdf-plugin-nodejs" gives "nodejs".
            const QString pluginName = toolId.mid(12);
            left = co_await remainingPlugin(pluginName);
        } else {
            // Needed because several scripts exit with 0 without removing anything. The Homebrew
            // step, for example, only prints a note when the package did not come from Homebrew,
            // and a copy from elsewhere is then still found here.
            left = co_await m_tools.installedLocation(toolId);
        }
        // The two failures differ in their cause: a plug-in still listed points to asdf, while any
        // other leftover points to an install that the steps do not reach.
        if (left && plugin)
            reporter.fail(
                QStringLiteral("Weiterhin installiert unter %1: asdf konnte das Plugin nicht entfernen.").arg(*left));
        else if (left)
            reporter.fail(QStringLiteral("Weiterhin installiert unter %1: diese Installation kann die App nicht "
                                         "entfernen (sie stammt aus den Paketen des Systems oder wurde anders "
                                         "installiert).")
                              .arg(*left));
        else
            reporter.succeed(QStringLiteral("Deinstallation abgeschlossen."));
    } catch (...) {
        reporter.fail(QStringLiteral("Deinstallation fehlgeschlagen (%1)")
                          .arg(core::describeException(std::current_exception())));
    }
}

QCoro::Task<std::optional<QString>> ToolUninstaller::remainingPlugin(QString pluginName) const
{
    // The list of names decides, not the disk. The returned folder is put together from asdf's
    // data directory for the message and is not checked for existence.
    const QSet<QString> plugins = co_await m_tools.asdf().loadInstalledAsdfPluginNames();
    if (!plugins.contains(pluginName))
        co_return std::nullopt;
    co_return m_tools.asdf().dataDirectory() + QStringLiteral("/plugins/") + pluginName;
}

ToolInstallSession ToolUninstaller::uninstallCorvaneExtension() const
{
    return ToolInstallSession::start(
        std::nullopt, [this](ToolInstallReporter reporter) { return runExtensionRemoval(std::move(reporter)); });
}

QCoro::Task<> ToolUninstaller::runExtensionRemoval(ToolInstallReporter reporter) const
{
    try {
        reporter.emitProgress(
            QStringLiteral("Entferne Corvane-Extension aus VS Code, Cursor, Antigravity und Code-Server..."));
        // The callback holds its own copy of the reporter, so it does not depend on this scope.
        const EditorExtensionInstallation::ProgressCallback onProgress
            = [reporter](const QString& text) { reporter.emitProgress(text); };
        const QStringList results = co_await m_workspaceExtensions->uninstallFromAvailableEditors(onProgress);
        // Must precede the allContain test, which is true for an empty list and would report a
        // failed removal with no editor names.
        if (results.isEmpty()) {
            reporter.fail(
                QStringLiteral("Kein unterstützter Editor (VS Code, Cursor, Antigravity, Code-Server) gefunden."));
            co_return;
        }
        // Where an editor failed, the extension is still installed there.
        const QStringList failed = editorsThatFailed(results);
        if (allContain(results, "fehlgeschlagen")) {
            reporter.fail(
                QStringLiteral("Extension konnte in keinem Editor entfernt werden: weiterhin installiert in %1.")
                    .arg(failed.join(QStringLiteral(", "))));
            co_return;
        }
        // A partial removal is a failure too. With one line for code that went well and one for
        // cursor that failed, allContain is false, failed holds "cursor", and the message names
        // only that editor.
        if (!failed.isEmpty()) {
            reporter.fail(
                QStringLiteral("Weiterhin installiert in %1: die Extension konnte dort nicht entfernt werden.")
                    .arg(failed.join(QStringLiteral(", "))));
            co_return;
        }
        reporter.succeed(QStringLiteral("Extension-Deinstallation abgeschlossen."));
    } catch (...) {
        reporter.fail(QStringLiteral("Extension-Deinstallation fehlgeschlagen (%1)")
                          .arg(core::describeException(std::current_exception())));
    }
}

} // namespace corvane::workspace
