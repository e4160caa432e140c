#pragma once

#include "asdf_install_steps.h"
#include "cv_cli_install_steps.h"
#include "install_sources.h"
#include "install_step.h"

#include "core/host_platform.h"
#include "workspace/process/homebrew_shell.h"

#include <QCoroTask>
#include <QString>

namespace corvane::workspace {

// The fixed list of install steps of every tool the app can install, and the
// builders of the steps that several tools share. A tool has one route of
// steps, or one per platform; which runs here, chooseRoute decides (a cask,
// Xcode or Docker Desktop is never chosen off macOS). Each call builds new
// steps; the table holds no state of its own.
class InstallStepTable final {
public:
    // platform: the routes are chosen for it.
    InstallStepTable(HomebrewShell homebrew, core::SystemPaths paths, core::Platform platform, InstallSources sources);

    // The steps of the tool on this platform, before the session puts the
    // Xcode Command Line Tools step in front; empty for an id the app cannot
    // install here.
    InstallSteps unixInstallationStepsFor(const QString& toolId) const;
    // Every route of the tool, for all platforms, in order of preference.
    QList<InstallSteps> routesOf(const QString& toolId) const;

    // macOS only.
    InstallStep ensureXcodeCltStep() const;
    // Carried out by the session as the privileged Homebrew step.
    InstallStep ensureBrewStep() const;
    InstallStep unixCodeServerInstallStep() const;
    // macOS: Homebrew, Android Studio (a Homebrew cask), asdf, Java, then the
    // SDK. Linux (no casks there): asdf, Java, then the SDK from Google's
    // command-line tools into ~/Android/Sdk.
    InstallSteps androidSdkInstallationSteps() const;
    QCoro::Task<InstallSteps> resolveAndroidSdkInstallationSteps() const;
    InstallSteps xcodeInstallationSteps() const;

    const AsdfInstallSteps& asdf() const { return m_asdf; }
    const CvCliInstallSteps& cvCli() const { return m_cvCli; }

private:
    QList<InstallSteps> androidSdkRoutes() const;
    QList<InstallSteps> xcodeRoutes() const;

    HomebrewShell m_homebrew;
    core::SystemPaths m_paths;
    core::Platform m_platform;
    InstallSources m_sources;
    AsdfInstallSteps m_asdf;
    CvCliInstallSteps m_cvCli;
};

} // namespace corvane::workspace
