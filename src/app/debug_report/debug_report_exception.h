#pragma once

#include "core/app_exception.h"

namespace corvane::debug_report {

// The debug report could not be written (folder or file not writable).
class DebugReportException : public core::AppException {
public:
    using core::AppException::AppException;
};

} // namespace corvane::debug_report
