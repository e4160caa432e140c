#pragma once

#include "fake_tool_kit.h"

#include <QString>
#include <QStringList>

namespace corvane::testing {

// Another program of the computer, for tests that check what the app ends:
// a listener on a port of 127.0.0.1 (it accepts and closes each connection)
// that notes each SIGHUP, SIGINT, SIGTERM and SIGWINCH it gets in a file, one
// name a line, and ends after noting SIGTERM. It takes its address from
// "--bind-addr" and the file from "--signal-notes" among any other
// arguments, so it can also stand in for code-server:
//
//   SignalNotingListener other(kit, port);
//   ... the app stops something ...
//   QCOMPARE(other.signalsSoFar(), QStringList());
class SignalNotingListener final {
public:
    // Starts one detached (in a session and process group of its own, as a
    // program the app did not start) on the port, and waits until it
    // listens.
    SignalNotingListener(FakeToolKit& kit, quint16 port);
    // Ends it (SIGKILL) when it still runs.
    ~SignalNotingListener();
    Q_DISABLE_COPY_MOVE(SignalNotingListener)

    qint64 processId() const { return m_processId; }
    qint64 processGroupId() const;
    QStringList signalsSoFar() const { return signalsNoted(m_processId, m_notes); }

    // Bash code for a fake tool's runs(): the listener in place of the
    // tool, with the tool's arguments, noting into the file.
    static QString runsInPlace(FakeToolKit& kit, const QString& notes);
    // The signals that the listener with this process id noted in the file
    // up to now. It is sent SIGWINCH and waited for until it has noted it:
    // every signal sent before is noted ahead of it (the kernel hands over,
    // and Python runs the handlers of, pending signals in the order of their
    // numbers, all lower than SIGWINCH's). SIGWINCH itself is left out; a
    // listener that has ended lists "ended" last.
    static QStringList signalsNoted(qint64 processId, const QString& notes);

private:
    static QString script(FakeToolKit& kit);

    QString m_notes;
    qint64 m_processId = 0;
};

} // namespace corvane::testing
