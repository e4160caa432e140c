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
// configuration files, ~/.profile. For bash, the login file is the first of
// ~/.bash_profile, ~/.bash_login and ~/.profile that exists (the one bash's
// login shell reads), ~/.bash_profile when none does.
QStringList asdfShellRcAbsolutePaths(const QString& home, AsdfManagedShell shell);

// The texts that show a start-up file already puts the asdf shims folder on
// the search path: the marker of the app's block and the usual spellings of
// the folder. The shell set-up script of the install steps tests the same.
const QStringList& asdfShimsPathMarkers();

// True when a start-up file of the shell puts the shims on the search path,
// as shellStartupTextHasEntry reads it.
bool asdfShimsPathIsConfigured(const QString& text, AsdfManagedShell shell);

// Whether a start-up file of the shell already puts the folder that one of
// the markers names on the search path. For bash, zsh and sh only an
// assignment to PATH counts ("PATH=..." or "export PATH=..." naming a marker
// that is not a comment), in the part of the line before its comment (up to
// a "#" that begins a word: at the line's start or after a blank), and only
// where the shell surely runs it: not inside a block (a line of if, case,
// for, while, until, select or braces, or between such a line and its end,
// such as "if false; then ... fi"), and not after a line of the file itself
// that begins with return or exit; a block's marker line counts for nothing,
// the block's PATH line does. For fish and PowerShell (and markers that are
// all comments) a marker counts in the part of a line before its comment,
// and a marker that is a comment itself where a line begins with it and the
// line after it runs. Quotes are not followed: at worst a block is added to
// a file that did not need it. The shell set-up scripts of the install steps
// read the files by the same rules.
bool shellStartupTextHasEntry(const QString& text, const QStringList& markers, AsdfManagedShell shell);

} // namespace corvane::workspace
