#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace corvane::testing {

// Runs the event loop until the condition holds or the time is up; true
// when it holds. Unlike QTest::qWaitFor it does not sleep between its checks
// (it looks every millisecond while the loop waits for events), so a
// transfer that goes back and forth through the event loop many times runs
// at its own pace. A condition that held once counts: events handled between
// the check and the loop's end (another timer of the caller's) may change it.
template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds limit)
{
    if (condition())
        return true;
    bool held = false;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!held && condition()) {
            held = true;
            loop.quit();
        }
    });
    check.start(1);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return held || condition();
}

} // namespace corvane::testing
