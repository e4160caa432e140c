#pragma once

#include "install_step.h"

#include "workspace/process/homebrew_shell.h"

#include <QString>

namespace corvane::workspace {

// The removal steps of every tool the app can remove: one plain script per
// tool. A package that is not there counts as removed; a removal that fails
// fails its step. Removal scripts never install anything (the asdf preamble
// here leaves a missing asdf missing). The PATH blocks of the shell start-up
// files stay. Which route runs here, chooseRoute decides, as for installs:
// a removal of a cask exists on macOS only.
class UninstallStepTable final {
public:
    UninstallStepTable(HomebrewShell homebrew, core::Platform platform);

    // False for brew, gitlab-token and xcode-clt; true for corvane-extension;
    // else whether the tool has removal steps on this platform.
    bool supportsToolUninstall(const QString& toolId) const;
    // "asdf Plugin <name> entfernen" for an "asdf-plugin-" id, else the
    // table's steps.
    InstallSteps resolveUninstallationSteps(const QString& toolId) const;
    InstallSteps unixUninstallationStepsFor(const QString& toolId) const;
    // Every route of the tool, for all platforms.
    QList<InstallSteps> routesOf(const QString& toolId) const;

private:
    HomebrewShell m_homebrew;
    core::Platform m_platform;
};

} // namespace corvane::workspace
