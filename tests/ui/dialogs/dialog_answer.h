#pragma once

#include "core/async.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace corvane::testing {

// The answer of a dialog opener that a test starts and lets run while it
// clicks: set once the opener has completed.
template <typename T> struct DialogAnswer {
    std::optional<T> value;
    bool done = false;
};

template <typename T> std::shared_ptr<DialogAnswer<T>> startOpener(QCoro::Task<T> opener)
{
    auto answer = std::make_shared<DialogAnswer<T>>();
    core::spawnDetached([](QCoro::Task<T> task, std::shared_ptr<DialogAnswer<T>> into) -> QCoro::Task<> {
        into->value = co_await std::move(task);
        into->done = true;
    }(std::move(opener), answer));
    return answer;
}

// The same for an opener without a result.
inline std::shared_ptr<bool> startOpener(QCoro::Task<> opener)
{
    auto done = std::make_shared<bool>(false);
    core::spawnDetached([](QCoro::Task<> task, std::shared_ptr<bool> into) -> QCoro::Task<> {
        co_await std::move(task);
        *into = true;
    }(std::move(opener), done));
    return done;
}

} // namespace corvane::testing
