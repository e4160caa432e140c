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

// What shows that a start-up file puts a folder on the search path.
struct ShellPathEntry {
    // Fish's and PowerShell's files: fixed strings; one that is a comment
    // counts where a line begins with it and the line after it runs.
    QStringList markers;
    // The files of bash, zsh and sh: the folder as a part of PATH's value,
    // as posixStartupTextPutsFolderOnPath reads the value ("${HOME}/..."):
    // empty where the markers count there too.
    QStringList folders;
};

// What shows the asdf shims folder: the marker of the app's block and the
// usual spellings of the folder. The shell set-up script of the install
// steps tests the same.
const ShellPathEntry& asdfShimsPathEntry();

// True when a start-up file of the shell puts the shims on the search path,
// as shellStartupTextHasEntry reads it.
bool asdfShimsPathIsConfigured(const QString& text, AsdfManagedShell shell, bool interactiveOnly = false);

// Whether a start-up file of the shell already puts the folder on the search
// path. Fish and PowerShell (and an entry without folders): a marker in the
// part of a line before its comment (up to a "#" that begins a word), or a
// marker that is a comment itself where a line begins with it and the line
// after it runs. Bash, zsh and sh: posixStartupTextPutsFolderOnPath.
// interactiveOnly: the file is read by interactive shells only (~/.bashrc,
// ~/.zshrc), as posixStartupTextPutsFolderOnPath takes it.
bool shellStartupTextHasEntry(
    const QString& text, const ShellPathEntry& entry, AsdfManagedShell shell, bool interactiveOnly = false);

// Whether the folder is surely on the search path after a shell of the POSIX
// kind ran the text, read without running it. The lines are read as the
// shell splits them (quotes, $'...', backslashes, comments, here-documents,
// which run nothing here and whose text comes after the line they begin on,
// also where the command goes on after it; in one whose word is not quoted,
// a line ending in a backslash goes on in the next; a carriage return is
// part of a word). The folder counts
// from a line that holds nothing but "PATH=VALUE" or "export PATH=VALUE"
// outside every block (if, while, until, for, case, select, braces, a
// function: reserved words count only where a command begins) whose VALUE
// has the folder as one of its ":"-separated parts: one of the folders,
// where an expansion reads "${NAME}" or "${...}" as written and a "~" at the
// start of a part reads "${HOME}" (so "~/.local/bin.old" or a quoted "~" is
// not the folder). It stops counting after any later assignment to PATH (in
// a block or before a command alike) whose value has neither the folder nor
// "${PATH}" among its parts ("${PATH:+:${PATH}}" keeps it as "${PATH}"
// does), after "unset PATH", after ".", "source" or
// "eval" (which may do anything), and after arithmetic ("(( ))", "$(( ))",
// "$[ ]", let) that names PATH, HOME or a variable the file gave a value
// that is not a plain number (bash evaluates that value as arithmetic in
// turn) or holds "$( )" or "$1". A command word naming an alias defined
// before does what the alias's text would do there (a return, an end of
// the shell; a text that is not one plain harmless command counts as
// arithmetic of that kind). In "${...}", a "}" in quotes or nested
// expansions closes nothing. The reading is conservative: no entry
// counts after a line it does not take as harmless, which is a return
// anywhere (one that begins a line outside every block ends the reading), a
// carriage return, readonly, declare, typeset, enable or trap, a word HOME
// or HOME=..., or a function or alias named like a built-in or reserved word
// the reading relies on (reliedNames). What a function's body in braces
// holds counts where the function is called as a command (also through an
// alias or another function), as if it stood there, with the call's
// arguments for "$1" and "$@" in the body's arithmetic; not where the
// function is defined. A file with exit, exec with a
// command, set with -e, -u or -n, or kill of what may be the shell ("$$")
// anywhere may end the shell before any command runs: it never counts. deadLine: where the folder does not count,
// the line (from 1) before which a block takes effect (the line where the
// command around the first line not taken as harmless begins), 0 where a
// block at the end does, -1 where none does (the shell may end first), -2
// where bash stops reading the file at a syntax error before it (a reserved
// word outside its block, an operator where no command precedes it, a case
// item's end outside a case, a quote, block or command the file does not
// close): what ran before stays, no block is placed. The
// shell set-up scripts of the install steps read the files by the same
// rules. interactiveOnly: the file is read by interactive shells only; there
// the usual guard at its top level that ends a shell that is not
// interactive (interactiveShellGuardPattern) runs nothing and counts as
// harmless. Elsewhere (a login shell's file) it is a return like any other,
// as it is for a login shell that is not interactive.
bool posixStartupTextPutsFolderOnPath(
    const QString& text, const QStringList& folders, int* deadLine = nullptr, bool interactiveOnly = false);

// An extended regular expression (POSIX ERE, and the same in Perl's kind)
// for the whole text of one to five lines that form the usual guard of an
// interactive shell's file: "case $- in *i*) ;; *) return;; esac",
// "[ -z "$PS1" ] && return", "[[ $- != *i* ]] && return" and close
// variants.
const QString& interactiveShellGuardPattern();

} // namespace corvane::workspace
