#pragma once

// The definitions of ProgressStream's members. Only the source file that
// instantiates a stream for its event type includes this header:
//     template class corvane::workspace::ProgressStream<MyEvent>;

#include "progress_stream.h"

#include "core/async.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <coroutine>
#include <utility>

namespace corvane::workspace {

template <typename Event> struct ProgressStream<Event>::State {
    QList<Event> pending;
    bool closed = false;
    // The consumer coroutine waiting in next(), if any.
    std::coroutine_handle<> waiter;
    // The consumer without a coroutine, if any.
    QPointer<QObject> readerContext;
    std::function<void()> onReadable;
    bool wakeScheduled = false;
};

namespace detail {

// Suspends the reading coroutine until an event or the end can be taken.
// It holds a plain pointer: the reading coroutine keeps the state alive, and
// GCC 12 destroys an awaiter temporary twice when it completes without
// suspending, which a shared pointer member does not survive.
template <typename State> struct ReadableAwaiter {
    State* state;

    bool await_ready() const noexcept { return !state->pending.isEmpty() || state->closed; }
    void await_suspend(std::coroutine_handle<> handle) noexcept
    {
        Q_ASSERT_X(!state->waiter, "ProgressStream::next", "a stream has one consumer");
        state->waiter = handle;
    }
    void await_resume() const noexcept { }
};

} // namespace detail

template <typename Event>
ProgressStream<Event>::ProgressStream()
    : d(std::make_shared<State>())
{
}

template <typename Event> ProgressStream<Event> ProgressStream<Event>::start(Work work)
{
    ProgressStream stream;
    core::spawnDetached(drive(stream, std::move(work)));
    return stream;
}

// The work is a parameter of this coroutine, so the function object (and
// whatever its lambda captured) lives as long as the work runs.
template <typename Event> QCoro::Task<> ProgressStream<Event>::drive(ProgressStream stream, Work work)
{
    try {
        co_await work(stream);
    } catch (...) {
        stream.close();
        throw;
    }
    stream.close();
}

template <typename Event> bool ProgressStream<Event>::add(Event event) const
{
    if (d->closed)
        return false;
    d->pending.append(std::move(event));
    wake(d);
    return true;
}

template <typename Event> void ProgressStream<Event>::close() const
{
    if (d->closed)
        return;
    d->closed = true;
    wake(d);
}

template <typename Event> bool ProgressStream<Event>::isClosed() const
{
    return d->closed;
}

template <typename Event> QCoro::Task<std::optional<Event>> ProgressStream<Event>::next() const
{
    const std::shared_ptr<State> state = d;
    co_await detail::ReadableAwaiter<State> { state.get() };
    if (state->pending.isEmpty())
        co_return std::nullopt;
    co_return state->pending.takeFirst();
}

template <typename Event>
void ProgressStream<Event>::setReadableHandler(QObject* context, std::function<void()> onReadable) const
{
    Q_ASSERT_X(!d->onReadable && !d->waiter, "ProgressStream", "a stream has one consumer");
    d->readerContext = context;
    d->onReadable = std::move(onReadable);
    if (!d->pending.isEmpty() || d->closed)
        wake(d);
}

template <typename Event> std::optional<Event> ProgressStream<Event>::take() const
{
    if (d->pending.isEmpty())
        return std::nullopt;
    return d->pending.takeFirst();
}

template <typename Event> bool ProgressStream<Event>::atEnd() const
{
    return d->closed && d->pending.isEmpty();
}

template <typename Event> void ProgressStream<Event>::wake(const std::shared_ptr<State>& state)
{
    if (state->wakeScheduled)
        return;
    QObject* context = nullptr;
    if (state->waiter)
        context = QCoreApplication::instance();
    else if (state->onReadable)
        context = state->readerContext.data();
    if (!context)
        return; // nobody reads yet: the events wait
    state->wakeScheduled = true;
    QMetaObject::invokeMethod(
        context,
        [weak = std::weak_ptr<State>(state)]() {
            const std::shared_ptr<State> current = weak.lock();
            if (!current)
                return;
            current->wakeScheduled = false;
            if (const std::coroutine_handle<> waiter = std::exchange(current->waiter, {})) {
                waiter.resume();
                return;
            }
            if (current->onReadable) {
                const std::function<void()> onReadable = current->onReadable;
                onReadable();
            }
        },
        Qt::QueuedConnection);
}

} // namespace corvane::workspace
