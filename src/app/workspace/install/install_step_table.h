#pragma once

#include "asdf_install_steps.h"
#include "cv_cli_install_steps.h"
#include "install_sources.h"
#include "install_step.h"

#include "workspace/process/homebrew_shell.h"

#include <QCoroTask>
#include <QString>

namespace corvane::workspace {

// The fixed list of install steps of every tool the app can install, and the
// builders of the steps that several tools share. Each call builds new
// steps; the table holds no state of its own.
class InstallStepTable final {
public:
    InstallStepTable(HomebrewShell homebrew, core::SystemPaths paths, InstallSources sources);

    // The steps of the tool, before the session puts the Xcode Command Line
    // Tools step in front; empty for an id the app cannot install.
    InstallSteps unixInstallationStepsFor(const QString& toolId) const;

    InstallStep ensureXcodeCltStep() const;
    // Carried out by the session as the privileged Homebrew step.
    InstallStep ensureBrewStep() const;
    InstallStep unixCodeServerInstallStep() const;
    InstallSteps androidSdkInstallationSteps() const;
    QCoro::Task<InstallSteps> resolveAndroidSdkInstallationSteps() const;
    InstallSteps xcodeInstallationSteps() const;

    const AsdfInstallSteps& asdf() const { return m_asdf; }
    const CvCliInstallSteps& cvCli() const { return m_cvCli; }

private:
    HomebrewShell m_homebrew;
    core::SystemPaths m_paths;
    InstallSources m_sources;
    AsdfInstallSteps m_asdf;
    CvCliInstallSteps m_cvCli;
};

} // namespace corvane::workspace
