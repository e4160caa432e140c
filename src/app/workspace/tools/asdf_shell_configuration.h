#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// The shells whose start-up files the app reads and writes, in declaration
// order.
enum class AsdfManagedShell { bash, zsh, fish, powershell, posix };

// The kind of the default shell, from the value of SHELL (none: unset).
AsdfManagedShell detectAsdfManagedShell(const std::optional<QString>& shell);

// The start-up files of the shell below the home folder, in the order they
// are read: ~/.bash_profile and ~/.bashrc, ~/.zshrc, the fish and PowerShell
// configuration files, ~/.profile.
QStringList asdfShellRcAbsolutePaths(const QString& home, AsdfManagedShell shell);

// The texts that show a start-up file already puts the asdf shims folder on
// the search path: the marker of the app's block and the usual spellings of
// the folder. The shell set-up script of the install steps tests the same.
const QStringList& asdfShimsPathMarkers();

// True when a start-up file's text holds one of the markers: a plain
// substring test, comments included.
bool asdfShimsPathIsConfigured(const QString& text);

} // namespace corvane::workspace
