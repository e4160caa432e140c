#pragma once

#include "install_step.h"

#include "workspace/extension/editor_extension_installation.h"
#include "workspace/models/developer_tool_status.h"
#include "workspace/process/process_context.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::workspace {

class CvCliProbe;
class InstallPrerequisites;
class InstallStepRunner;
class InstallStepTable;

// Installs one developer tool as a session: the install gate (Homebrew or
// asdf first), the tool's steps (the cv CLI chooses among install, update
// and PATH repair; on macOS the Xcode Command Line Tools come first), each
// step's output as progress, and, after an editor, the Corvane extension.
// Also the extension's own install session.
class ToolInstaller final {
public:
    struct Parts {
        const InstallPrerequisites& prerequisites;
        const CvCliProbe& cvCli;
        const InstallStepTable& steps;
        const InstallStepRunner& runner;
    };

    // The parts must outlive the installer and every session it started.
    // extensions builds an extension service for a list of editors;
    // workspaceExtensions is the one for all four editors.
    ToolInstaller(ProcessContext context, Parts parts, EditorExtensionInstallationFactory extensions,
        std::shared_ptr<EditorExtensionInstallation> workspaceExtensions);

    // Starts at once; cancel stops the step under way ("Installation
    // abgebrochen."). shown: the tool's card whose action the user chose
    // (InstallStepRunner::runSteps).
    ToolInstallSession installTool(
        const QString& toolId, std::optional<DeveloperToolStatus> shown = std::nullopt) const;
    // Into VS Code, Cursor, Antigravity and code-server; no cancel.
    ToolInstallSession installCorvaneExtension(bool forceReinstall) const;
    // This platform has no Windows path: always false.
    QCoro::Task<bool> revealDockerDesktopOnWindows() const;

    // "Homebrew muss zuerst installiert werden." or "asdf muss zuerst
    // installiert werden."; none for brew, xcode-clt and a tool whose
    // prerequisites are present.
    QCoro::Task<std::optional<QString>> macOsInstallBlockedMessage(QString toolId) const;
    QCoro::Task<InstallSteps> resolveInstallationSteps(QString toolId) const;
    // The Xcode Command Line Tools step first, on macOS, unless the list is
    // empty or the tool is xcode-clt itself.
    InstallSteps prependMacOsXcodeCltSteps(InstallSteps steps, const QString& toolId) const;
    // Installs the extension into the given editors after their install;
    // progress goes to the session until the test says it was cancelled.
    QCoro::Task<QStringList> installCorvaneExtensionWithProgress(
        ToolInstallReporter reporter, QStringList editors, std::function<bool()> isCancelled) const;

private:
    QCoro::Task<> runInstall(
        QString toolId, std::optional<DeveloperToolStatus> shown, ToolInstallReporter reporter) const;
    QCoro::Task<> runExtensionInstall(bool forceReinstall, ToolInstallReporter reporter) const;

    ProcessContext m_context;
    Parts m_parts;
    EditorExtensionInstallationFactory m_extensions;
    std::shared_ptr<EditorExtensionInstallation> m_workspaceExtensions;
};

} // namespace corvane::workspace
