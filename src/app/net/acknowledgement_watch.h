#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <QVarLengthArray>

#include <functional>
#include <map>
#include <memory>

namespace corvane::net {

// The server's connections that wait to look again at what their clients
// acknowledged, each at a time of its own, with one timer for all of them:
// a crowd of clients that take nothing holds a few thousand connections
// back at once, and a timer of their own each (each started again up to
// four times a second) kept a core busy with the timers alone. Every wake-up
// of the event loop costs a look at each of the process's sockets, so the
// connections are looked at in batches: each may be looked at up to a
// quarter of its interval late, and every one whose time has come is looked
// at with the first that cannot wait longer.
class AcknowledgementWatch final : public std::enable_shared_from_this<AcknowledgementWatch> {
public:
    // One connection's turn: at most one at a time; it is dropped when the
    // entry goes.
    class Entry final {
    public:
        Entry(AcknowledgementWatch& watch, std::function<void()> due);
        ~Entry();
        Q_DISABLE_COPY_MOVE(Entry)

        bool isScheduled() const { return m_scheduled; }
        // Due in inMs, and looked at at the latest a quarter of that later;
        // one scheduled already keeps its time.
        void schedule(qint64 inMs);
        void cancel();

    private:
        friend class AcknowledgementWatch;
        AcknowledgementWatch& m_watch;
        std::function<void()> m_due;
        std::multimap<qint64, Entry*>::iterator m_at;
        qint64 m_dueMs = 0;
        bool m_scheduled = false;
    };

    // Made shared (it keeps itself while it calls the entries due).
    AcknowledgementWatch();
    Q_DISABLE_COPY_MOVE(AcknowledgementWatch)

    int scheduled() const { return int(m_due.size()); }

private:
    using Batch = QVarLengthArray<Entry*, 64>;

    // Starts the timer for the first entry due, unless it runs for it
    // already.
    void arm();
    void onTimeout();

    QElapsedTimer m_clock;
    QTimer m_timer;
    std::multimap<qint64, Entry*> m_due; // by the latest time (m_clock's)
    qint64 m_armedForMs = -1; // the time the timer runs for; -1: stopped
    // The entries being called now; one that goes meanwhile is nulled.
    Batch* m_batch = nullptr;
};

} // namespace corvane::net
