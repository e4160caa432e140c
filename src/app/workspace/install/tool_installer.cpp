/*
 * Drives an install from a tool id to one final message. runInstall checks the platform, asks
 * macOsInstallBlockedMessage for a missing prerequisite, lets resolveInstallationSteps pick the
 * steps and hands them to the step runner; editor ids then also get the extension. The work is
 * done in coroutines that take their arguments by value and test for a cancel after waiting,
 * because the caller may have gone on or given up meanwhile. The extension's own session skips all
 * of this and goes straight to the shared service. Results of the extension service are text
 * lines, and failure is read from their wording.
 */
#include "tool_installer.h"

#include "install_step_runner.h"
#include "install_step_table.h"

#include "workspace/tools/cv_cli_probe.h"
#include "workspace/tools/install_prerequisites.h"
#include "workspace/tools/platform_support.h"

#include "core/app_exception.h"

#include <utility>

namespace corvane::workspace {

namespace {

const QString cvId = QStringLiteral("cv");
const QString xcodeCltId = QStringLiteral("xcode-clt");

// The German word in the line is the only sign of failure looked at, so the wording of the
// service's result lines must keep it. An empty list gives false, which is why runExtensionInstall
// tests for an empty list first.
bool anyFailed(const QStringList& results)
{
    for (const QString& line : results) {
        if (line.contains(QLatin1String("fehlgeschlagen")))
            return true;
    }
    return false;
}

bool takesExtension(const QString& toolId)
{
    // Whole ids are compared, so "codex" does not count as "code".
    return toolId == QLatin1String("code") || toolId == QLatin1String("cursor")
        || toolId == QLatin1String("antigravity") || toolId == QLatin1String("code-server");
}

} // namespace

// Copying parts copies four references, not the objects behind them.
ToolInstaller::ToolInstaller(ProcessContext context, Parts parts, EditorExtensionInstallationFactory extensions,
    std::shared_ptr<EditorExtensionInstallation> workspaceExtensions)
    : m_context(std::move(context))
    , m_parts(parts)
    , m_extensions(std::move(extensions))
    , m_workspaceExtensions(std::move(workspaceExtensions))
{
}

ToolInstallSession ToolInstaller::installTool(const QString& toolId, std::optional<DeveloperToolStatus> shown) const
{
    // The id and the card are captured by value because the session goes on after this call
    // returns, when the caller's toolId may be gone. The text is the message for a cancelled
    // session.
    return ToolInstallSession::start(QStringLiteral("Installation abgebrochen."),
        [this, toolId, shown](ToolInstallReporter reporter) { return runInstall(toolId, shown, std::move(reporter)); });
}

QCoro::Task<std::optional<QString>> ToolInstaller::macOsInstallBlockedMessage(QString toolId) const
{
    // These two pass without running either probe.
    if (toolId == QLatin1String("brew") || toolId == xcodeCltId)
        co_return std::nullopt;
    // Both probes run before either answer is used. A tool that needs both and has neither is
    // therefore told about Homebrew first.
    const bool homebrew = co_await m_parts.prerequisites.homebrewIsInstalled();
    const bool asdf = co_await m_parts.prerequisites.asdfIsInstalled();
    if (InstallPrerequisites::requiresHomebrew(toolId, m_context.platform()) && !homebrew)
        co_return QStringLiteral("Homebrew muss zuerst installiert werden.");
    if (InstallPrerequisites::requiresAsdf(toolId) && !asdf)
        co_return QStringLiteral("asdf muss zuerst installiert werden.");
    co_return std::nullopt;
}

QCoro::Task<InstallSteps> ToolInstaller::resolveInstallationSteps(QString toolId) const
{
    // Three cases for cv: if it answers and is on the path, it is updated; if it answers but is
    // not on the path, only the path step runs; if it does not answer, control falls through to
    // the normal install below. The two early returns also skip the Command Line Tools step.
    if (toolId == cvId) {
        const bool answers = co_await m_parts.cvCli.cvCliIsInstalled();
        if (answers) {
            const bool onPath = co_await m_parts.cvCli.cvCliDefaultShellPathIsConfigured();
            if (onPath)
                co_return m_parts.steps.cvCli().updateSteps();
            co_return InstallSteps { m_parts.steps.cvCli().ensureShellPathStep() };
        }
    }
    InstallSteps steps;
    if (toolId == QLatin1String("android-sdk"))
        steps = co_await m_parts.steps.resolveAndroidSdkInstallationSteps();
    else if (toolId == QLatin1String("xcode"))
        steps = m_parts.steps.xcodeInstallationSteps();
    else
        steps = m_parts.steps.unixInstallationStepsFor(toolId);
    co_return prependMacOsXcodeCltSteps(std::move(steps), toolId);
}

InstallSteps ToolInstaller::prependMacOsXcodeCltSteps(InstallSteps steps, const QString& toolId) const
{
    // Elsewhere the tools do not exist, and their step would only wait.
    const InstallStep clt = m_parts.steps.ensureXcodeCltStep();
    // An empty list has to stay empty, since runInstall reads it as "no install known". With the
    // step prepended, an unknown id on macOS would run that one step and then report success.
    if (!clt.fits(m_context.platform()) || toolId == xcodeCltId || steps.isEmpty())
        return steps;
    steps.prepend(clt);
    return steps;
}

QCoro::Task<> ToolInstaller::runInstall(
    QString toolId, std::optional<DeveloperToolStatus> shown, ToolInstallReporter reporter) const
{
    // Comes before the prerequisite gate, so a tool this platform cannot have gets this answer
    // rather than a request to install Homebrew or asdf.
    if (PlatformSupport::isUnavailable(toolId, m_context.platform())) {
        reporter.fail(QStringLiteral("Xcode ist auf diesem System nicht verfügbar (nur unter macOS)."));
        co_return;
    }
    const std::optional<QString> blocked = co_await macOsInstallBlockedMessage(toolId);
    // A cancel can arrive during any wait. The method then returns without a final event of its
    // own, so no failure or success follows the cancel.
    if (reporter.isCancelled())
        co_return;
    if (blocked) {
        reporter.fail(*blocked);
        co_return;
    }

    const InstallSteps steps = co_await resolveInstallationSteps(toolId);
    if (reporter.isCancelled())
        co_return;
    if (steps.isEmpty()) {
        // Also nvm: its Windows installer has no counterpart here, and a
        // success would claim an install that did not happen.
        reporter.fail(QStringLiteral("Für \"%1\" ist keine Installation hinterlegt.").arg(toolId));
        co_return;
    }

    // Handed to the runner, which knows the failing step and its exit code: a step labelled "X"
    // that ends with 1 gives "Fehlgeschlagen bei: X (Exit-Code 1)".
    const InstallStepRunner::FailureMessage failure = [](const InstallStep& step, int exitCode) {
        return QStringLiteral("Fehlgeschlagen bei: %1 (Exit-Code %2)").arg(step.label).arg(exitCode);
    };
    const InstallStepRunner::Outcome outcome = co_await m_parts.runner.runSteps(steps, reporter, failure, shown);
    // Past this point the tool's steps have completed; any other outcome ends the method with no
    // further event from here.
    if (outcome != InstallStepRunner::Outcome::completed)
        co_return;

    // The extension comes after the steps because the editor has to be there to take it.
    if (takesExtension(toolId)) {
        reporter.emitProgress(toolId == QLatin1String("code-server")
                ? QStringLiteral("Installiere Corvane-Extension in Code-Server...")
                : QStringLiteral("Installiere Corvane-Extension aus VSIX..."));
        const std::function<bool()> isCancelled = [reporter] { return reporter.isCancelled(); };
        const QStringList editors { toolId };
        const QStringList results = co_await installCorvaneExtensionWithProgress(reporter, editors, isCancelled);
        // Tested before the results, so a cancelled run is not reported as failed or finished.
        if (reporter.isCancelled())
            co_return;
        if (anyFailed(results)) {
            reporter.fail(
                QStringLiteral("Installation fehlgeschlagen: Corvane-Extension konnte nicht installiert werden."));
            co_return;
        }
    }
    reporter.succeed(QStringLiteral("Installation abgeschlossen."));
}

QCoro::Task<QStringList> ToolInstaller::installCorvaneExtensionWithProgress(
    ToolInstallReporter reporter, QStringList editors, std::function<bool()> isCancelled) const
{
    // A service is built for just the given editors, so the others are left alone. The local
    // pointer keeps it alive while the coroutine waits.
    const std::shared_ptr<EditorExtensionInstallation> service = m_extensions(editors);
    // A cancel silences the progress here but does not stop the service. An empty isCancelled lets
    // every text through.
    const EditorExtensionInstallation::ProgressCallback onProgress = [reporter, isCancelled](const QString& text) {
        if (!isCancelled || !isCancelled())
            reporter.emitProgress(text);
    };
    // The first argument forces a reinstall, whatever the editor already has.
    co_return co_await service->installInAvailableEditors(true, onProgress);
}

ToolInstallSession ToolInstaller::installCorvaneExtension(bool forceReinstall) const
{
    return ToolInstallSession::start(std::nullopt, [this, forceReinstall](ToolInstallReporter reporter) {
        return runExtensionInstall(forceReinstall, std::move(reporter));
    });
}

QCoro::Task<> ToolInstaller::runExtensionInstall(bool forceReinstall, ToolInstallReporter reporter) const
{
    // Covers the wait too, so an exception from the service becomes a failure event instead of
    // leaving the session without an end.
    try {
        reporter.emitProgress(forceReinstall
                ? QStringLiteral(
                    "Installiere Corvane-Extension erneut in VS Code, Cursor, Antigravity und Code-Server...")
                : QStringLiteral("Installiere Corvane-Extension in VS Code, Cursor, Antigravity und Code-Server..."));
        const EditorExtensionInstallation::ProgressCallback onProgress
            = [reporter](const QString& text) { reporter.emitProgress(text); };
        const QStringList results
            = co_await m_workspaceExtensions->installInAvailableEditors(forceReinstall, onProgress);
        // The empty list must be tested first: anyFailed is false for it, and the last branch
        // would report success although no editor was found.
        if (results.isEmpty())
            reporter.fail(
                QStringLiteral("Kein unterstützter Editor (VS Code, Cursor, Antigravity, Code-Server) gefunden."));
        else if (anyFailed(results))
            reporter.fail(QStringLiteral("Extension konnte nicht in allen Editoren installiert werden."));
        else
            reporter.succeed(QStringLiteral("Extension-Installation abgeschlossen."));
    } catch (...) {
        reporter.fail(QStringLiteral("Extension-Installation fehlgeschlagen (%1)")
                          .arg(core::describeException(std::current_exception())));
    }
}

QCoro::Task<bool> ToolInstaller::revealDockerDesktopOnWindows() const
{
    co_return false;
}

} // namespace corvane::workspace
