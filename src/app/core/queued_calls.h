#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace corvane::core {

// Calls run from the event loop soon, in the order they were queued: like
// QMetaObject::invokeMethod() with Qt::QueuedConnection, but the calls
// queued before the event loop comes round share one posted event (a busy
// server queues one for every request). A call whose context object is gone
// by then is skipped. Main thread only.
class QueuedCalls final : public QObject {
    Q_OBJECT
public:
    static void post(QObject* context, std::function<void()> call);

private:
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
