#pragma once

#include "core/system_paths.h"

#include <QString>
#include <QStringList>

namespace corvane::workspace {

// The shell texts around Homebrew that the install scripts share: loading its
// environment, testing for it, and installing it with the Homebrew project's
// own installer.
class HomebrewShell final {
public:
    // Where the Homebrew project publishes its installer.
    static QString defaultInstallerUrl();
    explicit HomebrewShell(
        core::SystemPaths paths = core::SystemPaths::system(), QString installerUrl = defaultInstallerUrl());

    const QString& installerUrl() const { return m_installerUrl; }

    // The bin folders of the Homebrew installations, in the order every
    // lookup takes them: Linuxbrew's shared and per-user prefixes, then the
    // two macOS prefixes. home: the home folder as the caller writes it (a
    // path, or "$HOME" inside a script).
    static QStringList binFolders(const core::SystemPaths& paths, const QString& home);

    // Loads the environment of the first Homebrew installation found (the
    // macOS folders, then Linuxbrew), so that a script finds Homebrew and its
    // tools although the app started with the system search path only.
    QString environmentLine() const;
    // The same for the two macOS installations only.
    QString macOsEnvironmentLine() const;
    // The macOS installations' folders put first on the search path, read by
    // nothing: for a script that later calls sudo, where Homebrew's own
    // shellenv output (a program of the user's, evaluated in the script's
    // shell) could define a function in the place of a root call.
    QString macOsSearchPathLine() const;
    // The scripts below may run as root, whose HOME is its own: home is the
    // user's home folder, written into them as a literal.

    // A shell test that holds when Homebrew is present: "brew" on the search
    // path or in one of the bin folders (the app's own lookup looks there
    // too, so the install gate and the Homebrew step agree).
    QString installedTest(const QString& home) const;

    // Defines the shell function corvane_as_user: runs its arguments as the
    // user named by USER, with the user's HOME, when the script runs as root
    // (the administrator dialog), else as the script's own user; either way
    // found on the user's search path with the Homebrew folders first.
    // Homebrew refuses to run as
    // root, and files it would write into the home folder must stay the
    // user's.
    QString runAsUserFunction(const QString& home) const;

    // Script: installs Homebrew without questions unless it is present. It
    // may run as root: it runs no program of Homebrew's, and the installer
    // itself runs as the user.
    QString installScript(const QString& home) const;
    // Command line for the Terminal: the interactive installer.
    QString interactiveInstallCommand() const;

private:
    QString word(const QString& absolutePath) const;
    QString installerRun(bool interactive) const;

    core::SystemPaths m_paths;
    QString m_installerUrl;
};

} // namespace corvane::workspace
