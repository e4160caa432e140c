/*
 * Runs a small Python server that notes the signals it receives in a file, so that tests can tell
 * what reached a process. The constructor starts it as a detached process and returns once it
 * accepts connections, while runsInPlace() gives bash code with which a fake tool becomes the same
 * server. signalsNoted() serves both, as it needs only a process id and the notes file.
 */
#include "signal_noting_listener.h"

#include "support/condition_wait.h"

#include "core/shell_quote.h"
#include "workspace/process/detached_process.h"

#include <QFile>
#include <QTcpSocket>

#include <csignal>
#include <unistd.h>

namespace corvane::testing {

namespace {

// Line buffering puts each note into the file at once, even if the process is killed next. Only
// SIGTERM ends the server, with exit code 0; the other three signals are noted and it runs on.
// Options are found by name, so their order doesn't matter and further arguments are ignored.
const QByteArray kListener = "import signal, socket, sys\n"
                             "args = sys.argv[1:]\n"
                             "notes = open(args[args.index('--signal-notes') + 1], 'a', buffering=1)\n"
                             "def note(number, frame):\n"
                             "    notes.write(signal.Signals(number).name + '\\n')\n"
                             "    if number == signal.SIGTERM:\n"
                             "        sys.exit(0)\n"
                             "for number in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM, signal.SIGWINCH):\n"
                             "    signal.signal(number, note)\n"
                             "host, port = args[args.index('--bind-addr') + 1].rsplit(':', 1)\n"
                             "server = socket.socket()\n"
                             "server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                             "server.bind((host, int(port)))\n"
                             "server.listen(16)\n"
                             "while True:\n"
                             "    connection, _ = server.accept()\n"
                             "    connection.close()\n";

// A file that cannot be opened, such as one not made yet, reads as no notes.
QByteArray readNotes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The port in the file name keeps the notes of several listeners of one kit apart.
SignalNotingListener::SignalNotingListener(FakeToolKit& kit, quint16 port)
    : m_notes(kit.temporaryFolder() + QStringLiteral("/signals-of-listener-%1").arg(port))
{
    m_processId = workspace::startDetachedProcess(kit.processContext(), QStringLiteral("/usr/bin/python3"),
        { script(kit), QStringLiteral("--bind-addr"), QStringLiteral("127.0.0.1:%1").arg(port),
            QStringLiteral("--signal-notes"), m_notes });
    // It takes its signals before it listens.
    const bool listens = waitFor([port] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(1000);
    });
    if (!listens)
        qFatal("the listener on port %d did not start", int(port));
}

SignalNotingListener::~SignalNotingListener()
{
    // SIGKILL cannot be caught, so no handler delays the end. The check also keeps an id of 0 from
    // reaching kill(), which would signal the test's own process group.
    if (FakeToolKit::processIsAlive(m_processId))
        ::kill(static_cast<pid_t>(m_processId), SIGKILL);
}

qint64 SignalNotingListener::processGroupId() const
{
    return ::getpgid(static_cast<pid_t>(m_processId));
}

QString SignalNotingListener::runsInPlace(FakeToolKit& kit, const QString& notes)
{
    // The exec lets Python take over the tool's process id, so signals sent to the tool reach the
    // handlers directly. The tool's own arguments must contain --bind-addr, or the script fails.
    return QStringLiteral("exec /usr/bin/python3 %1 --signal-notes %2 \"$@\"")
        .arg(core::shellQuote(script(kit)), core::shellQuote(notes));
}

QStringList SignalNotingListener::signalsNoted(qint64 processId, const QString& notes)
{
    const bool alive = FakeToolKit::processIsAlive(processId);
    // SIGWINCH asks for a sign of life, as the script notes it without ending.
    if (alive)
        ::kill(static_cast<pid_t>(processId), SIGWINCH);
    const bool answered = waitFor(
        [&] { return !FakeToolKit::processIsAlive(processId) || readNotes(notes).split('\n').contains("SIGWINCH"); });
    QStringList noted;
    for (const QByteArray& line : readNotes(notes).split('\n')) {
        if (!line.isEmpty())
            noted.append(QString::fromLatin1(line));
    }
    // The probe's own note is taken out: "SIGHUP", "SIGWINCH" gives just "SIGHUP". After a SIGTERM
    // the result is "SIGTERM", "ended". The process is checked again because it may have ended
    // during the wait.
    noted.removeAll(QStringLiteral("SIGWINCH"));
    if (!FakeToolKit::processIsAlive(processId))
        noted.append(QStringLiteral("ended"));
    else if (!answered)
        noted.append(QStringLiteral("no answer"));
    return noted;
}

QString SignalNotingListener::script(FakeToolKit& kit)
{
    const QString path = kit.temporaryFolder() + QStringLiteral("/signal_noting_listener.py");
    // Listeners of one kit share the script; writing it anew would truncate it while another
    // Python may be reading it.
    return QFile::exists(path) ? path : kit.makeFile(path, kListener);
}

} // namespace corvane::testing
