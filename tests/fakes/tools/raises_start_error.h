#pragma once

#include "workspace/process/process_start_error.h"

#include <QCoroTask>

namespace corvane::testing {

// Whether the task ends with ProcessStartError. (QCoro::waitFor() does not
// return when the task raises, so the error is caught here.)
template <typename T> QCoro::Task<bool> raisesStartError(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (const workspace::ProcessStartError&) {
        co_return true;
    }
    co_return false;
}

} // namespace corvane::testing
