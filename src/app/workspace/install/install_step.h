#pragma once

#include <QList>
#include <QString>

namespace corvane::workspace {

// One step of an install or removal: its German name, shown in the
// "Starte: " event and in the failure message, and the bash script that runs
// it. Two kinds of step carry out their work in the app instead of their
// script: the Homebrew step and the Docker Desktop step (they need
// administrator rights). No step sets both flags.
struct InstallStep {
    QString label;
    QString script;
    bool ensuresHomebrew = false;
    bool installsDockerDesktop = false;

    bool operator==(const InstallStep&) const = default;
};

using InstallSteps = QList<InstallStep>;

} // namespace corvane::workspace
