#pragma once

#include "process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

namespace corvane::workspace {

// The user's terminal on a Linux desktop: the program TERMINAL names, the
// system's default terminal (x-terminal-emulator), then gnome-terminal,
// konsole and xfce4-terminal, the first found on the search path. A window
// opens in a folder; a command runs inside it, and the window stays open
// with the user's shell in that folder when the command ends (as macOS's
// Terminal keeps its window after "do script").
class LinuxTerminalLauncher final {
public:
    static constexpr std::chrono::milliseconds defaultForegroundWait = std::chrono::seconds(5);

    explicit LinuxTerminalLauncher(
        ProcessContext context, std::chrono::milliseconds foregroundWait = defaultForegroundWait);

    // The names tried, in order ("$TERMINAL" first when it is set).
    QStringList candidateNames() const;
    // The first candidate found, as a path; empty when there is none.
    QString findTerminal() const;

    // The terminal's arguments that open a window in the folder and run the
    // command there (empty command: only the window). gnome-terminal,
    // konsole and xfce4-terminal by their own options; any other terminal by
    // the "-e" every x-terminal-emulator takes, in the folder as its working
    // folder. A link (x-terminal-emulator) counts as the terminal it points
    // to.
    static QStringList argumentsFor(const QString& terminal, const QString& folder, const QStringList& command);

    // Opens a window in the folder. False when no terminal was found or it
    // failed to start.
    QCoro::Task<bool> openWindow(QString folder) const;
    // Opens a window in the folder that runs the program with its arguments,
    // then the user's shell.
    QCoro::Task<bool> runInWindow(QString folder, QStringList command) const;

    // The text that names what is missing when no terminal was found.
    QString missingTerminalText() const;

    // For a command that runs as root (it takes the password typed into
    // it): the first of the known terminals in /usr/bin, then /bin, then
    // /usr/local/bin, by its full path, that only root can have put there:
    // the file (links followed) and every folder above it belong to root
    // and no group or other user can write them; the path of that file,
    // links resolved, so that what was checked is what runs. TERMINAL and the search
    // path count for nothing, since the user's processes can change both.
    // Empty when there is none.
    QString findSystemTerminal() const;
    // runInWindow() in the system's terminal.
    QCoro::Task<bool> runInSystemWindow(QString folder, QStringList command) const;
    QString missingSystemTerminalText() const;

private:
    QStringList withShellAfter(const QStringList& command) const;
    QCoro::Task<bool> launch(QString terminal, QString folder, QStringList command) const;

    ProcessContext m_context;
    std::chrono::milliseconds m_foregroundWait;
};

} // namespace corvane::workspace
