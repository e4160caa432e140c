#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace corvane::testing {

// Runs a task to its end in a nested event loop and gives its result or
// raises its error (QCoro::waitFor never returns when the task throws). A
// task still running after the limit fails the test with an error; the
// limit is there for a task that hangs, so it is generous: on a loaded
// machine of two cores a test's fake tools run several times slower.
namespace detail {

template <typename T> struct TaskOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// The outcome is shared: a task that outlives awaitTask (past its limit)
// still has somewhere to put its result.
template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace detail

template <typename T> T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    const auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    [[maybe_unused]] auto driver = detail::drive(std::move(task), outcome);
    if (!outcome->done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    outcome->loop = nullptr;
    if (!outcome->done)
        throw std::runtime_error("the task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace corvane::testing
