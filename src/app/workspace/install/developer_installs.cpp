/*
 * Builds the install side of the workspace once, in the constructor: a privileged shell, the
 * privileged steps on top of it, the two step tables and one step runner, then the install
 * sessions, the removal sessions and the cv install that work with them. Later parts are built
 * from references to earlier ones, so the order of construction is fixed. Optional entries of the
 * setup get a stand-by here: the platform's own shell and a factory that finds no editors.
 */
#include "developer_installs.h"

#include "cv_cli_installation.h"
#include "install_step_runner.h"
#include "install_step_table.h"
#include "tool_installer.h"
#include "tool_uninstaller.h"
#include "uninstall_step_table.h"

#include "workspace/process/mac_os_privileged_shell_service.h"
#include "workspace/process/privileged_install_steps.h"
#include "workspace/process/privileged_shell_linux.h"
#include "workspace/tools/developer_tools.h"
#include "workspace/tools/install_prerequisites.h"

namespace corvane::workspace {

namespace {

// Without an extension service (tests that leave ToolInstallSetup::extensions
// empty) no editor's command-line tool is found, so an editor install ends
// without the extension phase's lines and the extension's own install and
// removal sessions report that no supported editor was found. The workspace
// service hands in the app's extension service.
class NoEditorsFound final : public EditorExtensionInstallation {
public:
    QCoro::Task<QStringList> installInAvailableEditors(bool, ProgressCallback) override { co_return QStringList(); }
    QCoro::Task<QStringList> uninstallFromAvailableEditors(ProgressCallback) override { co_return QStringList(); }
};

// Lets callers call the result without testing it: an empty factory is replaced by one that
// ignores the editor list and makes a new NoEditorsFound at every call.
EditorExtensionInstallationFactory orNoEditors(EditorExtensionInstallationFactory factory)
{
    if (factory)
        return factory;
    return [](const QStringList&) -> std::shared_ptr<EditorExtensionInstallation> {
        return std::make_shared<NoEditorsFound>();
    };
}

// The password dialog and terminal hand-off of the context's platform.
std::shared_ptr<PrivilegedShell> platformPrivilegedShell(const ProcessContext& context, const HomebrewShell& homebrew)
{
    if (context.isMacOs())
        return std::make_shared<MacOsPrivilegedShellService>(context, homebrew);
    return std::make_shared<LinuxPrivilegedShell>(context, homebrew);
}

const QStringList workspaceEditors = { QStringLiteral("code"), QStringLiteral("cursor"), QStringLiteral("antigravity"),
    QStringLiteral("code-server") };

} // namespace

// Members are initialised in the order the header declares them, so the shell exists before the
// privileged steps dereference it, and those before the runner does. The lambda asks the
// prerequisites whenever it is called, not once here.
DeveloperInstalls::DeveloperInstalls(ProcessContext context, const DeveloperTools& tools,
    const ShellScriptRunner& scripts, ToolStatusCache& cache, ToolInstallSetup setup)
    : m_privilegedShell(
        setup.privilegedShell ? std::move(setup.privilegedShell) : platformPrivilegedShell(context, tools.homebrew()))
    , m_privilegedSteps(std::make_unique<PrivilegedInstallSteps>(
          context, tools.homebrew(), scripts, *m_privilegedShell,
          [&prerequisites = tools.prerequisites()] { return prerequisites.homebrewIsInstalled(); },
          setup.privilegedTiming))
    , m_steps(std::make_unique<InstallStepTable>(tools.homebrew(), context.paths(), context.platform(), setup.sources))
    , m_uninstallSteps(std::make_unique<UninstallStepTable>(tools.homebrew(), context.platform()))
    , m_runner(std::make_unique<InstallStepRunner>(scripts, *m_privilegedSteps))
{
    const EditorExtensionInstallationFactory extensions = orNoEditors(std::move(setup.extensions));
    const std::shared_ptr<EditorExtensionInstallation> workspaceExtensions = extensions(workspaceEditors);
    // The installer gets the factory as well as the instance made for the four workspace editors;
    // the uninstaller shares only that instance.
    m_installer = std::make_unique<ToolInstaller>(context,
        ToolInstaller::Parts { tools.prerequisites(), tools.cvCli(), *m_steps, *m_runner }, extensions,
        workspaceExtensions);
    m_uninstaller = std::make_unique<ToolUninstaller>(*m_uninstallSteps, *m_runner, tools, workspaceExtensions);
    // Comes after the installer, to which it keeps a reference.
    m_cvCli = std::make_unique<CvCliInstallation>(*m_installer, tools.cvCli(), tools.cvCliInspector(), cache);
}

// Defined here because deleting through the unique pointers needs the complete types, which the
// header only declares.
DeveloperInstalls::~DeveloperInstalls() = default;

} // namespace corvane::workspace
