#pragma once

#include "core/app_exception.h"

namespace corvane::update {

// A failure of the update pipeline; its message is its text.
class AppUpdateException : public core::AppException {
public:
    using AppException::AppException;
};

// The download stopped because the update was cancelled.
class AppUpdateCancelledException : public AppUpdateException {
public:
    AppUpdateCancelledException();
};

} // namespace corvane::update
