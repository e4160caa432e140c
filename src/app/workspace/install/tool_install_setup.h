#pragma once

#include "install_sources.h"

#include "workspace/extension/editor_extension_installation.h"
#include "workspace/process/privileged_install_steps.h"

#include <memory>

namespace corvane::workspace {

class PrivilegedShell;

// What the tool installs take from outside. An empty member takes the
// built-in one.
struct ToolInstallSetup {
    // The administrator dialog and the terminal; none: the platform's own.
    std::shared_ptr<PrivilegedShell> privilegedShell;
    PrivilegedInstallSteps::Timing privilegedTiming;
    InstallSources sources;
    // Builds the editor extension service for a list of editors; none: no
    // editor is found (the tests that do not install the extension).
    EditorExtensionInstallationFactory extensions;
};

} // namespace corvane::workspace
