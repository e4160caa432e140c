#pragma once

#include "core/host_platform.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// One step of an install or removal: its German name, shown in the
// "Starte: " event and in the failure message, and the bash script that runs
// it. The steps that need administrator rights carry out their work in the
// app instead of their script: Homebrew, Docker Desktop (macOS) and the
// Docker engine (Linux).
struct InstallStep {
    enum class Runner { script, homebrew, dockerDesktop, dockerEngine };

    QString label;
    QString script;
    Runner runner = Runner::script;
    // The script makes root calls of its own (sudo): it runs without the
    // Homebrew line in front (bash -p, nothing of the user's evaluated in its
    // shell), so that nothing the user's programs print stands in for them.
    bool elevates = false;
    // The one platform the step is made for (macOS: a Homebrew cask,
    // anything under /Applications, open -a, osascript, hdiutil,
    // xcode-select, Docker Desktop); none: every platform.
    std::optional<core::Platform> onlyOn;

    bool fits(core::Platform platform) const { return !onlyOn || *onlyOn == platform; }
    bool operator==(const InstallStep&) const = default;
};

using InstallSteps = QList<InstallStep>;

// A step made for one platform only.
InstallStep onlyOn(core::Platform platform, InstallStep step);

// The one choice by platform of the install and removal tables: a tool's
// routes in order of preference, and the first whose every step fits the
// platform runs. None fits: no steps, the app cannot install (or remove) the
// tool there. A route is never cut short: a list that lacks its macOS step
// would report a success that did not happen.
InstallSteps chooseRoute(const QList<InstallSteps>& routes, core::Platform platform);

} // namespace corvane::workspace
