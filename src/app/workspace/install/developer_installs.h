#pragma once

#include "tool_install_setup.h"

#include "workspace/models/developer_tool_status.h"
#include "workspace/process/process_context.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace corvane::workspace {

class CvCliInstallation;
class DeveloperTools;
class InstallStepRunner;
class InstallStepTable;
class PrivilegedInstallSteps;
class PrivilegedShell;
class ShellScriptRunner;
class ToolInstaller;
class ToolStatusCache;
class ToolUninstaller;
class UninstallStepTable;

// Installing and removing developer tools: the privileged shell and
// privileged step runner, the step tables, the install and removal sessions
// and the automatic cv CLI install, on the workspace's one script runner.
// The workspace service owns one and forwards to it.
class DeveloperInstalls final {
public:
    // The tools, the script runner and the cache must outlive this object.
    DeveloperInstalls(ProcessContext context, const DeveloperTools& tools, const ShellScriptRunner& scripts,
        ToolStatusCache& cache, ToolInstallSetup setup);
    ~DeveloperInstalls();
    Q_DISABLE_COPY_MOVE(DeveloperInstalls)

    const PrivilegedInstallSteps& privilegedSteps() const { return *m_privilegedSteps; }
    const InstallStepTable& steps() const { return *m_steps; }
    const UninstallStepTable& uninstallSteps() const { return *m_uninstallSteps; }
    const ToolInstaller& installer() const { return *m_installer; }
    const ToolUninstaller& uninstaller() const { return *m_uninstaller; }
    const CvCliInstallation& cvCli() const { return *m_cvCli; }

private:
    std::shared_ptr<PrivilegedShell> m_privilegedShell;
    std::unique_ptr<PrivilegedInstallSteps> m_privilegedSteps;
    std::unique_ptr<InstallStepTable> m_steps;
    std::unique_ptr<UninstallStepTable> m_uninstallSteps;
    std::unique_ptr<InstallStepRunner> m_runner;
    std::unique_ptr<ToolInstaller> m_installer;
    std::unique_ptr<ToolUninstaller> m_uninstaller;
    std::unique_ptr<CvCliInstallation> m_cvCli;
};

} // namespace corvane::workspace
