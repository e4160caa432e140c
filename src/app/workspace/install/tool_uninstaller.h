#pragma once

#include "workspace/extension/editor_extension_installation.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::workspace {

class DeveloperTools;
class InstallStepRunner;
class UninstallStepTable;

// Removes one developer tool as a session: the tool's removal steps, each
// step's output as progress, cancel like an install. A removal succeeds only
// when the app no longer finds the tool afterwards (the test of its row,
// DeveloperTools::installedLocation; for an asdf plug-in, asdf's list of
// plug-ins); a copy the steps cannot
// remove (of the system's packages, or installed some other way) fails the
// removal with the place where it still is. The Corvane editor extension is
// removed through the extension service instead, and its removal fails
// with the editors that still have it.
class ToolUninstaller final {
public:
    // The table, the runner and the tools must outlive the uninstaller and
    // its sessions; workspaceExtensions is the extension service for all
    // four editors.
    ToolUninstaller(const UninstallStepTable& steps, const InstallStepRunner& runner, const DeveloperTools& tools,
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

    // The folder of an asdf plug-in that asdf still lists; none when it is
    // gone.
    QCoro::Task<std::optional<QString>> remainingPlugin(QString pluginName) const;

    const UninstallStepTable& m_steps;
    const InstallStepRunner& m_runner;
    const DeveloperTools& m_tools;
    std::shared_ptr<EditorExtensionInstallation> m_workspaceExtensions;
};

} // namespace corvane::workspace
