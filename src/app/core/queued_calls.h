#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace corvane::core {

// Calls run from the event loop soon, in the order they were queued: like
// QMetaObject::invokeMethod() with Qt::QueuedConnection, but the calls
// queued before the event loop comes round share one posted event (a busy
// server queues one for every request). One turn of the event loop runs
// them for a short slice of time at most (at least one call): the rest
// waits for the next turn, so sockets and timers are looked at in between
// however long each call takes. A call whose context object is gone by then
// is skipped. Main thread only.
class QueuedCalls final : public QObject {
    Q_OBJECT
public:
    static void post(QObject* context, std::function<void()> call);

private:
    // The time one turn spends on calls before it leaves the rest.
    static constexpr qint64 turnSliceMs = 20;

    QueuedCalls() = default;
    static QueuedCalls& instance();
    void runAll();

    struct Call {
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::vector<Call> m_calls;
};

} // namespace corvane::core
