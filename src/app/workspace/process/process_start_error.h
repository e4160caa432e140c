#pragma once

#include "core/app_exception.h"

namespace corvane::workspace {

// A child process could not be started (missing executable, no rights, no
// resources). The runners raise it where their callers must know.
class ProcessStartError : public core::AppException {
public:
    ProcessStartError(const QString& program, const QString& reason);
};

} // namespace corvane::workspace
