#include "daemon_on_reused_group_id.h"

#include "signal_noting_listener.h"
#include "support/condition_wait.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::testing {

namespace {

const char* const lastIdFile = "/proc/sys/kernel/ns_last_pid";

// Run as "sh -c <script> sh <notes file> <file made once the traps are set>".
// The signals' names, one a line, as SignalNotingListener notes them. The
// daemon waits for a child so that a trap runs as its signal comes.
const char* const daemonScript = "trap 'echo SIGTERM >> \"$1\"; exit 0' TERM; trap 'echo SIGWINCH >> \"$1\"' WINCH; "
                                 ": > \"$2\"; while :; do sleep 1 & wait $!; done";

} // namespace

bool DaemonOnReusedGroupId::canGiveOutIds()
{
    // A namespace of the test's own counts its processes from 1.
    return QFileInfo(QString::fromLatin1(lastIdFile)).isWritable() && ::getpid() < 1000;
}

DaemonOnReusedGroupId::DaemonOnReusedGroupId(FakeToolKit& kit, qint64 group, Leader leader)
    : m_notes(kit.temporaryFolder() + QStringLiteral("/signals-of-daemon-%1").arg(group))
{
    if (!waitFor([group] {
            return ::kill(static_cast<pid_t>(-group), 0) != 0 && ::kill(static_cast<pid_t>(group), 0) != 0;
        }))
        qFatal("process group %lld did not end", group);
    const QString ready = m_notes + QStringLiteral(".ready");
    const QByteArray notesPath = QFile::encodeName(m_notes);
    const QByteArray readyPath = QFile::encodeName(ready);
    // A thread started meanwhile may take the id first: then once more.
    for (int attempt = 0; attempt < 20 && m_processId == 0; ++attempt) {
        QFile lastId(QString::fromLatin1(lastIdFile));
        if (!lastId.open(QIODevice::WriteOnly) || lastId.write(QByteArray::number(group - 1)) < 0)
            qFatal("cannot give out process ids");
        lastId.close();
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            qFatal("no pipe");
        const pid_t given = ::fork();
        if (given == 0) {
            if (::getpid() != group)
                ::_exit(2);
            ::setpgid(0, 0);
            pid_t daemon = 0;
            if (leader == Leader::ends)
                daemon = ::fork();
            if (daemon == 0) {
                ::execl("/bin/sh", "sh", "-c", daemonScript, "sh", notesPath.constData(), readyPath.constData(),
                    static_cast<char*>(nullptr));
                ::_exit(1);
            }
            const qint64 id = daemon;
            (void)!::write(channel[1], &id, sizeof id);
            ::_exit(0);
        }
        ::close(channel[1]);
        qint64 daemon = 0;
        // Nothing comes when the process given the id runs the daemon itself.
        const bool startedOne = ::read(channel[0], &daemon, sizeof daemon) == sizeof daemon;
        ::close(channel[0]);
        if (given != group || leader == Leader::ends)
            ::waitpid(given, nullptr, 0);
        if (given != group)
            continue;
        m_processId = leader == Leader::ends && startedOne ? daemon : given;
        m_child = leader == Leader::isTheDaemon ? given : 0;
    }
    if (m_processId == 0)
        qFatal("process id %lld was not given out again", group);
    if (!waitFor([&ready] { return QFile::exists(ready); }))
        qFatal("the daemon did not start");
    if (::getpgid(static_cast<pid_t>(m_processId)) != group)
        qFatal("the daemon does not run in group %lld", group);
}

DaemonOnReusedGroupId::~DaemonOnReusedGroupId()
{
    if (FakeToolKit::processIsAlive(m_processId))
        ::kill(static_cast<pid_t>(m_processId), SIGKILL);
    if (m_child > 0)
        ::waitpid(static_cast<pid_t>(m_child), nullptr, 0);
}

QStringList DaemonOnReusedGroupId::signalsSoFar() const
{
    return SignalNotingListener::signalsNoted(m_processId, m_notes);
}

} // namespace corvane::testing
