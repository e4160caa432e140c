#pragma once

#include "workspace/extension/editor_extension_installation.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace corvane::workspace {

class InstallStepRunner;
class UninstallStepTable;

// Removes one developer tool as a session: the tool's removal steps, each
// step's output as progress, cancel like an install. The Corvane editor
// extension is removed through the extension service instead.
class ToolUninstaller final {
public:
    // The table and the runner must outlive the uninstaller and its
    // sessions; workspaceExtensions is the extension service for all four
    // editors.
    ToolUninstaller(const UninstallStepTable& steps, const InstallStepRunner& runner,
        std::shared_ptr<EditorExtensionInstallation> workspaceExtensions);

    bool supportsToolUninstall(const QString& toolId) const;
    // For corvane-extension the session of uninstallCorvaneExtension; else
    // cancel stops the step under way ("Deinstallation abgebrochen."). An
    // id without steps has its failure event waiting when this returns.
    ToolInstallSession uninstallTool(const QString& toolId) const;
    // From VS Code, Cursor, Antigravity and code-server; no cancel.
    ToolInstallSession uninstallCorvaneExtension() const;

private:
    QCoro::Task<> runRemoval(QString toolId, ToolInstallReporter reporter) const;
    QCoro::Task<> runExtensionRemoval(ToolInstallReporter reporter) const;

    const UninstallStepTable& m_steps;
    const InstallStepRunner& m_runner;
    std::shared_ptr<EditorExtensionInstallation> m_workspaceExtensions;
};

} // namespace corvane::workspace
