#pragma once

#include "core/app_exception.h"

#include <chrono>

namespace corvane::workspace {

// An editor's command-line tool that did not end within its limit; it was
// ended (SIGTERM, then SIGKILL).
class EditorCommandTimeout : public core::AppException {
public:
    explicit EditorCommandTimeout(std::chrono::milliseconds timeout);
};

} // namespace corvane::workspace
