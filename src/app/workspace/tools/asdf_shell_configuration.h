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

// True when a start-up file's text holds one of the markers, as
// shellStartupTextHasEntry reads them.
bool asdfShimsPathIsConfigured(const QString& text);

// Whether a start-up file's text already has an entry that one of the
// markers shows. Only what the shell runs counts: a commented-out line, or a
// comment at the end of a line, puts nothing on the search path. A marker
// that is a comment itself (the marker line of a block the app wrote,
// "# ...") counts where a line begins with it and the line after it runs
// (the block is not commented out); any other marker counts inside the
// part of a line before its comment: up to a "#" that begins a word (at the
// line's start or after a blank). Quotes are not followed, so a line with
// " #" inside quotes is cut there too: at worst a block is added to a file
// that did not need it. The shell set-up scripts of the install steps read
// the files by the same rule.
bool shellStartupTextHasEntry(const QString& text, const QStringList& markers);

} // namespace corvane::workspace
