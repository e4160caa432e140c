#pragma once

#include "install_step.h"

#include "workspace/process/homebrew_shell.h"

#include <QString>

#include <optional>

namespace corvane::workspace {

// The install steps built on asdf: asdf itself and its shell set-up, its
// plug-ins, the Node.js runtime, the npm command-line tools and Java for
// Android builds. Each script begins with the asdf preamble (which installs
// a missing asdf through Homebrew) and ends with exit code 1 where asdf is
// still missing. Runtime installs take turns on the asdf install lock.
class AsdfInstallSteps final {
public:
    static inline const QString nodeVersion = QStringLiteral("22.14.0");
    static inline const QString androidJavaVersion = QStringLiteral("temurin-17.0.13+11");

    // pluginHost: the Git host of the plug-in repositories, such as
    // "https://github.com/".
    AsdfInstallSteps(HomebrewShell homebrew, core::SystemPaths paths, QString pluginHost);

    // The plug-in's repository address; none for hugo (added by name) and
    // for unknown plug-ins.
    std::optional<QString> pluginRepository(const QString& plugin) const;

    InstallStep ensureAsdfStep() const;
    InstallStep ensureAsdfShellPathStep() const;
    InstallStep ensureAsdfPluginsStep() const;
    InstallStep addAsdfPluginStep(
        const QString& label, const QString& plugin, const std::optional<QString>& repositoryUrl) const;
    // The step of the plug-in's catalogue row ("Node.js Plugin installieren"
    // for nodejs), with its repository.
    InstallStep pluginStep(const QString& label, const QString& plugin) const;
    InstallStep ensureNodeRuntimeStep() const;
    // "npm install -g" of the package, then asdf's reshim; exit code 127
    // without npm.
    InstallStep npmCliStep(const QString& label, const QString& package) const;
    InstallStep androidJavaStep() const;

private:
    QString preamble() const;
    QString shellPathFunctions() const;

    HomebrewShell m_homebrew;
    core::SystemPaths m_paths;
    QString m_pluginHost;
};

} // namespace corvane::workspace
