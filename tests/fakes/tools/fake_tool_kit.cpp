/*
 * Builds a private temporary tree for one test, in which child processes meet bash fakes instead
 * of the machine's tools. addTool() maps a name to its place in that tree through location(), and
 * helpers such as addSudo() and addTerminal() then give the fake its bash code through runs(). The
 * elevating fakes elevate nothing: they put asRootVariable into the command's environment, and
 * ranAsRoot() reads it back from the recorded call. The tools share one calls folder, so
 * allInvocations() can read their calls as a single sequence. A process context from the kit
 * points back to it and must not outlive it.
 */
#include "fake_tool_kit.h"

#include "core/shell_quote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane::testing {

namespace {

// Handles "-e 'do shell script \"...\" ...'": %1 is what happens with the
// unquoted command (\\ and \" undone) in fake_command, %2 the code for any
// other statement.
const char* const fakeOsascript = R"BASH(fake_unquote() {
  local text="$1" result="" i=0 c
  while (( i < ${#text} )); do
    c="${text:i:1}"
    if [[ "$c" == '\' ]]; then result+="${text:i+1:1}"; i=$((i + 2)); continue; fi
    [[ "$c" == '"' ]] && break
    result+="$c"
    i=$((i + 1))
  done
  printf '%s' "$result"
}
if [[ "$1" == "-e" && "$2" == 'do shell script "'* ]]; then
  fake_command="$(fake_unquote "${2#do shell script \"}")"
  %1
fi
%2
)BASH";

} // namespace

FakeToolKit::FakeToolKit()
    : m_folder(QDir::tempPath() + QStringLiteral("/fake-tools-XXXXXX"))
{
    // Everything else lies below this folder, so the test process ends here rather than going on
    // with paths that lead nowhere.
    if (!m_folder.isValid())
        qFatal("FakeToolKit: no temporary folder");
    for (const QString& folder : { binFolder(), root(), home(), rootHome(), temporaryFolder(),
             m_folder.path() + QStringLiteral("/state/calls") })
        QDir().mkpath(folder);
    // Linked before a tool can be added, since the scripts of the fakes run under bash.
    linkRealTools({ QStringLiteral("/bin/bash") });

    // Only the children get these values; the environment of the test process itself stays
    // untouched.
    m_environment.insert(QStringLiteral("HOME"), home());
    m_environment.insert(QStringLiteral("PATH"), binFolder());
    m_environment.insert(QStringLiteral("USER"), QStringLiteral("corvane-test"));
    m_environment.insert(QStringLiteral("LOGNAME"), QStringLiteral("corvane-test"));
    m_environment.insert(QStringLiteral("TMPDIR"), temporaryFolder());
    m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
}

// Destroying m_folder deletes the whole tree, and m_tools goes with it: neither paths nor FakeTool
// references taken from the kit may be used afterwards.
FakeToolKit::~FakeToolKit() = default;

QString FakeToolKit::root() const
{
    return m_folder.path() + QStringLiteral("/root");
}

QString FakeToolKit::binFolder() const
{
    return m_folder.path() + QStringLiteral("/bin");
}

QString FakeToolKit::home() const
{
    return m_folder.path() + QStringLiteral("/home");
}

QString FakeToolKit::rootHome() const
{
    return path(QStringLiteral("/root"));
}

QString FakeToolKit::temporaryFolder() const
{
    return m_folder.path() + QStringLiteral("/tmp");
}

QString FakeToolKit::path(const QString& absolutePath) const
{
    return systemPaths().path(absolutePath);
}

core::SystemPaths FakeToolKit::systemPaths() const
{
    return core::SystemPaths::under(root());
}

QString FakeToolKit::location(const QString& name) const
{
    // Three cases, in this order: "git" becomes bin/git in the kit's folder; a path already below
    // that folder stays as it is; "/usr/bin/sudo" goes below root(). The second test must come
    // before path(), which would otherwise put a kit path below the root once more. Its trailing
    // slash keeps a sibling folder whose name merely starts alike from matching.
    if (!name.startsWith(QLatin1Char('/')))
        return binFolder() + QLatin1Char('/') + name;
    if (name.startsWith(m_folder.path() + QLatin1Char('/')))
        return name;
    return path(name);
}

FakeTool& FakeToolKit::addTool(const QString& name)
{
    // The key is the name as given, not its location. Returning the existing tool means that a
    // later runs() or answers() on the result changes that same fake.
    auto found = m_tools.find(name);
    if (found != m_tools.end())
        return *found->second;
    // State is kept apart by the tool's id, while the calls folder is common to the kit's tools,
    // which is what gives their calls one order.
    const QString state = m_folder.path() + QStringLiteral("/state/tools/") + FakeTool::idOf(name);
    auto tool
        = std::make_unique<FakeTool>(name, location(name), state, m_folder.path() + QStringLiteral("/state/calls"));
    return *m_tools.emplace(name, std::move(tool)).first->second;
}

FakeTool& FakeToolKit::tool(const QString& name)
{
    // A name that was never added ends the test process, unlike in invocations(), which answers
    // with an empty list.
    auto found = m_tools.find(name);
    if (found == m_tools.end())
        qFatal("FakeToolKit: no tool %s", qPrintable(name));
    return *found->second;
}

FakeTool& FakeToolKit::addOsascript(Dialog dialog, const QString& otherStatements)
{
    // The root session marks every program it runs, also those started
    // through "env -i" with a cleared environment.
    const QString onDialog = dialog == Dialog::runsWithoutElevation
        ? QStringLiteral("fake_command=\"${fake_command//env -i /env -i %1=1 }\"\n"
                         "  %1=1 /bin/bash -c \"$fake_command\"\n  exit $?")
              .arg(asRootVariable)
        : QStringLiteral("echo '0:42: execution error: User canceled. (-128)' >&2\n  exit 1");
    // The system's env, with which the dialog's command starts bash, and
    // sudo, through which it writes its log as the user.
    if (!QFileInfo::exists(path(QStringLiteral("/usr/bin/env"))))
        linkRealTools({ QStringLiteral("/usr/bin/env") });
    // A sudo the test has set up earlier must be left alone: addSudo() would get the same tool
    // back from addTool() and replace its code.
    if (m_tools.find(QStringLiteral("/usr/bin/sudo")) == m_tools.end())
        addSudo(false);
    // Both texts go in with one arg() call, so a "%1" inside the test's own statements is not
    // taken for a placeholder.
    return addTool(QStringLiteral("/usr/bin/osascript"))
        .runs(QString::fromUtf8(fakeOsascript).arg(onDialog, otherStatements));
}

FakeTool& FakeToolKit::addTerminal(const QString& name)
{
    // Options it doesn't know are skipped until "-e", "-x" or "--", and what follows is the
    // command. "--working-directory=/w -- bash -l" thus sets fake_dir to /w and runs "bash -l"
    // there. The exec makes the command's exit status the terminal's.
    return addTool(name).runs(QStringLiteral("fake_dir=\"$PWD\"\n"
                                             "while [ $# -gt 0 ]; do\n"
                                             "  case \"$1\" in\n"
                                             "    --working-directory=*) fake_dir=\"${1#--working-directory=}\" ;;\n"
                                             "    --workdir) shift; fake_dir=\"$1\" ;;\n"
                                             "    -e|-x|--) shift; break ;;\n"
                                             "  esac\n"
                                             "  shift\n"
                                             "done\n"
                                             "[ $# -eq 0 ] && exit 0\n"
                                             "cd \"$fake_dir\" && exec \"$@\""));
}

FakeTool& FakeToolKit::addXdgOpen()
{
    return addTool(QStringLiteral("xdg-open"));
}

FakeTool& FakeToolKit::addSudo(bool credentialsCached, SudoEnvironment environment)
{
    // As root the command gets USER and LOGNAME root and the NAME=value
    // words; "-H" sets HOME to root's. The rest of the environment is the
    // caller's (sudo with HOME in env_keep, or without env_reset), or, when
    // sudo resets it, HOME is root's and only PATH and the locale stay. A
    // command started through "env -i" is marked as root all the same.
    const QString asRoot = environment == SudoEnvironment::kept
        ? QStringLiteral("[ -n \"$fake_home\" ] && export HOME=\"$fake_home\"\n"
                         "exec /usr/bin/env %1=1 USER=root LOGNAME=root \"$@\"")
              .arg(asRootVariable)
        : QStringLiteral("exec /usr/bin/env -i %1=1 HOME=%2 USER=root LOGNAME=root PATH=\"$PATH\" "
                         "LANG=\"${LANG:-C.UTF-8}\" \"$@\"")
              .arg(asRootVariable, core::shellQuote(rootHome()));
    // The system's env, through which the app starts root's commands from
    // an empty environment.
    if (!QFileInfo::exists(path(QStringLiteral("/usr/bin/env"))))
        linkRealTools({ QStringLiteral("/usr/bin/env") });
    // The option loop drops leading words that start with "-"; "-u" also takes the user name after
    // it and clears fake_as_root. That branch unsets the root mark, which a caller already running
    // as root would pass on, and exports NAME=value words itself, because exec takes none. For
    // root, "env -i A=1 cmd" becomes "env -i FAKE_TOOL_AS_ROOT=1 A=1 cmd", as env would otherwise
    // clear the mark. The first arg() fills %1 and the second %2 and %3; asRoot is appended
    // afterwards because its own placeholders are already filled.
    return addTool(QStringLiteral("/usr/bin/sudo"))
        .passesInput()
        .runs(QStringLiteral("if [ \"$*\" = '-n -v' ]; then exit %1; fi\n"
                             "fake_as_root=1\n"
                             "fake_home=\n"
                             "while [ $# -gt 0 ] && [ \"${1#-}\" != \"$1\" ]; do\n"
                             "  [ \"$1\" = -u ] && { fake_as_root=; shift; }\n"
                             "  [ \"$1\" = -H ] && fake_home=%3\n"
                             "  shift\n"
                             "done\n"
                             "if [ -z \"$fake_as_root\" ]; then\n"
                             "  unset %2 fake_as_root fake_home\n"
                             "  while [[ \"$1\" == [A-Za-z_]*=* ]]; do export \"$1\"; shift; done\n"
                             "  exec \"$@\"\n"
                             "fi\n"
                             "if [ \"${1##*/}\" = env ] && [ \"${2:-}\" = -i ]; then\n"
                             "  set -- \"$1\" -i %2=1 \"${@:3}\"\n"
                             "fi\n")
                  .arg(credentialsCached ? 0 : 1)
                  .arg(asRootVariable, core::shellQuote(rootHome()))
            + asRoot);
}

FakeTool& FakeToolKit::addPkexec(bool dismissed)
{
    // pkexec runs its command in a minimal environment of its own: root's
    // HOME, USER and LOGNAME and the system's PATH.
    const QString systemPath = QStringList { path(QStringLiteral("/usr/sbin")), path(QStringLiteral("/usr/bin")),
        path(QStringLiteral("/sbin")), path(QStringLiteral("/bin")) }
                                   .join(QLatin1Char(':'));
    // PATH names the four system folders below the fixture root and leaves out the bin folder, so
    // a command given by bare name finds only fakes added by their absolute system path.
    return addTool(QStringLiteral("/usr/bin/pkexec"))
        .runs(dismissed ? QStringLiteral("exit 126")
                        : QStringLiteral("exec /usr/bin/env -i %1=1 HOME=%2 USER=root LOGNAME=root PATH=%3 "
                                         "LANG=C.UTF-8 \"$@\"")
                              .arg(asRootVariable, core::shellQuote(rootHome()), core::shellQuote(systemPath)));
}

bool FakeToolKit::ranAsRoot(const ToolInvocation& call)
{
    // A call without the variable yields an empty string here and so counts as not root.
    return call.environment.value(asRootVariable) == QLatin1String("1");
}

void FakeToolKit::linkRealTools(const QStringList& names)
{
    for (const QString& name : names) {
        // A bare name is searched on the PATH of the test process, not on the kit's, which holds
        // only the bin folder.
        const QString real = name.startsWith(QLatin1Char('/')) ? name : QStandardPaths::findExecutable(name);
        if (real.isEmpty())
            qFatal("FakeToolKit: %s is not on this machine", qPrintable(name));
        const QString link = location(name);
        QDir().mkpath(QFileInfo(link).absolutePath());
        // QFile::link() does not overwrite, so whatever lies there goes first. For an earlier link
        // this removes the link and not the real program.
        QFile::remove(link);
        if (!QFile::link(real, link))
            qFatal("FakeToolKit: cannot link %s", qPrintable(link));
    }
}

QList<ToolInvocation> FakeToolKit::invocations(const QString& name) const
{
    auto found = m_tools.find(name);
    return found == m_tools.end() ? QList<ToolInvocation>() : found->second->invocations();
}

QList<ToolInvocation> FakeToolKit::allInvocations() const
{
    // The records carry only ids, so this table leads from each id back to the name the test used
    // in addTool(). An id that is not in it stays in the tool field as it is.
    QHash<QString, QString> names;
    for (const auto& [name, tool] : m_tools)
        names.insert(FakeTool::idOf(name), name);
    QList<ToolInvocation> calls = FakeTool::readCalls(m_folder.path() + QStringLiteral("/state/calls"));
    for (ToolInvocation& call : calls)
        call.tool = names.value(call.tool, call.tool);
    return calls;
}

QString FakeToolKit::makeFile(const QString& path, const QByteArray& contents, bool executable)
{
    const QString full = location(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A short write counts as a failure too; empty contents pass, with 0 bytes written and 0
    // expected.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("FakeToolKit: cannot write %s", qPrintable(full));
    // Closing flushes the contents, so they are complete before the path is returned and a child
    // opens or runs the file.
    file.close();
    // Adds the owner's execute bit to the permissions the file has; false does not take it away
    // from a file that had it.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    return full;
}

QString FakeToolKit::makeFolder(const QString& path)
{
    const QString full = location(path);
    QDir().mkpath(full);
    return full;
}

QProcessEnvironment FakeToolKit::environment() const
{
    return m_environment;
}

void FakeToolKit::setEnvironmentValue(const QString& name, const QString& value)
{
    m_environment.insert(name, value);
}

void FakeToolKit::removeEnvironmentValue(const QString& name)
{
    m_environment.remove(name);
}

void FakeToolKit::setUser(const std::optional<QString>& user)
{
    // LOGNAME and the account name in processContext() stay "corvane-test", so a test can make
    // USER differ from the account or be missing.
    if (user)
        setEnvironmentValue(QStringLiteral("USER"), *user);
    else
        removeEnvironmentValue(QStringLiteral("USER"));
}

// The lambda holds this kit's address, so later changes to the environment reach contexts already
// handed out.
workspace::ProcessContext FakeToolKit::processContext(std::chrono::milliseconds probeLimit) const
{
    // The kit's machine has the account its USER names.
    return workspace::ProcessContext(
        systemPaths(), [this] { return environment(); }, probeLimit)
        .withAccountName(QStringLiteral("corvane-test"));
}

workspace::ProcessContext FakeToolKit::processContextOfOwnAccount() const
{
    return workspace::ProcessContext(systemPaths(), [this] { return environment(); });
}

bool FakeToolKit::processIsAlive(qint64 processId)
{
    // Ids of 0 or below name no single process; callers that go on to kill() rely on this answer,
    // since kill() would take such an id for a group.
    if (processId <= 0)
        return false;
    // A descriptor of the process with the id in this process-id namespace
    // (a /proc mounted for another namespace would name another process): it
    // reads as readable once the process has ended, a zombie included.
    const long descriptor = ::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0);
    // No descriptor means the process cannot be found, for instance because it has ended and been
    // reaped.
    if (descriptor < 0)
        return false;
    pollfd ended { static_cast<int>(descriptor), POLLIN, 0 };
    // A timeout of 0 only asks for the present state: 0 ready descriptors means still running, 1
    // means ended.
    const int ready = ::poll(&ended, 1, 0);
    ::close(static_cast<int>(descriptor));
    return ready == 0;
}

QString FakeToolKit::childIgnoringTerm(const QString& processIdFile)
{
    // An ignored signal stays ignored across exec, whereas a trap with a handler would be reset.
    // The exec also makes $! the id of sleep itself, not of a shell around it. The text ends in ";
    // " so that more code can follow directly.
    return QStringLiteral("(trap '' TERM; exec /bin/sleep 120) & echo $! > %1; ").arg(core::shellQuote(processIdFile));
}

} // namespace corvane::testing
