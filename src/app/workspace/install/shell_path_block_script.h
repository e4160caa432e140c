#pragma once

#include "core/system_paths.h"

#include <QString>
#include <QStringList>

namespace corvane::workspace {

// The bash function that puts a folder on the search path of the user's
// default shell (or sets the environment there) by appending a marked block
// to that shell's start-up files:
// ~/.zshrc for zsh, config.fish for fish, profile.ps1 for PowerShell,
// bash's login file (the first of ~/.bash_profile, ~/.bash_login and
// ~/.profile that exists, else a new ~/.bash_profile) and ~/.bashrc for bash
// (also when no shell is known), ~/.profile for any other shell. The shell is
// read from SHELL, else from the account entry (getent, then /etc/passwd). A
// file that already has the entry stays unchanged, so running the function
// twice appends the block once; an entry counts as the app's own PATH tests
// read it (shellStartupTextHasEntry: for bash, zsh and sh an assignment to
// PATH that the shell surely runs and no later line undoes). The shell kind,
// the files and the markers are the ones those tests use, so a file the
// function calls configured counts as configured in the app too.
class ShellPathBlockScript final {
public:
    struct Definition {
        // The name of the bash function, such as "_cv_cli_ensure_shell_path".
        QString functionName;
        // What the messages name: "cv CLI", "asdf shims".
        QString subject;
        // Fixed strings that show a file of fish or PowerShell (or, where
        // there are no folders, of any shell) already has the entry.
        QStringList markers;
        // The folder as a part of PATH's value in the files of bash, zsh and
        // sh (ShellPathEntry::folders).
        QStringList folders;
        // The blocks, line by line, each beginning with the marker line:
        // shell words, each of which gives one line when the function runs
        // (literalLines for fixed text).
        QStringList posixBlock;
        QStringList fishBlock;
        QStringList powershellBlock;
    };

    // Fixed lines as block words.
    static QStringList literalLines(const QStringList& lines);

    // "~/.local/bin" for the cv CLI, block marker "# cv CLI (Corvane)".
    static Definition cvCli();
    // asdf's shims folder, block marker "# asdf shims (Corvane)".
    static Definition asdfShims();

    // The definitions of the function and its helpers (bash 3.2 compatible:
    // macOS's own bash runs it).
    static QString functions(const Definition& definition, const core::SystemPaths& paths);
};

} // namespace corvane::workspace
