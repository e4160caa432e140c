#include "terminal_launcher_linux.h"

#include "elevated_script.h"
#include "foreground_launch.h"

#include <QFileInfo>

#include <utility>

namespace corvane::workspace {

namespace {

const QStringList knownTerminals = { QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"),
    QStringLiteral("konsole"), QStringLiteral("xfce4-terminal") };
// Where the system's terminals lie, in the order they are searched: the
// system's own folders before the local one, for every name.
const QStringList systemTerminalFolders
    = { QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/local/bin") };

// Whether a path (links followed) is an executable file that only root can
// have put there or changed, as sudo checks its own files: the file and
// every folder from the system's root folder down to it belong to root and
// are writable by no group and no other user. Below a fixture's root (tests)
// its owner stands for root, and a path that leads out of it counts as the
// user's.
bool isRootsOwnProgram(const QString& path, const core::SystemPaths& paths)
{
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath();
    if (resolved.isEmpty() || !file.isFile() || !file.isExecutable())
        return false;
    const QString top = paths.root().isEmpty() ? QStringLiteral("/") : QFileInfo(paths.root()).canonicalFilePath();
    if (top.isEmpty())
        return false;
    if (top != QLatin1String("/") && !resolved.startsWith(top + QLatin1Char('/')))
        return false;
    const uint rootId = paths.root().isEmpty() ? 0 : QFileInfo(top).ownerId();
    QString current = resolved;
    while (true) {
        const QFileInfo entry(current);
        if (entry.ownerId() != rootId
            || (entry.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) != 0)
            return false;
        if (current == top)
            return true;
        current = entry.path();
    }
}

// The terminal a path stands for, links followed ("x-terminal-emulator" is
// one of the system's alternatives).
QString terminalKind(const QString& terminal)
{
    const QString target = QFileInfo(terminal).canonicalFilePath();
    return QFileInfo(target.isEmpty() ? terminal : target).fileName();
}

} // namespace

LinuxTerminalLauncher::LinuxTerminalLauncher(ProcessContext context, std::chrono::milliseconds foregroundWait)
    : m_context(std::move(context))
    , m_foregroundWait(foregroundWait)
{
}

QStringList LinuxTerminalLauncher::candidateNames() const
{
    QStringList names;
    const QString chosen = m_context.environmentValue(QStringLiteral("TERMINAL")).value_or(QString()).trimmed();
    if (!chosen.isEmpty())
        names.append(chosen);
    names.append(knownTerminals);
    return names;
}

QString LinuxTerminalLauncher::findTerminal() const
{
    for (const QString& name : candidateNames()) {
        if (name.contains(QLatin1Char('/'))) {
            const QFileInfo file(name);
            if (file.isFile() && file.isExecutable())
                return name;
            continue;
        }
        const QString found = m_context.findOnSearchPath(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QStringList LinuxTerminalLauncher::argumentsFor(
    const QString& terminal, const QString& folder, const QStringList& command)
{
    const QString kind = terminalKind(terminal);
    QStringList arguments;
    if (kind == QLatin1String("gnome-terminal")) {
        arguments << QStringLiteral("--working-directory=") + folder;
        if (!command.isEmpty())
            arguments << QStringLiteral("--") << command;
    } else if (kind == QLatin1String("konsole")) {
        arguments << QStringLiteral("--workdir") << folder;
        if (!command.isEmpty())
            arguments << QStringLiteral("-e") << command;
    } else if (kind == QLatin1String("xfce4-terminal")) {
        arguments << QStringLiteral("--working-directory=") + folder;
        if (!command.isEmpty())
            arguments << QStringLiteral("-x") << command;
    } else if (!command.isEmpty()) {
        arguments << QStringLiteral("-e") << command;
    }
    return arguments;
}

QCoro::Task<bool> LinuxTerminalLauncher::openWindow(QString folder) const
{
    co_return co_await launch(findTerminal(), std::move(folder), QStringList());
}

// The command, then the user's shell: the window stays open with the
// command's last lines and a prompt in the folder. The wrapper runs in
// privileged mode (-p): it reads no BASH_ENV file and imports no function,
// so nothing of the user's environment can stand in for the command (a
// function named /usr/bin/sudo would otherwise receive a root step).
QStringList LinuxTerminalLauncher::withShellAfter(const QStringList& command) const
{
    QStringList wrapped { m_context.path(QStringLiteral("/bin/bash")), QStringLiteral("-p"), QStringLiteral("-c"),
        QStringLiteral("\"$@\"; exec \"${SHELL:-/bin/bash}\""), QStringLiteral("corvane-terminal") };
    wrapped << command;
    return wrapped;
}

QCoro::Task<bool> LinuxTerminalLauncher::runInWindow(QString folder, QStringList command) const
{
    co_return co_await launch(findTerminal(), std::move(folder), withShellAfter(command));
}

// The environment of the system's terminal for a root step: what a window
// needs to show (the display, the session bus, the home folder, the account,
// the language) and the system's search path, since the terminal may itself
// run programs by name (Debian's x-terminal-emulator runs gnome-terminal so);
// nothing else of the app's environment, through which a program would load
// code of the user's (PERL5OPT, PERL5LIB, GTK_MODULES, GTK_PATH,
// QT_PLUGIN_PATH, LD_PRELOAD...).
static QProcessEnvironment systemTerminalEnvironment(const ProcessContext& context)
{
    static const QStringList kept = { QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("XAUTHORITY"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("XDG_RUNTIME_DIR"),
        QStringLiteral("HOME"), QStringLiteral("USER"), QStringLiteral("LOGNAME"), QStringLiteral("SHELL"),
        QStringLiteral("LANG"), QStringLiteral("LANGUAGE") };
    const QProcessEnvironment environment = context.environment();
    QProcessEnvironment system;
    for (const QString& name : environment.keys()) {
        if (kept.contains(name) || name.startsWith(QLatin1String("LC_")))
            system.insert(name, environment.value(name));
    }
    system.insert(
        QStringLiteral("PATH"), ElevatedScript::rootSearchPath(context.paths(), ProcessContext::Platform::otherUnix));
    return system;
}

QCoro::Task<bool> LinuxTerminalLauncher::runInSystemWindow(QString folder, QStringList command) const
{
    const LinuxTerminalLauncher system(
        m_context.withEnvironment([context = m_context] { return systemTerminalEnvironment(context); }),
        m_foregroundWait);
    co_return co_await system.launch(findSystemTerminal(), std::move(folder), system.withShellAfter(command));
}

QCoro::Task<bool> LinuxTerminalLauncher::launch(QString terminal, QString folder, QStringList command) const
{
    if (terminal.isEmpty() || folder.isEmpty())
        co_return false;
    const QStringList arguments = argumentsFor(terminal, folder, command);
    co_return co_await launchInForeground(m_context, terminal, arguments, folder, m_foregroundWait);
}

QString LinuxTerminalLauncher::missingTerminalText() const
{
    return QStringLiteral("Kein Terminal gefunden (gesucht: %1).").arg(candidateNames().join(QStringLiteral(", ")));
}

QString LinuxTerminalLauncher::findSystemTerminal() const
{
    for (const QString& folder : systemTerminalFolders) {
        for (const QString& name : knownTerminals) {
            // The file the links lead to: what was checked is what runs.
            const QString path = m_context.path(folder + QLatin1Char('/') + name);
            if (isRootsOwnProgram(path, m_context.paths()))
                return QFileInfo(path).canonicalFilePath();
        }
    }
    return {};
}

QString LinuxTerminalLauncher::missingSystemTerminalText() const
{
    return QStringLiteral("Kein Terminal des Systems gefunden (gesucht: %1 in %2; nur Dateien, die root gehören und "
                          "die sonst niemand ändern kann).")
        .arg(knownTerminals.join(QStringLiteral(", ")), systemTerminalFolders.join(QStringLiteral(", ")));
}

} // namespace corvane::workspace
