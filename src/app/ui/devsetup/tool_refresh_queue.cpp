/*
 * Chains the refreshes as coroutines: run puts its own turn at the tail, suspends until the turn
 * ahead ends, then takes the current snapshot, refreshes it and applies the outcome. The shared
 * tail pointer links each call to the one before it, and ending a turn wakes the coroutine that
 * waits on it.
 */
#include "tool_refresh_queue.h"

#include "core/qb_logger.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace corvane::ui {

// One refresh's place in the line: the next one waits until it is over.
struct ToolRefreshQueue::Turn {
    bool over = false;
    // At most one coroutine waits here, because the exchange in run hands each turn to a single
    // successor.
    std::coroutine_handle<> waiter;

    void end()
    {
        over = true;
        // The next turn goes on from the event loop, not inside this one.
        if (const std::coroutine_handle<> next = std::exchange(waiter, {}))
            QTimer::singleShot(0, [next] { next.resume(); });
    }
};

ToolRefreshQueue::ToolRefreshQueue(Behaviours behaviours, QObject* parent)
    : QObject(parent)
    , m_behaviours(std::move(behaviours))
{
}

ToolRefreshQueue::~ToolRefreshQueue() = default;

QCoro::Task<> ToolRefreshQueue::run(QString executable, bool succeeded)
{
    const QPointer<ToolRefreshQueue> self(this);
    // Swapped before the first suspension, so the line follows the order of the calls: with A
    // running, B waits on A's turn and C on B's.
    const std::shared_ptr<Turn> before = std::exchange(m_last, std::make_shared<Turn>());
    const std::shared_ptr<Turn> mine = m_last;
    // Ends this turn however the refresh ends.
    const std::unique_ptr<Turn, void (*)(Turn*)> ending(mine.get(), [](Turn* turn) { turn->end(); });

    if (before && !before->over) {
        struct Waiting {
            Turn& turn;
            bool await_ready() const noexcept { return turn.over; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { turn.waiter = handle; }
            void await_resume() const noexcept { }
        };
        co_await Waiting { *before };
    }
    if (!self)
        co_return;
    const std::optional<Snapshot> start = m_behaviours.current();
    if (!start)
        co_return;
    // Copied into the coroutine frame, because the queue and its members may be gone before the
    // refresh finishes.
    const Behaviours behaviours = m_behaviours;
    try {
        QCoro::Task<Snapshot> refresh = behaviours.refresh(*start, executable, succeeded);
        const Snapshot next = co_await std::move(refresh);
        if (self)
            behaviours.apply(*start, next);
    } catch (...) {
        // A failure stops here, so the caller's await ends normally and the next turn still
        // starts.
        core::QbLogger::error(
            QStringLiteral("[DevSetup] Refreshing the tools after the job of %1 failed").arg(executable),
            std::current_exception());
    }
}

} // namespace corvane::ui

#include "moc_tool_refresh_queue.cpp"
