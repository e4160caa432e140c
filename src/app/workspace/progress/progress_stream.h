#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace corvane::workspace {

// The event stream of a long operation: one producer adds events and closes
// it; one consumer reads them in order. Events added before the consumer
// reads, or while it is busy between two reads, wait in the stream; none is
// lost. Delivery is asynchronous: a waiting consumer is resumed from the
// event loop, never inside the call that added the event. After close()
// nothing more is added. Copies share the same stream.
//
// Built for ToolInstallProgress (inside ToolInstallSession) and
// ToolCheckProgress here; another event type instantiates it in its own
// source file (see progress_stream_impl.h).
template <typename Event> class ProgressStream final {
public:
    // The producer's work: it gets the stream to add to.
    using Work = std::function<QCoro::Task<>(ProgressStream)>;

    // A new, open stream.
    ProgressStream();

    // Creates a stream and starts the work at once (it runs to its first wait
    // before this returns). The stream is closed when the work ends, however
    // it ends; an error escaping the work goes on to core::spawnDetached's
    // handler of uncaught errors.
    static ProgressStream start(Work work);

    // Producer side. add() answers false, and adds nothing, once closed.
    bool add(Event event) const;
    void close() const;
    bool isClosed() const;

    // Consumer side: the next event, or none once the stream has closed and
    // every event was read. One consumer only.
    QCoro::Task<std::optional<Event>> next() const;

    // Consumer side without a coroutine (the Qt watchers): onReadable runs,
    // queued on the context, whenever an event or the end can be taken;
    // take() gives the next waiting event.
    void setReadableHandler(QObject* context, std::function<void()> onReadable) const;
    std::optional<Event> take() const;
    // Closed and every event taken.
    bool atEnd() const;

private:
    struct State;
    static void wake(const std::shared_ptr<State>& state);
    static QCoro::Task<> drive(ProgressStream stream, Work work);

    std::shared_ptr<State> d;
};

} // namespace corvane::workspace
