/*
 * Finds the default tool among the installed ones by comparing executables; the first match in
 * list order wins.
 */
#include "settings_state.h"

namespace corvane::ui {

std::optional<workspace::ProjectLaunchToolOption> SettingsState::selectedInstalledProjectLaunchTool() const
{
    for (const workspace::ProjectLaunchToolOption& option : installedLaunchTools)
        if (option.executable() == defaultToolExecutable)
            return option;
    return std::nullopt;
}

} // namespace corvane::ui
