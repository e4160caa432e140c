#pragma once

#include "homebrew_shell.h"

#include "core/system_paths.h"

#include <QString>

#include <chrono>

namespace corvane::workspace {

// The scripts of the Docker Desktop install step: check, install (runs as
// administrator), wait, and the Terminal command of the fallback.
class DockerDesktopScripts final {
public:
    // The exit code of the check script when Docker Desktop is missing.
    static constexpr int desktopMissingExitCode = 10;

    struct Waiting {
        // How long the scripts wait for the engine after starting Docker
        // Desktop, and how often they look.
        std::chrono::seconds limit = std::chrono::seconds(300);
        std::chrono::seconds interval = std::chrono::seconds(3);
    };

    DockerDesktopScripts(core::SystemPaths paths, HomebrewShell homebrew, Waiting waiting);

    // Ready engine: 0. Desktop present: starts it and waits. Desktop missing:
    // desktopMissingExitCode.
    QString checkScript() const;
    // Removes conflicting Docker CLI formulae and links, then installs the
    // Docker Desktop cask; run as administrator.
    QString installScript(const QString& home) const;
    // Starts Docker Desktop after its installation and waits for the engine.
    QString waitScript() const;
    QString terminalCommand() const;

private:
    QString header() const;
    QString functions() const;
    QString word(const QString& absolutePath) const;

    core::SystemPaths m_paths;
    HomebrewShell m_homebrew;
    Waiting m_waiting;
};

} // namespace corvane::workspace
