/*
 * Chooses the desktop implementation from the context's platform. macOS drops the folder dialog
 * because it asks through osascript; every other platform gets the Linux shell.
 */
#include "desktop_shell.h"

#include "desktop_shell_linux.h"
#include "desktop_shell_mac.h"

#include <utility>

namespace corvane::workspace {

std::unique_ptr<DesktopShell> DesktopShell::create(ProcessContext context, FolderDialog folderDialog)
{
    if (context.isMacOs())
        return std::make_unique<MacOsDesktopShell>(std::move(context));
    return std::make_unique<LinuxDesktopShell>(std::move(context), std::move(folderDialog));
}

} // namespace corvane::workspace
