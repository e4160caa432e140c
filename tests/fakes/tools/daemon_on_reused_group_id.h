#pragma once

#include "fake_tool_kit.h"

#include <QString>
#include <QStringList>

namespace corvane::testing {

// Another program of the computer that was given the id of a process group
// of ours that is gone: a new process gets that id (the process-id
// namespace's last id is set just below it), leads a new group with it and
// runs a daemon there that notes each SIGTERM and SIGWINCH it gets. Either
// that process is the daemon (the id names a running process again), or it
// starts the daemon in its group and ends, as a daemon's double fork does
// (the group's id then names no running process). Needs a process-id
// namespace of its own (canGiveOutIds()).
class DaemonOnReusedGroupId final {
public:
    enum class Leader {
        isTheDaemon,
        ends,
    };

    // Whether this process may give out process ids: it runs in a
    // process-id namespace of its own, with the rights in it.
    static bool canGiveOutIds();

    // Waits until nothing is left of the group, then starts the daemon and
    // waits until it takes its signals.
    DaemonOnReusedGroupId(FakeToolKit& kit, qint64 group, Leader leader);
    // Ends it (SIGKILL) when it still runs.
    ~DaemonOnReusedGroupId();
    Q_DISABLE_COPY_MOVE(DaemonOnReusedGroupId)

    qint64 processId() const { return m_processId; }
    // The signals it noted up to now, as SignalNotingListener's; "ended"
    // last when it has ended.
    QStringList signalsSoFar() const;

private:
    QString m_notes;
    qint64 m_processId = 0;
    // The process given the id while it is a child of this one.
    qint64 m_child = 0;
};

} // namespace corvane::testing
