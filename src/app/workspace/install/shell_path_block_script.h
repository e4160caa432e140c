#pragma once

#include "core/system_paths.h"

#include <QString>
#include <QStringList>

namespace corvane::workspace {

// The bash function that puts a folder on the search path of the user's
// default shell by appending a marked block to that shell's start-up files:
// ~/.zshrc for zsh, config.fish for fish, profile.ps1 for PowerShell,
// ~/.bash_profile and ~/.bashrc for bash (also when no shell is known),
// ~/.profile for any other shell. The shell is read from SHELL, else from the
// account entry (getent, then /etc/passwd). A file that already holds one of
// the markers stays unchanged, so running the function twice appends the
// block once. The shell kind and the markers are the ones the app's own PATH
// tests use, so a file the function calls configured counts as configured
// in the app too.
class ShellPathBlockScript final {
public:
    struct Definition {
        // The name of the bash function, such as "_cv_cli_ensure_shell_path".
        QString functionName;
        // What the messages name: "cv CLI", "asdf shims".
        QString subject;
        // Fixed strings that show a file already has the entry.
        QStringList markers;
        // The blocks, line by line, each beginning with the marker line.
        QStringList posixBlock;
        QStringList fishBlock;
        QStringList powershellBlock;
    };

    // "~/.local/bin" for the cv CLI, block marker "# cv CLI (Corvane)".
    static Definition cvCli();
    // asdf's shims folder, block marker "# asdf shims (Corvane)".
    static Definition asdfShims();

    // The definitions of the function and its helpers (bash 3.2 compatible:
    // macOS's own bash runs it).
    static QString functions(const Definition& definition, const core::SystemPaths& paths);
};

} // namespace corvane::workspace
