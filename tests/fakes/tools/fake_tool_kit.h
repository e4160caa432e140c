#pragma once

#include "fake_tool.h"
#include "tool_invocation.h"

#include "core/system_paths.h"
#include "workspace/process/process_context.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>

namespace corvane::testing {

// A private world of fake tools for tests that run child processes:
//
//   FakeToolKit kit;
//   kit.addTool("git").answers(0, "git version 2.44.0\n");
//   kit.addTool("/usr/bin/osascript").answers(1, {}, "User canceled.\n");
//   ExecutableLookup lookup(kit.processContext());
//   ... kit.invocations("git") ...
//
// It owns a temporary folder with
// - a bin folder: the whole PATH of the children (tools added by bare name);
// - a fixture root: the system's fixed paths (core::SystemPaths) lie below
//   it, so "/usr/bin/osascript" is root() + "/usr/bin/osascript" and no real
//   tool of this machine shadows a fake ("/bin/bash" links to the real bash,
//   since every script needs it);
// - a home folder (HOME of the children) and a temporary folder (TMPDIR).
class FakeToolKit final {
public:
    FakeToolKit();
    ~FakeToolKit();
    Q_DISABLE_COPY_MOVE(FakeToolKit)

    // A fake executable. A bare name goes into the bin folder; an absolute
    // path of the system goes below the fixture root; a path already inside
    // the kit's folder (such as home() + "/.local/bin/cv") is used as it is.
    // Adding a name twice gives the same tool.
    FakeTool& addTool(const QString& name);
    FakeTool& tool(const QString& name);
    // The commands that a fake elevation runs (sudo, pkexec, the password
    // dialog of osascript) stand for programs running as root: they carry
    // this variable, set to 1, in their environment, and every fake records
    // it with its call. "sudo -u <user>" runs its command without it.
    static inline const QString asRootVariable = QStringLiteral("FAKE_TOOL_AS_ROOT");
    // Whether a recorded call ran as root (asRootVariable set).
    static bool ranAsRoot(const ToolInvocation& call);
    // bash for a fake git that clones into its last argument: on SIGTERM it
    // removes that folder when it made it, else what it put into it (.git),
    // and ends, as the real git does with a clone it has not finished. A
    // trap runs once a foreground child has ended: the fake waits with
    // "wait" for what takes long.
    static inline const QString gitCloneCleanupOnSigterm
        = QStringLiteral("target=\"${@: -1}\"; made=; [ -e \"$target\" ] || made=1\n"
                         "trap 'if [ -n \"$made\" ]; then /bin/rm -rf -- \"$target\"; "
                         "else /bin/rm -rf -- \"$target/.git\"; fi; exit 143' TERM\n");

    // What the fake osascript does with the password dialog of a "do shell
    // script ... with administrator privileges" statement.
    enum class Dialog {
        // Runs the statement's command with bash, without any elevation (as
        // root in the sense of asRootVariable).
        runsWithoutElevation,
        // The user cancels: osascript's error text and exit code 1.
        cancelled,
    };
    // A fake osascript at /usr/bin/osascript. Every other statement (such as
    // the Terminal's "do script") runs the given bash code, where "$2" holds
    // the first statement. The system's env and a sudo (addSudo(false),
    // unless one is there) come with it.
    FakeTool& addOsascript(
        Dialog dialog = Dialog::runsWithoutElevation, const QString& otherStatements = QStringLiteral("exit 0"));
    // The Linux desktop's programs.
    // A terminal (by bare name on PATH, such as "x-terminal-emulator" or
    // "gnome-terminal"): it takes the working folder from gnome-terminal's
    // "--working-directory=", konsole's "--workdir" or its own working
    // folder, and runs the command after "-e", "-x" or "--" there, as the
    // real terminals do (with nothing to run it ends at once).
    FakeTool& addTerminal(const QString& name = QStringLiteral("x-terminal-emulator"));
    // xdg-open on PATH: recorded, exit code 0.
    FakeTool& addXdgOpen();
    // What the fake sudo does with the caller's environment when it runs a
    // command as root.
    enum class SudoEnvironment {
        // Kept, as sudo keeps it where HOME is in env_keep or env_reset is
        // off (macOS, older Ubuntu, many sudoers files): HOME stays the
        // caller's unless "-H" sets root's.
        kept,
        // Reset, as sudo's env_reset does: root's HOME, the caller's PATH
        // and locale, nothing else.
        reset,
    };
    // /usr/bin/sudo: "-n -v" answers whether rights are cached; any other
    // call runs its command (after sudo's own options) without elevation,
    // found as the real sudo without secure_path finds it: on the caller's
    // PATH. "-u <user>" runs it as that user, in the caller's environment;
    // any other call as root (USER and LOGNAME root, the environment as
    // given, see SudoEnvironment; HOME root's, see rootHome(), after "-H").
    // NAME=value words before the command go into its environment.
    FakeTool& addSudo(bool credentialsCached, SudoEnvironment environment = SudoEnvironment::kept);
    // /usr/bin/pkexec: runs its command without elevation in pkexec's own
    // environment (root's HOME, the system's PATH, nothing of the caller's),
    // or, when the user dismisses the dialog, ends with pkexec's 126.
    FakeTool& addPkexec(bool dismissed = false);
    // Links real programs of this machine into the bin folder (or, for an
    // absolute path, to the same place below the fixture root), for scripts
    // that need them: linkRealTools({"env", "mktemp", "rm", "sleep"}).
    void linkRealTools(const QStringList& names);

    QList<ToolInvocation> invocations(const QString& name) const;
    // Every recorded call of every tool, in the order they were made.
    QList<ToolInvocation> allInvocations() const;

    QString root() const;
    QString binFolder() const;
    QString home() const;
    // Root's home folder ("/root" below the fixture root): HOME of what the
    // fake sudo and pkexec run as root.
    QString rootHome() const;
    QString temporaryFolder() const;
    // The fixture location of a fixed system path.
    QString path(const QString& absolutePath) const;
    core::SystemPaths systemPaths() const;

    // Fixture files: the path is taken as addTool() takes it. Folders on the
    // way are made. Returns the full path.
    QString makeFile(const QString& path, const QByteArray& contents = {}, bool executable = false);
    QString makeFolder(const QString& path);

    // The environment of the children: HOME, PATH (the bin folder only),
    // USER, TMPDIR and a UTF-8 locale, plus what the test sets.
    QProcessEnvironment environment() const;
    void setEnvironmentValue(const QString& name, const QString& value);
    void removeEnvironmentValue(const QString& name);
    // USER of the children's environment set to the value, or left out.
    void setUser(const std::optional<QString>& user);

    // A process context for the components under test: these paths and this
    // environment (read at each use), the given probe limit, and the kit's
    // account "corvane-test" (the one USER names).
    workspace::ProcessContext processContext(std::chrono::milliseconds probeLimit = std::chrono::seconds(15)) const;
    // The same context with the account of this process's own user id, as
    // the app's context has it.
    workspace::ProcessContext processContextOfOwnAccount() const;

    // A foreground wait (of a window's program, which counts as started when
    // it still runs after the wait) for fakes that end by themselves: it
    // lasts until the fake has ended, so the fake's exit code decides
    // however loaded the machine is. A short wait would take a fake that
    // fails slowly for a window left open.
    static constexpr std::chrono::milliseconds untilTheFakeEnds = std::chrono::seconds(30);

    // Whether a process still runs (a zombie counts as ended), for tests
    // that check that nothing was left behind.
    static bool processIsAlive(qint64 processId);
    // Bash code for a tool's runs(): starts, in the background, a child that
    // ignores SIGTERM (as code-server's extension host may) and sleeps two
    // minutes, and writes its process id and a newline to the file.
    static QString childIgnoringTerm(const QString& processIdFile);

private:
    QString location(const QString& name) const;

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
    std::map<QString, std::unique_ptr<FakeTool>> m_tools;
};

} // namespace corvane::testing
